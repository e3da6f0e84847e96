/*
 * Defines the foundation's logging category, with info messages and above enabled by default.
 */
#include "foundation/FoundationLog.h"

Q_LOGGING_CATEGORY(lcKxFoundation, "kx.foundation", QtInfoMsg)
