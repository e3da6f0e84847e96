/*
 * Defines the category with debug messages off by default and info upward on.
 */
#include "runtime/logwindow/LogWindowLog.h"

Q_LOGGING_CATEGORY(lcKxLogWindow, "kx.logwindow", QtInfoMsg)
