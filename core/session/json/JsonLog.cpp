/*
 * Defines the JSON readers' category once, enabled from info level upwards by default.
 */
#include "session/json/JsonLog.h"

Q_LOGGING_CATEGORY(lcKxJson, "kx.json", QtInfoMsg)
