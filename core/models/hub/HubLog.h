#pragma once

#include "runtime/KxCore2Global.h"

#include <QLoggingCategory>

// The model hub's lines ("kx.hub"); debug is off until the log is opened.
KXCORE2_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcKxHub)
