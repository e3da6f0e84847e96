/*
 * Defines the log category with QtInfoMsg as its lowest enabled level.
 */
#include "session/messages/MsgRecordsLog.h"

Q_LOGGING_CATEGORY(lcKxMsgrecords, "kx.msgrecords", QtInfoMsg)
