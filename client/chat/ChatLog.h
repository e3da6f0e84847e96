#pragma once

#include <QLoggingCategory>

// The chat window's log lines ("kx.chat"); debug is off until the log is opened.
Q_DECLARE_LOGGING_CATEGORY(lcKxChat)
