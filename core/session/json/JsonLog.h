#pragma once

#include "runtime/KxCore2Global.h"

#include <QLoggingCategory>

// The JSON readers' log lines ("kx.json"); debug is off unless "kx.json.debug" is enabled.
// Exported, as Q_DECLARE_LOGGING_CATEGORY would declare it, so tests can switch it on.
KXCORE2_EXPORT const QLoggingCategory &lcKxJson();
