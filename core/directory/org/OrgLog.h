/*
 * Declares the logging category lcKxOrg for the files that include it.
 */
#pragma once

#include "runtime/KxCore2Global.h"

#include <QLoggingCategory>

KXCORE2_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcKxOrg)
