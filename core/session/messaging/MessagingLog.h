#pragma once

#include <QLoggingCategory>

// Debug lines of the send and receive handlers ("kx.messaging"); off by default.
Q_DECLARE_LOGGING_CATEGORY(lcKxMessaging)
