#pragma once

#include <QLoggingCategory>

// The main window's and the list controllers' log lines ("kx.mainwindow"); debug is off until
// the log is opened.
Q_DECLARE_LOGGING_CATEGORY(lcKxMainWindow)
