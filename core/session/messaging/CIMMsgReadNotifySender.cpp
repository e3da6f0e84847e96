/*
 * Queues read message ids per conversation in two parallel lists, where one index names the
 * conversation in the first and its ids in the second. Adding, looking up and removing find that
 * index and work on both lists together. A periodic tick drains the whole queue through the send
 * function once the interval has passed.
 */
#include "session/messaging/CIMMsgReadNotifySender.h"

#include "runtime/CKxClock.h"

CIMMsgReadNotifySender::CIMMsgReadNotifySender(SendFn send)
    : m_send(std::move(send))
{
}

void CIMMsgReadNotifySender::AddReadedNotifyMsg(
    const QString &conversation, QList<QString> &messageIds)
{
    int index = m_conversations.indexOf(conversation);
    if (index < 0) {
        m_conversations.append(conversation);
        m_messageIds.append(QStringList());
        index = m_conversations.size() - 1;
    }
    m_messageIds[index].append(messageIds);
}

bool CIMMsgReadNotifySender::getMsgsByJID(const QString &conversation, QStringList &out) const
{
    const int index = m_conversations.indexOf(conversation);
    if (index < 0)
        return false;
    out = m_messageIds.at(index);
    return true;
}

void CIMMsgReadNotifySender::removeByJID(const QString &conversation)
{
    const int index = m_conversations.indexOf(conversation);
    if (index < 0)
        return;
    m_conversations.removeAt(index);
    m_messageIds.removeAt(index);
}

void CIMMsgReadNotifySender::timerSendMsgReadedNotify()
{
    const qint64 now = CKxClock::currentMSecsSinceEpoch();
    if (now < m_nLastBatchMs) {
        // The wall clock went back: wait a whole interval from the new time.
        m_nLastBatchMs = now;
        return;
    }
    // Exactly the interval still waits: with the last batch at 10000, a tick at 12000 returns and
    // one at 12001 sends. The initial 0 lets the first tick through on a present-day clock.
    if (now - m_nLastBatchMs <= BATCH_INTERVAL_MS)
        return;
    // Taken first: a sender that queues again from inside its call lands in the next batch.
    const QStringList conversations = m_conversations;
    const QList<QStringList> ids = m_messageIds;
    m_conversations.clear();
    m_messageIds.clear();
    for (int i = 0; i < conversations.size(); ++i) {
        QList<QString> list = ids.at(i);
        if (m_send)
            m_send(conversations.at(i), list);
    }
    m_nLastBatchMs = now;
}
