/*
 * Defines the sending category, with debug lines off by default.
 */
#include "chat/ChatSendLog.h"

Q_LOGGING_CATEGORY(lcKxChatSend, "kx.chat.send", QtInfoMsg)
