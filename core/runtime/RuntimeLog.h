#pragma once

#include "runtime/KxCore2Global.h"

#include <QLoggingCategory>

// The runtime's log lines ("kx.runtime"); debug is off until the log is opened.
KXCORE2_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcKxRuntime)
