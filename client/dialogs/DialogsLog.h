#pragma once

#include <QLoggingCategory>

// The group and contact dialogs' log lines ("kx.dialogs"); debug is off until the log is opened.
Q_DECLARE_LOGGING_CATEGORY(lcKxDialogs)
