#pragma once

#include "LocalHttpServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class LocalHttpRequest;

// The task-management service's create-team endpoint, /taskmng/team/createTeam: decodes the
// form ("teamJson", "membersJson", "talkGroupId", "accessToken"), checks the access token and
// answers {"errorcode":200,"teamId":…}. Its code is its own, never the client's.
class CLocalTaskmngService
{
public:
    // The user an access token belongs to; empty for an unknown token.
    using TokenCheck = std::function<QString(const QString &token)>;

    struct Created
    {
        QString user; // of the access token; empty when refused
        QJsonObject team;
        QJsonArray members;
        QString talkGroupId;
        QString teamId; // empty when refused
        QByteArray body; // as received
    };
    enum class Answer {
        Normal,
        ServerError,   // HTTP 500
        NotJson,       // a page that is no JSON
        NoErrorCode,   // a JSON object without "errorcode"
    };

    explicit CLocalTaskmngService(TokenCheck check);

    // The LocalHttpServer service entry.
    bool handle(const LocalHttpRequest &request, bool tls, LocalHttpServer::Reply &reply);

    void setAnswer(Answer answer) { m_answer = answer; }
    // Every create request, in order.
    QList<Created> requests() const { return m_requests; }

private:
    TokenCheck m_check;
    Answer m_answer = Answer::Normal;
    QList<Created> m_requests;
    int m_nNext = 1;
};
