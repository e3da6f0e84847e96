#pragma once

#include <QLoggingCategory>

// The service-number windows' log lines ("kx.servicenumbers.ui").
Q_DECLARE_LOGGING_CATEGORY(lcKxSNWindows)
