/*
 * Defines the lifecycle logging category, enabled from info level upwards.
 */
#include "lifecycle/LifecycleLog.h"

Q_LOGGING_CATEGORY(lcKxLifecycle, "kx.lifecycle", QtInfoMsg)
