#pragma once

#include "LocalHttpServer.h"
#include "LocalUpdateService.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace kxtest {

// Key pairs made with the openssl command for one test program, each a PEM private key and its
// public key: "publisher" and "other" (EC P-256), "rsa" (RSA 2048) and "ed25519".
class PublisherKeys
{
public:
    // Made on first use; null (with the reason) when openssl failed.
    static const PublisherKeys *shared(QString *error);

    QString privateKey(const QString &name) const;
    QString publicKey(const QString &name) const;
    // A detached signature of file by the key, as the publisher makes it with openssl.
    bool sign(
        const QString &name, const QString &file, const QString &signature, QString *error) const;

private:
    bool make(const QString &name, const QStringList &generate, QString *error);

    QTemporaryDir m_dir;
};

// The update service and installer host of the local server in process, on its HTTPS
// listener with the throw-away test CA. The check answers version 1.0.3 with the installer of
// the service's script padded to kInstallerSize bytes and signed by the "publisher" key.
class UpdateServer
{
public:
    static constexpr const char *kToken = "alice-access-token";
    static constexpr int kInstallerSize = 200000;

    UpdateServer();
    ~UpdateServer();

    // Empty when the server runs.
    QString error() const { return m_error; }
    LocalHttpServer &http() { return m_http; }
    CLocalUpdateService &service() { return *m_service; }
    // What the client passes as its update server, ending with '/'.
    QString baseUrl() const;
    QString caPath() const;
    // Another token of a known user.
    void addToken(const QString &token) { m_tokens.insert(token, QStringLiteral("alice")); }
    // The installer and its signature by a key of PublisherKeys.
    bool signWith(const QString &keyName);

private:
    LocalHttpServer m_http;
    std::unique_ptr<CLocalUpdateService> m_service;
    QMap<QString, QString> m_tokens;
    QString m_caPath;
    QString m_error;
};

// Runs work on a thread of its own while this thread's event loop runs (the in-process server
// answers there), until work has returned.
void runAside(const std::function<void()> &work);

} // namespace kxtest
