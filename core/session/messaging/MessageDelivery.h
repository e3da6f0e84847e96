#pragma once

#include <json/json.h>

#include <memory>

class CMessageItem;
class CMessageParam;
class IMessageHistory;

namespace msgdelivery {

// A message's content as an object: given as one, or as the JSON text of one.
bool contentObject(CMessageParam &message, Json::Value &out);
// Posts the new-message event 700 with the item.
void announce(std::unique_ptr<CMessageItem> item);
// Stores a message the history does not hold yet, records its arrival (unread entry, recent
// session) and announces it; false for a duplicate. A message whose look-up failed is stored
// to be checked again when the history writes it, so that it is neither lost nor doubled.
bool storeAndAnnounce(IMessageHistory &history, std::unique_ptr<CMessageItem> item);

} // namespace msgdelivery
