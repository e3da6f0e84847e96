/*
 * Holds the one definition of the category that ChatLog.h declares.
 */
#include "chat/ChatLog.h"

Q_LOGGING_CATEGORY(lcKxChat, "kx.chat", QtInfoMsg)
