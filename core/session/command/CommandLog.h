#pragma once

#include "runtime/KxCore2Global.h"

#include <QLoggingCategory>

// The command module's category: the dispatcher, its session state, the commands and the
// connection handler. Debug is off by default ("kx.command.debug=true" turns it on). Texts of
// the wire (sent and received JSON, URLs, form data) go through CKxSecretMask::mask before they
// are written.
// What Q_DECLARE_LOGGING_CATEGORY declares, exported for the tests.
KXCORE2_EXPORT const QLoggingCategory &lcKxCommand();
