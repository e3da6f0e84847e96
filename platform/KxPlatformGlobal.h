/*
 * Exports the library's symbols while it is built and imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(KXPLATFORM_LIBRARY)
#define KXPLATFORM_EXPORT Q_DECL_EXPORT
#else
#define KXPLATFORM_EXPORT Q_DECL_IMPORT
#endif
