#pragma once

#include "runtime/KxCore2Global.h"

#include <QLoggingCategory>

// The IM connection's lines ("kx.net"); debug is off until the log is opened.
KXCORE2_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcKxNet)
