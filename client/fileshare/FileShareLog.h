#pragma once

#include <QLoggingCategory>

// The file sharing windows' log lines ("kx.fileshare").
Q_DECLARE_LOGGING_CATEGORY(lcKxFileShare)
