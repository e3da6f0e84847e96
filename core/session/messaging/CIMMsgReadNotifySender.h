#pragma once

#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The read notices waiting to go out, per conversation in the order of their first queuing,
// sent as one batch per conversation at most every BATCH_INTERVAL_MS. GUI thread only.
class KXCORE2_EXPORT CIMMsgReadNotifySender
{
public:
    static constexpr qint64 BATCH_INTERVAL_MS = 2000;

    // Sends one conversation's notice; returns the command id.
    using SendFn = std::function<int(const QString &conversation, QList<QString> &ids)>;

    explicit CIMMsgReadNotifySender(SendFn send = SendFn());

    void setSender(SendFn send) { m_send = std::move(send); }

    void AddReadedNotifyMsg(const QString &conversation, QList<QString> &messageIds);
    bool getMsgsByJID(const QString &conversation, QStringList &out) const;
    void removeByJID(const QString &conversation);
    // Called on every dispatcher tick: sends the batch when more than the interval has passed
    // since the last one. A clock that went back counts as too soon, and restarts the wait.
    void timerSendMsgReadedNotify();

    int queuedCount() const { return m_conversations.size(); }
    qint64 lastBatchMs() const { return m_nLastBatchMs; }

private:
    QStringList m_conversations;
    QList<QStringList> m_messageIds;
    qint64 m_nLastBatchMs = 0;
    SendFn m_send;
};
