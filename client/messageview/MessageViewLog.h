#pragma once

#include <QLoggingCategory>

// The message view's log lines ("kx.messageview").
Q_DECLARE_LOGGING_CATEGORY(lcKxMessageView)
