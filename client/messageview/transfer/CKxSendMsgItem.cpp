/*
 * The constructor takes over the pointers in the list, not copies of the objects, so the
 * destructor is where those objects end.
 */
#include "messageview/transfer/CKxSendMsgItem.h"

#include "store/messages/CMessageItem.h"

CKxSendMsgItem::CKxSendMsgItem(const QString &jid, const QString &localMsgId,
    const QList<CMessageObj *> &objects, const QString &scene, const QStringList &atMembers)
    : m_listObjects(objects)
    , m_strJid(jid)
    , m_strLocalMsgId(localMsgId)
    , m_strScene(scene)
    , m_listAtMembers(atMembers)
{
}

CKxSendMsgItem::~CKxSendMsgItem()
{
    CMessageItem::FreeMessageObjList(m_listObjects);
}
