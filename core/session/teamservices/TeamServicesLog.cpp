/*
 * Defines the team services' logging category, with debug messages off by default.
 */
#include "session/teamservices/TeamServicesLog.h"

Q_LOGGING_CATEGORY(lcKxTeamServices, "kx.teamservices", QtInfoMsg)
