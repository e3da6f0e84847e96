/*
 * Builds two independent lists from the entries and hands them to the sender. An entry lacking one
 * id still adds the other, so positions in the two lists do not match: a team's entries with ids
 * 1, 2, 2 give one session and two messages.
 */
#include "messageview/transfer/MyPhoneReadNotices.h"

#include "messageview/transfer/CKxMsgSender.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CMessageNotificationItem.h"

void collectMyPhoneReadNotice(const QList<CMessageNotificationItem *> &entries,
    QList<QString> &messageIds, QStringList &sessionIds)
{
    for (const CMessageNotificationItem *entry : entries) {
        if (!entry)
            continue;
        // Every type other than JID_TYPE_USER is treated as a team.
        const QString scene
            = entry->m_nJIDType == JID_TYPE_USER ? QStringLiteral("p2p") : QStringLiteral("team_g");
        const QString session = CMessageItem::getSessionId(entry->m_strJID, scene);
        if (!session.isEmpty() && !sessionIds.contains(session))
            sessionIds.append(session);
        if (!entry->m_strMsgId.isEmpty() && !messageIds.contains(entry->m_strMsgId))
            messageIds.append(entry->m_strMsgId);
    }
}

int sendMyPhoneReadNotice(const QList<CMessageNotificationItem *> &entries)
{
    QList<QString> messageIds;
    QStringList sessionIds;
    collectMyPhoneReadNotice(entries, messageIds, sessionIds);
    // Sessions alone are not worth a notice.
    if (messageIds.isEmpty())
        return 0;
    return CKxMsgSender::GetInstance()->SendReadNoticeToMyMobile(messageIds, sessionIds);
}
