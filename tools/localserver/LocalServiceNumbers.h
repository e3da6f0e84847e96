#pragma once

#include "LocalFixture.h"
#include "LocalHttpServer.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class CLocalImServer;
class LocalHttpRequest;

// The service-number web service under /mpm-api/api/wq/ and the portal's single-sign-on jump
// page, as the test server plays them, from the fixture's "serviceNumbers" section:
//   "numbers": [{"sid", "title", "summary", "appKey", "createTime", "defaultSub",
//                "icon": an extension (the icon is served at /mpm-api/icons/<sid>.<ext>),
//                "iconText": the icon's bytes, "menu": {"releaseType", "button_list"},
//                "history": [[push, ...], ...] (pages), "keywords": {word: reply data},
//                "welcome": text, "unread": [push, ...]}],
//   "articles": {id: [item, ...]}, "subscriptions": {user: [sid, ...]},
//   "ssoTokenKey": 16 hexadecimal digits (default the client's), "jumpPath" (default
//   "/sso/jump"), "skipClockCheck": true for tests on a fake clock.
// Every request needs the app key (where the operation sends it) and a known access token;
// subscriptions change per user. Its code is its own, never the client's.
class CLocalServiceNumbers
{
public:
    // The user a token belongs to; empty when it is unknown.
    using TokenCheck = std::function<QString(const QString &token)>;

    CLocalServiceNumbers(const CLocalFixture &fixture, TokenCheck tokens);

    bool handle(const LocalHttpRequest &request, bool tls, LocalHttpServer::Reply &reply);

    // Failure switches per operation ("sub_sno", ...): a code other than 1 with its message,
    // a body that is no JSON, or no answer at all. clearFailure answers normally again.
    void failWithCode(const QString &operation, int code, const QString &message);
    void failWithText(const QString &operation, const QByteArray &body);
    void failSilently(const QString &operation);
    void clearFailure(const QString &operation) { m_failures.remove(operation); }

    // Sends the user a service-number message (type 7) of that service number through the IM
    // server, with a unique "mid" and an "sq" of the push range; returns the "mid" (empty when
    // the user is not online).
    QString push(CLocalImServer *im, const QString &user, int sid, const QJsonObject &pushData);
    // The same message again (same "mid"): a duplicate the client must not store twice.
    bool pushAgain(CLocalImServer *im, const QString &user, const QString &mid);

    // What tests look at: every request's path and raw query, in order.
    QStringList urls() const { return m_urls; }
    QList<int> subscriptionsOf(const QString &user) const { return m_subscriptions.value(user); }
    // The last jump-page answer.
    QJsonObject lastJump() const { return m_lastJump; }
    // The jump page's own clock (default: the system's), and its switch for fake clocks.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setSkipClockCheck(bool skip) { m_bSkipClock = skip; }

private:
    using Reply = LocalHttpServer::Reply;
    struct Failure
    {
        enum Kind { Code, Text, Silent } kind = Code;
        int code = 0;
        QString message;
        QByteArray body;
    };

    void operation(const QString &name, const LocalHttpRequest &request, const QString &host,
        bool tls, Reply &reply);
    void jump(const LocalHttpRequest &request, Reply &reply);
    QJsonObject record(const QJsonObject &number, const QString &host, bool tls) const;
    QJsonObject number(int sid) const;

    CLocalFixture m_fixture;
    TokenCheck m_tokens;
    QJsonObject m_section;
    QString m_appKey;
    QMap<int, QJsonObject> m_numbers;
    QHash<QString, QList<int>> m_subscriptions;
    QHash<QString, Failure> m_failures;
    QHash<QString, QByteArray> m_pushes; // mid -> message
    QStringList m_urls;
    QJsonObject m_lastJump;
    QByteArray m_ssoKey;
    QString m_jumpPath;
    bool m_bSkipClock = false;
    std::function<QDateTime()> m_clock;
    int m_nPushes = 0;
};
