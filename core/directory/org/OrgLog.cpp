/*
 * Defines the category kx.org; debug lines are off by default.
 */
#include "directory/org/OrgLog.h"

Q_LOGGING_CATEGORY(lcKxOrg, "kx.org", QtInfoMsg)
