/*
 * Defines the voice log category, which prints info messages and above.
 */
#include "session/voice/VoiceLog.h"

Q_LOGGING_CATEGORY(lcKxVoice, "kx.voice", QtInfoMsg)
