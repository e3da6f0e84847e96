/*
 * Defines the logging category; its QtInfoMsg threshold leaves debug lines disabled by default.
 */
#include "runtime/RuntimeLog.h"

Q_LOGGING_CATEGORY(lcKxRuntime, "kx.runtime", QtInfoMsg)
