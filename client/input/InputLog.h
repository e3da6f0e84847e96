#pragma once

#include <QLoggingCategory>

// The chat input's log lines ("kx.input"); debug is off until the log is opened.
Q_DECLARE_LOGGING_CATEGORY(lcKxInput)
