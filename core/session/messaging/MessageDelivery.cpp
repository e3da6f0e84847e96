/*
 * Turns message content into a JSON object and takes a received message through look-up, storing,
 * arrival record and announcement. The item's ownership moves along that path: storeAndAnnounce
 * keeps it until the history is done with it, then announce passes it to the event. A duplicate is
 * destroyed on return.
 */
#include "session/messaging/MessageDelivery.h"

#include "runtime/CIMEventBus.h"
#include "session/json/CJsonParam.h"
#include "session/messages/CMessageParam.h"
#include "session/messaging/IMessageHistory.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

namespace msgdelivery {

bool contentObject(CMessageParam &message, Json::Value &out)
{
    out = message.getContent();
    if (out.isString()) {
        Json::Value parsed;
        if (!CJsonParam::parseJson(out.asString(), parsed))
            return false;
        out = parsed;
    }
    // Text that parses to something else also fails, with out already overwritten: "[1]" leaves an
    // array there.
    return out.isObject();
}

void announce(std::unique_ptr<CMessageItem> item)
{
    auto *event = new CIMNewMessageGotEvent();
    // The id is read first, because release() empties the pointer.
    event->setMessageID(item->m_strMsgID.toStdString());
    event->setMessageItem(item.release());
    CIMEventBus::GetInstance()->postEvent(event);
}

bool storeAndAnnounce(IMessageHistory &history, std::unique_ptr<CMessageItem> item)
{
    // Online and again offline, or repeated by the server: announced once.
    const IMessageHistory::Lookup found = history.lookupMessage(item->m_strMsgID);
    if (found == IMessageHistory::Lookup::Present)
        return false;
    if (found == IMessageHistory::Lookup::Failed)
        history.addUnverifiedMessage(*item);
    else
        history.addMessageHistory(*item);
    history.recordArrival(*item);
    announce(std::move(item));
    return true;
}

} // namespace msgdelivery
