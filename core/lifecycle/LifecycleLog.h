#pragma once

#include "runtime/KxCore2Global.h"

#include <QLoggingCategory>

// The core's start and end ("kx.lifecycle"); debug is off until the log is opened.
Q_DECLARE_LOGGING_CATEGORY(lcKxLifecycle)
