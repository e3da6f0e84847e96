/*
 * Exports the public symbols while the library is built and imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(KXCONTROLS_LIBRARY)
#define KXCONTROLS_EXPORT Q_DECL_EXPORT
#else
#define KXCONTROLS_EXPORT Q_DECL_IMPORT
#endif
