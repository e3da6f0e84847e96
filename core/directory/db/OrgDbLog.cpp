/*
 * Defines the "kx.orgdb" logging category, with debug messages off unless logging rules enable
 * them.
 */
#include "directory/db/OrgDbLog.h"

Q_LOGGING_CATEGORY(lcKxOrgDb, "kx.orgdb", QtInfoMsg)
