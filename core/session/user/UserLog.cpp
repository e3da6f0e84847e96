/*
 * Sets the kx.user log category to drop debug messages by default.
 */
#include "session/user/UserLog.h"

Q_LOGGING_CATEGORY(lcKxUser, "kx.user", QtInfoMsg)
