/*
 * Defines the database logging category, silent below info level by default.
 */
#include "runtime/database/DatabaseLog.h"

Q_LOGGING_CATEGORY(lcKxDatabase, "kx.database", QtInfoMsg)
