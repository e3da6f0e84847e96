#include "store/messages/MessagesLog.h"

Q_LOGGING_CATEGORY(lcKxMessages, "kx.messages", QtInfoMsg)
