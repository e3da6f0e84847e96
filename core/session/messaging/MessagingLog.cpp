/*
 * Defines the messaging log category; its default threshold passes info and above.
 */
#include "session/messaging/MessagingLog.h"

Q_LOGGING_CATEGORY(lcKxMessaging, "kx.messaging", QtInfoMsg)
