/*
 * Defines the logging category once; QtInfoMsg enables info and above by default.
 */
#include "session/http/HttpLog.h"

Q_LOGGING_CATEGORY(lcKxHttp, "kx.http", QtInfoMsg)
