#pragma once

#include <QLoggingCategory>

// Debug lines of the message item and its stores ("kx.messages"); off by default.
Q_DECLARE_LOGGING_CATEGORY(lcKxMessages)
