#pragma once

#include <QLoggingCategory>

// The log lines of the senders and downloaders of messages ("kx.transfer").
Q_DECLARE_LOGGING_CATEGORY(lcKxTransfer)
