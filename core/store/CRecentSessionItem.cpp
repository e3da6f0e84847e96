#include "store/CRecentSessionItem.h"

#include "models/IMJidType.h"
#include "runtime/CUtil.h"
#include "store/StoreDbFile.h"
#include "session/messages/MessageTypes.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/MessageItemContext.h"

const QString CRecentSessionItem::GroupHelperJID = QStringLiteral("group_helper_notice");
const QString CRecentSessionItem::ServiceNoHelperJID = QStringLiteral("serviceNo_helper_notice");

void CRecentSessionItem::clone(const CRecentSessionItem *other)
{
    if (!other || other == this)
        return;
    const int unread = m_nUnreadCounts;
    *this = *other;
    m_nUnreadCounts = unread;
}

bool CRecentSessionItem::isHelperJID(const QString &jid)
{
    return jid == GroupHelperJID || jid == ServiceNoHelperJID;
}

void CRecentSessionItem::setTime(const QDateTime &time, const QDateTime &now)
{
    m_time = time;
    const QString stamp = storedb::toStamp(time);
    if (!now.isValid() || stamp.size() != 19) {
        m_strTime = CUtil::formatDatetime(stamp, false);
        return;
    }
    // As CUtil::formatDatetime, against the time given.
    m_strTime
        = stamp.left(10) == storedb::toStamp(now).left(10) ? stamp.mid(11, 5) : stamp.mid(5, 5);
}

void CRecentSessionItem::cloneFromMessageItem(CMessageItem *message, const QDateTime &now)
{
    if (!message)
        return;
    const int jidType = message->m_nJidType;
    const bool team = jidType == JID_TYPE_GROUP || jidType == JID_TYPE_DISCUSSION;
    if (team || jidType == JID_TYPE_MYDEVICE)
        m_strJID = message->m_strToJID;
    else
        m_strJID
            = message->m_strFromJID == msgctx::myId() ? message->m_strToJID : message->m_strFromJID;

    m_strName = !message->m_strFromName.isEmpty()
        ? message->m_strFromName
        : msgctx::nameOf(m_strJID, JID_TYPE(jidType), true, true);
    m_nType = CMessageItem::getJIDType(message->m_strScene);

    const QString text = message->getMessageSimpleText();
    if (team && message->m_nType != MESSAGE_TYPE_TEAM_NOTIFY) {
        if (message->m_nCancelFlag == 1)
            m_strContent = text;
        else if (message->m_nType == MESSAGE_TYPE_CHAT && message->m_nSubType == 22)
            m_strContent = msgctx::tr("IDS_ANNOUNCE_TITLE") + QLatin1Char(':') + text;
        else
            m_strContent = msgctx::nameOf(message->m_strFromJID, JID_TYPE_USER, false, true)
                + QLatin1Char(':') + text;
    } else {
        m_strContent = text;
    }
    setTime(storedb::fromStamp(message->m_strStamp), now);
}
