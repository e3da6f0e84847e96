#pragma once

#include <QLoggingCategory>

// Debug lines of the message records ("kx.msgrecords"); off by default.
Q_DECLARE_LOGGING_CATEGORY(lcKxMsgrecords)
