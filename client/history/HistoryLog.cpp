/*
 * Defines the history log category, with debug messages off by default.
 */
#include "history/HistoryLog.h"

Q_LOGGING_CATEGORY(lcKxHistory, "kx.history", QtInfoMsg)
