/*
 * Defines the transfer logging category, with debug output off by default.
 */
#include "messageview/transfer/TransferLog.h"

Q_LOGGING_CATEGORY(lcKxTransfer, "kx.transfer", QtInfoMsg)
