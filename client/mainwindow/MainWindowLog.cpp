/*
 * Defines the main window's log category, enabled from info level upwards by default.
 */
#include "mainwindow/MainWindowLog.h"

Q_LOGGING_CATEGORY(lcKxMainWindow, "kx.mainwindow", QtInfoMsg)
