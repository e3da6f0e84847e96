#include "session/net/NetLog.h"

Q_LOGGING_CATEGORY(lcKxNet, "kx.net", QtInfoMsg)
