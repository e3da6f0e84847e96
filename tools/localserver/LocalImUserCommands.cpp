// The IM server's commands beyond the login: presence, the settings cache and the live relay of
// messages.
#include "LocalImServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Compact form puts the whole push on one line, without indentation.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

namespace {

enum class Device { Any, Pc, Mobile };

// Looks for a connection that is open, logged in as the user and of the wanted kind. A user signed
// in from a phone alone is found for Any and Mobile, but not for Pc.
bool hasConnection(
    const QList<QPointer<CLocalImConnection>> &connections, const QString &user, Device device)
{
    for (const QPointer<CLocalImConnection> &c : connections) {
        // A QPointer turns null once its connection object is deleted, so the null test must come
        // before the calls through it.
        if (!c || !c->isOpen() || !c->isLoggedIn() || c->user() != user)
            continue;
        if (device == Device::Any || c->isMobile() == (device == Device::Mobile))
            return true;
    }
    return false;
}

} // namespace

bool CLocalImServer::isOnline(const QString &user) const
{
    return hasConnection(m_connections, user, Device::Any);
}

bool CLocalImServer::isPcOnline(const QString &user) const
{
    return hasConnection(m_connections, user, Device::Pc);
}

bool CLocalImServer::isMobileOnline(const QString &user) const
{
    return hasConnection(m_connections, user, Device::Mobile);
}

// Joins "sid" and "cid" into one key to choose the branch, and answers the caller before pushing
// to others. When it returns false, nothing has been sent.
bool CLocalImConnection::handleServiceCommand(const QJsonObject &envelope)
{
    const QString command
        = envelope.value("sid").toString() + QLatin1Char('/') + envelope.value("cid").toString();
    const QJsonObject data = envelope.value("data").toObject();
    const QString ownAppKey = m_pServer->fixture().appKey;

    if (command == QLatin1String("user/refreshOnlineStatus")) {
        // Online on a PC or a phone while a connection of the user from one is logged in.
        const QJsonArray users = data.value("users").toArray();
        const QJsonArray appkeys = data.value("appkeys").toArray();
        QJsonArray statuses;
        for (int i = 0; i < users.size(); ++i) {
            const QString user = users.at(i).toString();
            // Past the end of a shorter "appkeys" array at() gives an undefined value, hence an
            // empty app, which counts as the server's own.
            const QString app = appkeys.at(i).toString();
            // Users of another app are looked up as user@app: with the own key "k1", "bob" of "k2"
            // becomes "bob@k2", while "bob" of "k1" stays "bob".
            const QString id = app.isEmpty() || app == ownAppKey ? user : user + '@' + app;
            statuses.append(QJsonObject { { "user_id", user }, { "app", app },
                { "pc_online_status", m_pServer->isPcOnline(id) ? 1 : 0 },
                { "mobile_online_status", m_pServer->isMobileOnline(id) ? 1 : 0 } });
        }
        reply(envelope, "data", QJsonObject{ { "users", statuses } });
        return true;
    }
    if (command == QLatin1String("user/setCache")) {
        // The user's copy, answered and handed to his other connections.
        m_pServer->m_userCaches.insert(m_strUser, data);
        reply(envelope, "data", data);
        const QJsonObject push{ { "sid", "user" },
                                { "cid", "setCache" },
                                { "sq", m_pServer->nextPushSq() },
                                { "data", data } };
        // This connection is left out because it has already got the data as its reply.
        m_pServer->pushToUser(m_strUser, compact(push), this);
        return true;
    }
    if (command == QLatin1String("talk/sendMsg")) {
        QJsonObject message = data.value("msg").toObject();
        if (message.isEmpty())
            return false;
        // A client's own "mid" is kept. The counter moves only when an id has to be made, so at 7
        // the message gets "srv-7".
        if (message.value("mid").toString().isEmpty())
            message.insert("mid", QStringLiteral("srv-%1").arg(m_pServer->m_nNextMessageId++));
        reply(envelope, "data", QJsonObject{ { "msg", message } });
        // Delivered to the receiver's live connections; the store for offline receivers, the
        // receipts and the offline pushes come with the messaging work.
        const int sq = m_pServer->nextPushSq();
        // One number serves as the push's "sq" and as the transfer id of its single message.
        const QJsonObject push{
            { "sid", "talk" },
            { "cid", "msg" },
            { "sq", sq },
            { "data", QJsonObject{ { "msgs", QJsonArray{ message } }, { "tids", QJsonArray{ sq } } } },
        };
        // A receiver in another app is addressed as user@app, the same form the presence lookup
        // uses.
        QString to = message.value("toId").toString();
        const QString toApp = message.value("app_key").toString();
        if (!toApp.isEmpty() && toApp != ownAppKey)
            to += '@' + toApp;
        m_pServer->pushToUser(to, compact(push));
        return true;
    }
    return false;
}
