/*
 * Declares the logging category that the team service sources write to.
 */
#pragma once

#include "runtime/KxCore2Global.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcKxTeamServices)
