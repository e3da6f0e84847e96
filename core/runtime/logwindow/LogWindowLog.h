#pragma once

#include "runtime/KxCore2Global.h"

#include <QLoggingCategory>

// The diagnostic channel's lines (CKxLogUtil::Log), "kx.logwindow".
KXCORE2_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcKxLogWindow)
