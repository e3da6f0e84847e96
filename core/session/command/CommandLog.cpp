/*
 * Defines the category with info as its lowest enabled level.
 */
#include "session/command/CommandLog.h"

Q_LOGGING_CATEGORY(lcKxCommand, "kx.command", QtInfoMsg)
