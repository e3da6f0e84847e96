#pragma once

#include "runtime/KxCore2Global.h"

#include <QLoggingCategory>

// The file transfer's lines ("kx.filetransfer"); debug is off until the log is opened.
KXCORE2_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcKxFiletransfer)
