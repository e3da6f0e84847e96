/*
 * Exports marked symbols where KXCORE2_LIBRARY is defined and imports them elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(KXCORE2_LIBRARY)
#define KXCORE2_EXPORT Q_DECL_EXPORT
#else
#define KXCORE2_EXPORT Q_DECL_IMPORT
#endif
