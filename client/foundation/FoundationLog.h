#pragma once

#include <QLoggingCategory>

// The UI foundation's log lines ("kx.foundation"); debug is off until the log is opened.
Q_DECLARE_LOGGING_CATEGORY(lcKxFoundation)
