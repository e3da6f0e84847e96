#pragma once

#include "LocalFixture.h"
#include "LocalHttpServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class LocalHttpRequest;

// The updater's update service and its installer host, as the test server plays them, from the
// fixture's "update" section:
//   "code" (default 0), "isLatest" (default false), "latestVersion": {"version", "releaseNote",
//   "forceUpdate", "bundle"} (without "bundle" the installer host on the listener asked),
//   "installer": {"path" (default /update/VelkaConnect_install_<version>.exe), "script" (the
//   installer's text; by default a script that appends its arguments to "<itself>.started"),
//   "size" (padded to that many bytes after the script)},
//   "signingKey": a PEM private key file (relative to the fixture) whose detached signature of
//   the installer is served at <path>.sig; without one there is no signature,
//   "failures": {"ranges": "ignore" | "416", "cutAfter": n, "cutAnswers": n (default 1, -1 every
//   one), "tamper": true, "noSignature": true, "reply": "badJson" | "mistyped" |
//   "hostileVersion" | "silent", "prefix": text before the reply's JSON, "status": the check's
//   HTTP status, "throttle": installer answers at that many bytes a second},
//   "forcedUsers": users whose check answers "forceUpdate" true (the forced variant).
// The check, <any prefix>/app/checkupdate?accessToken=..., needs a fixture user's access token
// (else code 401) and records the "lang" header. The installer host answers "Range: bytes=n-"
// and "Range: bytes=n-m" with 206 (416 from n on the installer's end, or for m before n). Its
// code is its own, never the updater's.
class CLocalUpdateService
{
public:
    // The user a token belongs to; empty when it is unknown.
    using TokenCheck = std::function<QString(const QString &token)>;

    enum class Answer { Normal, BadJson, Mistyped, HostileVersion, Silent };
    enum class Ranges { Honour, Ignore, Refuse416 };
    struct Failures
    {
        Answer answer = Answer::Normal;
        int status = 0; // the check's HTTP status (with its usual body); 0: 200
        QByteArray prefix; // sent before the reply's JSON
        Ranges ranges = Ranges::Honour;
        qint64 cutAfter = -1; // installer answers end after this many body bytes
        int cutAnswers = 1; // how many answers are cut; -1 every one
        bool tamper = false; // the installer's middle byte changed after it was signed
        bool noSignature = false; // <path>.sig is answered 404
        qint64 throttle = 0; // above 0: installer answers go out at this many bytes a second
    };
    // One check as it arrived.
    struct Check
    {
        QString query; // raw
        QString token; // decoded
        QString user; // of the token; empty when unknown
        bool hasLang = false;
        QString lang;
        bool tls = false;
    };
    // One request of the installer host.
    struct Fetch
    {
        QString path;
        QByteArray range; // the Range header as sent; empty without one
        int status = 0;
        qint64 bytes = 0; // body bytes sent
    };

    CLocalUpdateService(const CLocalFixture &fixture, TokenCheck tokens);
    ~CLocalUpdateService();

    // The LocalHttpServer service entry.
    bool handle(const LocalHttpRequest &request, bool tls, LocalHttpServer::Reply &reply);

    // What the fixture set up, and where it failed to (an unreadable signing key).
    QString loadError() const { return m_loadError; }

    // The installer, signed again with the key when there is one.
    void setInstaller(const QByteArray &bytes);
    // The PEM private key that signs the installer; an empty text removes the signature.
    bool setSigningKey(const QByteArray &pem, QString *error = nullptr);
    bool setSigningKeyFile(const QString &path, QString *error = nullptr);
    // The check's answer: "code", "isLatest" and the "latestVersion" object.
    void setAnswer(int code, bool isLatest, const QJsonObject &latestVersion);
    Failures &failures() { return m_failures; }
    // The users whose check answers a forced update.
    void addForcedUser(const QString &user) { m_forcedUsers << user; }

    QString installerPath() const { return m_installerPath; }
    QByteArray installer() const { return m_installer; }
    QByteArray signature() const { return m_signature; }
    QList<Check> checks() const { return m_checks; }
    QList<Fetch> fetches() const { return m_fetches; }
    void clearRecords();

    // The installer script of the test server.
    static QByteArray defaultScript();

private:
    struct Key;

    bool answerCheck(const LocalHttpRequest &request, bool tls, LocalHttpServer::Reply &reply);
    void answerInstaller(const LocalHttpRequest &request, LocalHttpServer::Reply &reply);
    void sign();

    TokenCheck m_tokens;
    int m_code = 0;
    bool m_isLatest = false;
    QJsonObject m_latest;
    QStringList m_forcedUsers;
    QString m_installerPath;
    QByteArray m_installer;
    QByteArray m_signature;
    std::unique_ptr<Key> m_key;
    Failures m_failures;
    int m_cuts = 0;
    QString m_loadError;
    QList<Check> m_checks;
    QList<Fetch> m_fetches;
};
