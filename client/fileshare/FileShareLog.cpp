/*
 * Defines the kx.fileshare category, whose debug lines are off by default.
 */
#include "fileshare/FileShareLog.h"

Q_LOGGING_CATEGORY(lcKxFileShare, "kx.fileshare", QtInfoMsg)
