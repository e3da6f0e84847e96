#pragma once

#include <QLoggingCategory>

// Sending, pictures and drops of the chat window.
Q_DECLARE_LOGGING_CATEGORY(lcKxChatSend)
