/*
 * Stamps chat messages, logs them and queues a copy for each receiver until a receipt removes it.
 * send() queues and pushes at once, queueWaiting() queues without a push, and logOnly() does
 * neither. sync() pushes what is left in a user's queue, and receipt() is the one path that
 * shrinks it. Both pushing paths end in deliver(), which hands the JSON text to the function given
 * at construction.
 */
#include "LocalMessageRouter.h"

#include <QDateTime>
#include <QJsonDocument>

CLocalMessageRouter::CLocalMessageRouter(PushFn push)
    : m_push(std::move(push))
{
}

QJsonObject CLocalMessageRouter::send(const QString &user, QJsonObject message)
{
    // The server speaks for the sender: a client cannot send in another's name, nor as a user
    // of another app (every user here is of the fixture's app, which an absent "fApp" names).
    message.insert("mid", QStringLiteral("srv-%1").arg(m_nNextMid++));
    message.insert("fId", user);
    message.remove("fApp");
    message.insert("timestamp", qint64(QDateTime::currentSecsSinceEpoch()));
    // Logged before the receiver is looked at, so a message without "toId" still enters the log
    // though nobody is pushed it.
    m_log.append(message);

    const QString to = message.value("toId").toString();
    if (to.isEmpty())
        return message;
    const QStringList receivers = m_receivers ? m_receivers(to, user) : QStringList { to };
    for (const QString &receiver : receivers) {
        // Each receiver's copy has its own tid but the same "mid": a team message to three members
        // may take tid-4, tid-5 and tid-6.
        Queued item { QStringLiteral("tid-%1").arg(m_nNextTid++), message };
        // Kept until acknowledged, online or not: a push that was not acknowledged is sent
        // again at the next sync.
        m_queue[receiver].append(item);
        deliver(receiver, QStringLiteral("msg"), { item });
    }
    return message;
}

// The entry goes to the end of the log whatever its timestamp, so the log keeps the order of
// calls, not of times.
QJsonObject CLocalMessageRouter::logOnly(const QString &user, QJsonObject message, qint64 timestamp)
{
    message.insert("mid", QStringLiteral("srv-%1").arg(m_nNextMid++));
    message.insert("fId", user);
    message.remove("fApp");
    message.insert("timestamp", timestamp);
    m_log.append(message);
    return message;
}

void CLocalMessageRouter::queueWaiting(
    const QString &from, const QString &receiver, QJsonObject message)
{
    const QString to = receiver.isEmpty() ? message.value("toId").toString() : receiver;
    // Without a receiver or a "mid" the message is dropped silently, before it reaches the log or
    // the queue.
    if (to.isEmpty() || message.value("mid").toString().isEmpty())
        return;
    message.insert("fId", from);
    message.remove("fApp");
    if (!message.contains("timestamp"))
        message.insert("timestamp", qint64(QDateTime::currentSecsSinceEpoch()));
    m_log.append(message);
    m_queue[to].append(Queued { QStringLiteral("tid-%1").arg(m_nNextTid++), message });
}

void CLocalMessageRouter::receipt(const QString &user, const QJsonArray &tids)
{
    auto found = m_queue.find(user);
    if (found == m_queue.end())
        return;
    for (const QJsonValue &tid : tids) {
        QList<Queued> &items = found.value();
        // Runs backwards so that removeAt(i) shifts only entries already visited. Unknown or
        // repeated tids match nothing and change nothing.
        for (int i = items.size() - 1; i >= 0; --i) {
            if (items.at(i).tid == tid.toString()) {
                m_acknowledged[user] << items.at(i).message.value("mid").toString();
                items.removeAt(i);
            }
        }
    }
}

void CLocalMessageRouter::sync(const QString &user)
{
    const QList<Queued> items = m_queue.value(user);
    if (!items.isEmpty())
        deliver(user, QStringLiteral("offMsg"), items);
}

// Packs all items into one push with one "sq"; tids[i] belongs to msgs[i], so both arrays must be
// filled in step.
void CLocalMessageRouter::deliver(
    const QString &user, const QString &cid, const QList<Queued> &items)
{
    QJsonArray msgs;
    QJsonArray tids;
    for (const Queued &item : items) {
        msgs.append(item.message);
        tids.append(item.tid);
    }
    const QJsonObject push {
        { "sid", "talk" },
        { "cid", cid },
        { "sq", m_nNextSq++ },
        { "data", QJsonObject { { "msgs", msgs }, { "tids", tids } } },
    };
    m_push(user, QJsonDocument(push).toJson(QJsonDocument::Compact));
}
