/*
 * Defines the windows' log category; debug lines stay off unless logging rules enable them.
 */
#include "servicenumbers/SNWindowsLog.h"

Q_LOGGING_CATEGORY(lcKxSNWindows, "kx.snwindows", QtInfoMsg)
