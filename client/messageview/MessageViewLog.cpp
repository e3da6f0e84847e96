/*
 * Defines the logging category; its debug lines are off by default.
 */
#include "messageview/MessageViewLog.h"

Q_LOGGING_CATEGORY(lcKxMessageView, "kx.messageview", QtInfoMsg)
