/*
 * Defines the file transfer's logging category, enabled from info level upwards.
 */
#include "filetransfer/FileTransferLog.h"

Q_LOGGING_CATEGORY(lcKxFiletransfer, "kx.filetransfer", QtInfoMsg)
