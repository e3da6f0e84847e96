#pragma once

#include "models/IMJidType.h"

#include <QString>

// The message item's view of its context (IMessageContext): with none installed the user is
// nobody, a name is its id and a text is empty.
namespace msgctx {

QString myId();
QString myDisplayName();
// A name as the system shows it; by default a user's, the card looked up in the directory.
QString nameOf(const QString &jid, JID_TYPE type = JID_TYPE_USER, bool ownIdIsMyDevice = false,
    bool fromOrgDb = true);
QString tr(const char *key);
QString localSavePath();

} // namespace msgctx
