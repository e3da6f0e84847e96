/*
 * Defines the logging category of the directory packages; debug messages stay off unless logging
 * rules enable them.
 */
#include "directory/package/OrgPackageLog.h"

Q_LOGGING_CATEGORY(lcKxOrgPackage, "kx.orgpackage", QtInfoMsg)
