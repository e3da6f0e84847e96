/*
 * Defines the team handler's log category, with info as its lowest default level.
 */
#include "session/group/GroupLog.h"

Q_LOGGING_CATEGORY(lcKxGroup, "kx.group", QtInfoMsg)
