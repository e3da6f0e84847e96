/*
 * Defines the kx.store logging category, whose debug messages are off by default.
 */
#include "store/StoreLog.h"

Q_LOGGING_CATEGORY(lcKxStore, "kx.store", QtInfoMsg)
