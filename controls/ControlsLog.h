#pragma once

#include <QLoggingCategory>

// The widget library's log lines ("kx.controls"); debug is off by default.
Q_DECLARE_LOGGING_CATEGORY(lcKxControls)
