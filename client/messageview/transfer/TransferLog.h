#pragma once

#include <QLoggingCategory>

// The log lines of the client's transfers ("kx.transfer"); debug is off until the log is opened.
Q_DECLARE_LOGGING_CATEGORY(lcKxTransfer)
