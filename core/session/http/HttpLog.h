#pragma once

#include "runtime/KxCore2Global.h"

#include <QLoggingCategory>

// The HTTP client's log lines; debug is off unless "kx.http.debug" is enabled. Exported, as
// Q_DECLARE_LOGGING_CATEGORY would declare it, so tests can switch its debug lines on.
KXCORE2_EXPORT const QLoggingCategory &lcKxHttp();
