/*
 * Defines the shell's log category once, with info as its lowest default level.
 */
#include "shell/ShellLog.h"

Q_LOGGING_CATEGORY(lcKxShell, "kx.shell", QtInfoMsg)
