/*
 * Loads the stored message, turns it into the JSON it would be sent as and passes that to the
 * favourites handler. Each step that yields nothing ends the call before the handler is used.
 */
#include "chat/MessageFavorites.h"

#include "chat/ChatLog.h"
#include "chat/MessageCopies.h"
#include "models/IMJidType.h"
#include "models/hub/CIMModels.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/user/CIMFavoriteHandler.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <memory>

namespace KxChat {

bool addMessageToFavorites(const QString &msgId)
{
    std::unique_ptr<CMessageItem> item = storedMessage(msgId);
    if (!item)
        return false;
    const QString json = item->genSendOutJson();
    if (json.isEmpty()) {
        qCInfo(lcKxChat) << "the message" << msgId << "has no favourite form";
        return false;
    }
    CIMBussHandlers *handlers = CIMBussHandlers::GetInstance();
    CIMFavoriteHandler *favorites = handlers ? handlers->GetFavoriteHandler() : nullptr;
    if (!favorites)
        return false;
    // CIMModels needs no check here: storedMessage has already used it to find the account, and
    // without an account there would be no item.
    const QString name = CIMModels::GetInstance()->getDisplayNameByJID(
        item->m_strFromJID, JID_TYPE(item->m_nJidType), false, true);
    favorites->addFavorite(
        CIMFavoriteHandler::getFavoriteType(item.get()), json, item->m_strFromJID, name);
    return true;
}

} // namespace KxChat
