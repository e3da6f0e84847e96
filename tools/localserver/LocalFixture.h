#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// One account the test server knows.
struct CLocalUser
{
    QString username;    // the user id, "username" of the login reply
    QString password;
    QString mobile;
    QString email;
    QString accessToken; // "loginRes"."accessToken"; empty sends an empty text
    QString secretKey;   // "loginRes"."secretKey"
    QJsonObject privileges; // "app_access" object, sent as given
    int loginErrorCode = 0; // non-zero: every login of this user is answered with this error
    QString loginErrorMsg;
    // The user service's and app management's view of the user (see the README).
    QJsonObject profile;      // "profile": "data" of getEmp
    QString sign;             // "sign": the signature
    QByteArray photo;         // "headPhoto": "base64" or "text"; empty: no head photo
    QString photoExt = QStringLiteral("png"); // "headPhoto"."ext"
    QJsonArray contactGroups; // "contacts": [{"id","name","type","members":[user ids]}]
    QJsonArray favorites;     // "favorites": [{"id","type","content","username","time"}]
};

// The test server's data, read from a JSON fixture (format in fixture.json and the README).
class CLocalFixture
{
public:
    CLocalFixture();

    bool loadFile(const QString &path, QString *error = nullptr);
    bool loadJson(const QByteArray &json, QString *error = nullptr);

    // Finds the user whose username, mobile or e-mail is exactly `account`.
    const CLocalUser *findUser(const QString &account) const;

    QString appKey;          // "enterprise"."appKey"; empty accepts any app key
    QString enterpriseName;  // "enterprise"."name"
    bool encrypt = false;    // "im"."encrypt": switch encryption on after the client's 'f'
    QByteArray sessionKey;   // "im"."key": 16 characters shared with the client
    char heartbeatReply = 'e'; // "im"."heartbeatReply": "e", "d" or "" (no reply)
    QJsonObject servers;     // "servers": sent as the login reply's "servers"
    QList<CLocalUser> users; // "users"
    // "appManagement": the signing constant of the logins, the login links and the page size
    // of the favourites list.
    QString signKey = QStringLiteral("VelkaSign01");
    QJsonArray loginHrefs;
    int favoritePageSize = 20;
    QJsonObject phoneAreas; // "phoneAreas": number -> {"city","province"}
    QJsonObject root;        // the whole document, for the sections of other listeners
    QString baseDir;         // folder of the fixture file: relative paths inside it start here
};
