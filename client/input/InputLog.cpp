/*
 * Defines the category with an info threshold, which drops debug lines by default.
 */
#include "input/InputLog.h"

Q_LOGGING_CATEGORY(lcKxInput, "kx.input", QtInfoMsg)
