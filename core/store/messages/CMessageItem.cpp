/*
 * Copies message items, derives conversation ids and partners, converts member lists to and from
 * JSON text and decides how long a message can be cancelled. The user's own id comes through the
 * msgctx functions from one process-wide context, so setContext() has to run before results that
 * depend on that id mean anything. Without a context those functions return empty texts, or the
 * jid itself for a name.
 */
#include "store/messages/CMessageItem.h"

#include "runtime/CKxClock.h"
#include "runtime/CUtil.h"
#include "session/json/CJsonParam.h"
#include "session/messages/CMessageObj.h"
#include "store/messages/IMessageContext.h"
#include "store/messages/MessageItemContext.h"
#include "session/json/KxJsonRules.h"

#include <QAtomicPointer>

IMessageContext::~IMessageContext() = default;

namespace {

// A borrowed pointer: whoever installs the context must keep it alive while it can be used.
// Release on store and acquire on load let a thread that sees the pointer also see the constructed
// object.
QAtomicPointer<IMessageContext> g_context;

QString listText(const QStringList &ids)
{
    if (ids.isEmpty())
        return QString();
    Json::Value array(Json::arrayValue);
    for (const QString &id : ids)
        array.append(id.toStdString());
    return QString::fromStdString(CJsonParam::JsonObjToString(array));
}

// Empty text leaves the list alone, while "[]" clears it. As listText() turns an empty list into
// empty text, reading that text back does not remove ids already in the list.
void readListText(const QString &text, QStringList &list)
{
    if (text.isEmpty())
        return;
    list.clear();
    Json::Value value;
    if (!CJsonParam::parseJson(text.toStdString(), value) || !value.isArray())
        return;
    for (Json::ArrayIndex i = 0; i < value.size(); ++i)
        list << QString::fromStdString(kxjson::textOf(value[i]));
}

} // namespace

namespace msgctx {

QString myId()
{
    // The pointer is loaded once, so a setContext() between the test and the call cannot turn it
    // null.
    const IMessageContext *c = g_context.loadAcquire();
    return c ? c->messageUserId() : QString();
}

QString myDisplayName()
{
    const IMessageContext *c = g_context.loadAcquire();
    return c ? c->messageUserDisplayName() : QString();
}

QString nameOf(const QString &jid, JID_TYPE type, bool ownIdIsMyDevice, bool fromOrgDb)
{
    const IMessageContext *c = g_context.loadAcquire();
    return c ? c->messageDisplayName(jid, type, ownIdIsMyDevice, fromOrgDb) : jid;
}

QString tr(const char *key)
{
    const IMessageContext *c = g_context.loadAcquire();
    return c ? c->messageResString(QString::fromLatin1(key)) : QString();
}

QString localSavePath()
{
    const IMessageContext *c = g_context.loadAcquire();
    return c ? c->messageLocalSavePath() : QString();
}

} // namespace msgctx

CMessageItem::CMessageItem() = default;
CMessageItem::CMessageItem(const CMessageItem &other) = default;
CMessageItem &CMessageItem::operator=(const CMessageItem &other) = default;
CMessageItem::~CMessageItem() = default;

void CMessageItem::clone(const CMessageItem *other)
{
    if (!other || other == this)
        return;
    // The assignment below overwrites the read flag, so it is saved first and put back after.
    const int32_t readed = m_nReadedFlag;
    *this = *other;
    m_nReadedFlag = readed;
}

void CMessageItem::FreeMessageObjList(QList<CMessageObj *> &objects)
{
    // qDeleteAll() leaves the freed pointers in the list, hence the clear() after it.
    qDeleteAll(objects);
    objects.clear();
}

void CMessageItem::setContext(IMessageContext *context)
{
    g_context.storeRelease(context);
}

IMessageContext *CMessageItem::context()
{
    return g_context.loadAcquire();
}

