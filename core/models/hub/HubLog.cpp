/*
 * Defines the logging category, which lets info and above through by default.
 */
#include "models/hub/HubLog.h"

Q_LOGGING_CATEGORY(lcKxHub, "kx.hub", QtInfoMsg)
