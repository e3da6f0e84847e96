#include "chat/MessageCopies.h"

#include "session/messages/CMessageObj.h"

namespace KxChat {

QList<CMessageObj *> drawnCopies(const QList<CMessageObj *> &objects)
{
    QList<CMessageObj *> copies;
    for (CMessageObj *object : objects) {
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
        default:
            break;
        }
    }
    return copies;
}

} // namespace KxChat
