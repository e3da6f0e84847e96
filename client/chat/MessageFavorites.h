#pragma once

#include <QString>

namespace KxChat {

// Adds a stored message to the user's favourites through the favourites handler: its JSON
// form, its kind, its sender and the sender's display name. False when the message is not
// stored, has no JSON form or the handler is missing (nothing is sent then).
bool addMessageToFavorites(const QString &msgId);

} // namespace KxChat
