#pragma once

#include <QLoggingCategory>

// The application shell's log lines ("kx.shell"); debug is off until the log is opened.
Q_DECLARE_LOGGING_CATEGORY(lcKxShell)
