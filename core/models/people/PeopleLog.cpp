/*
 * Defines the logging category kx.people, whose debug messages are off unless logging rules enable
 * them.
 */
#include "models/people/PeopleLog.h"

Q_LOGGING_CATEGORY(lcKxPeople, "kx.people", QtInfoMsg)
