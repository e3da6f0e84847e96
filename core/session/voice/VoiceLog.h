#pragma once

#include <QLoggingCategory>

// Debug lines of the voice-clip codec and player ("kx.voice"); off by default.
Q_DECLARE_LOGGING_CATEGORY(lcKxVoice)
