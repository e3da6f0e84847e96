#pragma once

#include <QLoggingCategory>

// The history windows' log lines ("kx.history").
Q_DECLARE_LOGGING_CATEGORY(lcKxHistory)
