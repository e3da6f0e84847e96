#pragma once

#include "runtime/KxCore2Global.h"

#include <list>
#include <string>

// How ids of other enterprises travel: inside the system an id carries its app key after an
// "@"; on the wire the key goes in a key of its own. Keys are compared as byte strings.
namespace msgappkey {

// The installation's own app key, UTF-8.
KXCORE2_EXPORT std::string own();

// Appends "@" and key to id when key is set and differs from notKey; else id stays unchanged.
KXCORE2_EXPORT void qualifyInPlace(std::string &id, const std::string &key, const std::string &notKey);

// Qualifies each id with the key at the same place, against notKey; lists of unequal length,
// and an empty id list, are left as they are.
KXCORE2_EXPORT void qualifyAll(
    std::list<std::string> &ids, const std::list<std::string> &keys, const std::string &notKey);

// Splits a conversation id of the form "a|b" part by part at each part's last "@": the bare
// ids joined by "|" go to ids, their keys joined by "|" to keys. Empty parts are kept.
KXCORE2_EXPORT void splitJoined(const std::string &sessionId, std::string &ids, std::string &keys);

} // namespace msgappkey
