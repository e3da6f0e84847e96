#pragma once

#include "LocalFixture.h"
#include "LocalHttpServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class LocalHttpRequest;

// The stateful web services of the platform as the test server plays them, on the HTTP and
// HTTPS listeners: the user service under /imm-api (profiles, head photos, signatures, phone
// areas, contacts with per-user groups; every request needs a known access token), app
// management under /mam-api (password and key login checking "sign" with the fixture's signing
// constant, login links, favourites per user) and the usage log at
// /kafka-producer/actions/sendmsg. Its code is its own, never the client's.
class CLocalUserService
{
public:
    CLocalUserService(const CLocalFixture &fixture, LocalHttpServer *http);

    // The LocalHttpServer service entry.
    bool handle(const LocalHttpRequest &request, bool tls, LocalHttpServer::Reply &reply);

    // Failure switches: every request of that path (as "/imm-api/apiv2/emp/getEmp") is
    // answered with the HTTP status, or with the status and body given; status 0 answers it
    // normally again.
    void setFailure(const QString &path, int status) { setAnswer(path, status, "{}"); }
    void setAnswer(const QString &path, int status, const QByteArray &body);
    // Favourites list pages: after that many pages answered (from now on), every further page
    // is refused by the service ("code" 0); -1 answers every page again.
    void failFavoritePagesAfter(int pages)
    {
        m_nFavoritePagesLeft = pages;
    }
    int favoritePagesServed() const { return m_nFavoritePagesServed; }

    // What tests look at.
    // The usage records posted, in order: {"topic", "accessToken", "msgJson", "record"}.
    QList<QJsonObject> usageRecords() const { return m_usage; }
    // App-management logins answered with success.
    int mamLogins() const { return m_nMamLogins; }
    // The access token and secret key the last app-management login gave the user.
    QString issuedToken(const QString &user) const { return m_issuedTokens.value(user); }
    QString secretKeyOf(const QString &user) const;
    QString signOf(const QString &user) const;
    QByteArray photoOf(const QString &user) const;
    // The user's contact groups as the contacts service sends them.
    QJsonArray contactGroupsOf(const QString &user) const;
    QStringList blockedOf(const QString &user) const;
    int favoriteCount(const QString &user) const;
    // The user a token belongs to; empty when the service does not know the token.
    QString userOfToken(const QString &token) const;

private:
    struct Group
    {
        int id = 0;
        QString name;
        int type = 2;
        QStringList members; // "u", or "u@appkey" for users of another app
    };
    struct Favorite
    {
        QString id;
        int type = 1;
        QString kind; // as the client sent it
        QString userId;
        QString userName;
        QString content;
        QString time;
    };
    struct UserState
    {
        QJsonObject profile;
        QString sign;
        QByteArray photo;
        QString photoExt;
        QString secretKey;
        QList<Group> groups;
        QStringList blocked;
        QList<Favorite> favorites;
    };
    using Params = QMap<QString, QString>;
    using Reply = LocalHttpServer::Reply;

    bool userService(const QString &path, const LocalHttpRequest &request, bool tls, Reply &reply);
    bool contacts(const QString &name, const Params &params, const QString &user, Reply &reply);
    bool appManagement(const QString &path, const LocalHttpRequest &request, Reply &reply);
    bool favorites(const QString &name, const Params &params, const QString &user, Reply &reply);
    void usageLog(const LocalHttpRequest &request, Reply &reply);
    void passwordLogin(const Params &fields, Reply &reply);
    void keyLogin(const Params &fields, Reply &reply);
    void issue(const QString &user, Reply &reply);

    QString idOf(const QString &uid, const QString &appKey) const;
    UserState *state(const QString &user);
    const UserState *state(const QString &user) const;
    Group *group(UserState &user, int id);
    QString photoUrl(const QString &user, bool tls) const;
    static QJsonObject groupJson(const Group &group, const QString &ownAppKey);

    CLocalFixture m_fixture;
    LocalHttpServer *m_pHttp;
    QMap<QString, UserState> m_users;
    QHash<QString, QString> m_tokens; // token -> user
    QHash<QString, QString> m_issuedTokens; // user -> last issued token
    QMap<QString, Reply> m_answers;
    QList<QJsonObject> m_usage;
    int m_nNextGroupId = 1000;
    int m_nNextFavoriteId = 1;
    int m_nFavoritePagesLeft = -1;
    int m_nFavoritePagesServed = 0;
    int m_nIssued = 0;
    int m_nMamLogins = 0;
};
