/*
 * Copies message bodies for drawing and loads stored messages by id, so that a window works on
 * objects of its own.
 */
#include "chat/MessageCopies.h"

#include "models/hub/CIMModels.h"
#include "session/messages/CMessageObj.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

namespace KxChat {

QList<CMessageObj *> drawnCopies(const QList<CMessageObj *> &objects)
{
    QList<CMessageObj *> copies;
    for (CMessageObj *object : objects) {
        // The type chooses the cast, so getType() must match the object's real class; copying
        // through the concrete class keeps its own fields.
        switch (object->getType()) {
        case MSG_OBJ_TEXT:
            copies << new CMessageTextObj(*static_cast<CMessageTextObj *>(object));
            break;
        case MSG_OBJ_IMAGE:
            copies << new CMessageImageObj(*static_cast<CMessageImageObj *>(object));
            break;
        case MSG_OBJ_REMIND:
            copies << new CMessageRemindObj(*static_cast<CMessageRemindObj *>(object));
            break;
        case MSG_OBJ_AUDIO:
            copies << new CMessageAudioObj(*static_cast<CMessageAudioObj *>(object));
            break;
        case MSG_OBJ_FILE:
            copies << new CMessageFileObj(*static_cast<CMessageFileObj *>(object));
            break;
        // The result can be shorter than the input, so the two lists must not be paired by index.
        default:
            break;
        }
    }
    return copies;
}

std::unique_ptr<CMessageItem> storedMessage(const QString &msgId)
{
    CUserAccount *user = CIMModels::GetInstance()->getUserAccount();
    if (!user || msgId.isEmpty())
        return nullptr;
    // The history manager hands the item over; the unique_ptr frees it.
    return std::unique_ptr<CMessageItem>(
        user->getMessageHistoryManager()->getMessageHistoryItem(msgId));
}

} // namespace KxChat