JID_TYPE CMessageItem::getJIDType(const QString &scene)
{
    if (scene == QLatin1String(msgscene::DISCUSSION))
        return JID_TYPE_DISCUSSION;
    if (scene == QLatin1String(msgscene::TEAM))
        return JID_TYPE_GROUP;
    if (scene == QLatin1String(msgscene::MY_MOBILE) || scene == QLatin1String(msgscene::MY_PC))
        return JID_TYPE_MYDEVICE;
    return JID_TYPE_USER;
}

JID_TYPE CMessageItem::getMessageJIDType() const
{
    if (m_nType == MESSAGE_TYPE_TEAM_NOTIFY)
        return JID_TYPE_GROUP_NOTICE;
    return getJIDType(m_strScene);
}

// Ordering the ids gives both sides the same key: in a chat of u1 and u7, each of them gets
// "u1|u7".
QString CMessageItem::getSessionId(const QString &peerId, const QString &scene)
{
    if (scene != QLatin1String(msgscene::P2P) && scene != QLatin1String(msgscene::MY_MOBILE))
        return peerId;
    const QString me = msgctx::myId();
    if (me < peerId)
        return me + QLatin1Char('|') + peerId;
    return peerId + QLatin1Char('|') + me;
}

// Undoes getSessionId(): from "u1|u7", user u7 gets u1 and user u1 gets u7. A text without a bar,
// such as a group id, comes back whole.
QString CMessageItem::getToUserIDFromSID(const QString &sessionId)
{
    const QStringList parts = sessionId.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return sessionId;
    if (parts.at(0).compare(msgctx::myId(), Qt::CaseInsensitive) != 0)
        return parts.at(0);
    return parts.at(1);
}

QString CMessageItem::GetMessageTalkerID() const
{
    // In a group or discussion the conversation is the receiver, whoever sent the message; between
    // two users it is the other one.
    if (m_nJidType == JID_TYPE_GROUP || m_nJidType == JID_TYPE_DISCUSSION
        || m_strFromJID == msgctx::myId())
        return m_strToJID;
    return m_strFromJID;
}

bool CMessageItem::IsSendFromMe() const
{
    return m_strFromJID == msgctx::myId();
}

bool CMessageItem::IsFromMyPhone() const
{
    return m_strScene.compare(QLatin1String(msgscene::MY_PC), Qt::CaseInsensitive) == 0;
}

bool CMessageItem::hasMessageAtMe() const
{
    const JID_TYPE kind = getJIDType(m_strScene);
    if (kind != JID_TYPE_GROUP && kind != JID_TYPE_DISCUSSION)
        return false;
    return m_listAtMembers.contains(msgctx::myId());
}

int CMessageItem::getAtMemberCounts() const
{
    return m_listAtMembers.size();
}

int CMessageItem::getReadedMemberCounts() const
{
    if (m_listReadedMembers.isEmpty())
        return 0;
    int count = 0;
    // Counts mentions and not readers: with a and b mentioned, and b and c having read, the result
    // is 1.
    for (const QString &id : m_listAtMembers) {
        if (m_listReadedMembers.contains(id))
            ++count;
    }
    return count;
}

QString CMessageItem::getAtIdsString(const QStringList &ids)
{
    return listText(ids);
}

QString CMessageItem::getReadedIdsString(const QStringList &ids)
{
    return listText(ids);
}

void CMessageItem::setAtIdString(const QString &text)
{
    readListText(text, m_listAtMembers);
}

void CMessageItem::setReadedIdsString(const QString &text)
{
    readListText(text, m_listReadedMembers);
}

bool CMessageItem::canCanceled() const
{
    const QDateTime stamp = CUtil::getDateTimeFromString(m_strStamp);
    // An unreadable stamp counts as 0 seconds old and one 30 seconds ahead as -30, so both pass;
    // 120 still passes and 121 does not.
    const qint64 seconds = stamp.isValid() ? stamp.secsTo(CKxClock::now()) : 0;
    return seconds <= 120;
}
