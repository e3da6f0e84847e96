/*
 * Gives the category declared in the header its one definition.
 */
#include "dialogs/DialogsLog.h"

Q_LOGGING_CATEGORY(lcKxDialogs, "kx.dialogs", QtInfoMsg)
