#pragma once

#include <QLoggingCategory>

// The service-number windows' log lines ("kx.snwindows"); every line passes the core's masking.
Q_DECLARE_LOGGING_CATEGORY(lcKxSNWindows)
