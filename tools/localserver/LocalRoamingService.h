#pragma once

#include "LocalHttpServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class CLocalMessageRouter;
class LocalHttpRequest;

// The roaming-history service of the user service, answered from the IM server's own message
// log: the number of stored messages of a conversation between two message ids, and the last
// "max" of them, oldest first. A request needs an access token of one of the conversation's two
// users (for a team: of the asker, "fId"). A one-to-one request may name its two users by the
// session id alone ("a|b", with "fId" and "toId" empty). Its code is its own, never the
// client's.
class CLocalRoamingService
{
public:
    // The user an access token belongs to; empty for a token the service does not know.
    using TokenOwner = std::function<QString(const QString &token)>;

    CLocalRoamingService(QString appKey, const CLocalMessageRouter *messages, TokenOwner owner);

    // The LocalHttpServer service entry: takes the two roaming paths under /imm-api.
    bool handle(const LocalHttpRequest &request, bool tls, LocalHttpServer::Reply &reply);

    int requestsAnswered() const { return m_nAnswered; }

    // How the service answers from now on: as the log says, with a refusal (its code, never 1),
    // or not at all (the connection stays open until the client gives up).
    enum class Mode { Answer, Refuse, Silent };
    void setMode(Mode mode, int refusalCode = 2)
    {
        m_eMode = mode;
        m_nRefusalCode = refusalCode == 1 ? 2 : refusalCode;
    }

    // The stored messages of the conversation between the bounds (exclusive, empty: open; an id
    // not in the conversation: nothing), in the log's order.
    QList<QJsonObject> range(const QString &from, const QString &to, const QString &beginId,
                             const QString &endId) const;
    // A logged message as the service sends it.
    QJsonObject record(const QJsonObject &message) const;

private:
    QString m_strAppKey;
    const CLocalMessageRouter *m_pMessages;
    TokenOwner m_fnTokenOwner;
    int m_nAnswered = 0;
    Mode m_eMode = Mode::Answer;
    int m_nRefusalCode = 2;
};
