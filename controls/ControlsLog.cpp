/*
 * Defines the log category with an info threshold, which logging rules can lower.
 */
#include "controls/ControlsLog.h"

Q_LOGGING_CATEGORY(lcKxControls, "kx.controls", QtInfoMsg)
