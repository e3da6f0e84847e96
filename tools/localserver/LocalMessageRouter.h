#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The server's side of chat: gives each sent message its id, answers the sender, pushes it to
// the receiver's connections, keeps it for a receiver who is offline until a receipt names it,
// and logs every message for the history service.
class CLocalMessageRouter
{
public:
    // Push sequence numbers start here, far from the client's own command ids, because the
    // client matches replies by "sq" alone.
    static constexpr int PUSH_SQ_BASE = 1000000000;

    // Sends a JSON text to every logged-in connection of a user; returns how many got it.
    using PushFn = std::function<int(const QString &user, const QByteArray &json)>;

    explicit CLocalMessageRouter(PushFn push);

    // The users a message to `to` from `from` goes to: a team's members but the sender, for a
    // team's id; without it (or for anything else) the receiver alone.
    using ReceiversFn = std::function<QStringList(const QString &to, const QString &from)>;
    void setReceivers(ReceiversFn receivers) { m_receivers = std::move(receivers); }

    // A message sent by user; returns the message as stored (with "mid", "fId", "timestamp").
    QJsonObject send(const QString &user, QJsonObject message);
    // Puts a message of user into the log only, stamped with the given time (seconds since
    // 1970) and with its id, as if it had been sent and delivered then: the history service
    // answers with it, no client is told. Returns the message as logged.
    QJsonObject logOnly(const QString &user, QJsonObject message, qint64 timestamp);
    // A message that waits for its receiver from the server's start, as sent by `from`; it keeps
    // its own "mid" (fixed ids: a client that has it already shows it once).
    // to: the receiver (a team member for a team's message); empty: the message's "toId".
    void queueWaiting(const QString &from, const QString &to, QJsonObject message);
    // The receipt of user for these transfer ids: the messages they name are delivered.
    void receipt(const QString &user, const QJsonArray &tids);
    // The user asked for what was kept: every message not yet acknowledged goes out again as
    // "offMsg".
    void sync(const QString &user);

    const QList<QJsonObject> &log() const { return m_log; }
    int queuedCount(const QString &user) const { return m_queue.value(user).size(); }
    // The ids of the messages a user's receipts took off the queue, in the order they did.
    QStringList acknowledged(const QString &user) const { return m_acknowledged.value(user); }

private:
    struct Queued
    {
        QString tid;
        QJsonObject message;
    };

    void deliver(const QString &user, const QString &cid, const QList<Queued> &items);

    PushFn m_push;
    ReceiversFn m_receivers;
    QHash<QString, QList<Queued>> m_queue; // receiver -> kept messages
    QHash<QString, QStringList> m_acknowledged;
    QList<QJsonObject> m_log;
    int m_nNextMid = 1;
    int m_nNextTid = 1;
    int m_nNextSq = PUSH_SQ_BASE;
};
