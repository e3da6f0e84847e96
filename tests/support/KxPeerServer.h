#pragma once

// The local server in the test's process with its throw-away CA, and signed-in cores around it,
// each a kx-testpeer of its own. A peer's data folder may be kept for a later sign-in of the
// same user (the same computer again).

#include "KxTestPeerProcess.h"
#include "KxTestSupport.h"
#include "LocalFixture.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "TestCertificateAuthority.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kxtest {

// Three users with access tokens; the user service's address comes from the live port.
inline const char kPeerFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token"}
  ]
})";

// The members of `more` over those of `base`.
inline QJsonObject mergedJson(QJsonObject base, const QJsonObject &more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// kPeerFixture with a suite's own data: a user of the three gets the members given for it, other
// users come after them, servers go beside theirs, any other member stands as it is.
inline QByteArray peerFixtureWith(const char *extraJson)
{
    QJsonObject out = QJsonDocument::fromJson(kPeerFixture).object();
    const QJsonObject extra = QJsonDocument::fromJson(extraJson).object();
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (it.key() == QLatin1String("users")) {
            QJsonArray users = out.value(it.key()).toArray();
            for (const QJsonValue &u : it.value().toArray()) {
                const QString name = u.toObject().value(QStringLiteral("username")).toString();
                int i = 0;
                while (i < users.size()
                    && users.at(i).toObject().value(QStringLiteral("username")).toString() != name)
                    ++i;
                if (i < users.size())
                    users.replace(i, mergedJson(users.at(i).toObject(), u.toObject()));
                else
                    users.append(u);
            }
            out.insert(it.key(), users);
        } else if (it.key() == QLatin1String("servers")) {
            out.insert(it.key(), mergedJson(out.value(it.key()).toObject(), it.value().toObject()));
        } else {
            out.insert(it.key(), it.value());
        }
    }
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// A command line for a peer: {"cmd": name, ...members}.
inline QJsonObject peerCommand(const char *name, QJsonObject members = QJsonObject())
{
    members.insert(QStringLiteral("cmd"), QString::fromLatin1(name));
    return members;
}

class PeerServer
{
public:
    // program: the kx-testpeer executable.
    explicit PeerServer(QString program) : m_strProgram(std::move(program)) {}

    // False (with the reason) when the CA or a listener does not start. options: all but the
    // certificate, which is the server's own.
    bool start(const char *fixtureJson, QString *error,
        CLocalServerOptions options = CLocalServerOptions())
    {
        if (!m_ca.create(error))
            return false;
        CLocalFixture fixture;
        if (!fixture.loadJson(fixtureJson)) {
            *error = QStringLiteral("the fixture does not read");
            return false;
        }
        options.tlsCertPath = m_ca.serverCertPath();
        options.tlsKeyPath = m_ca.serverKeyPath();
        return m_servers.start(fixture, options, error);
    }

    // A new private data folder; stays until the server goes.
    QString newRoot()
    {
        m_roots.push_back(std::make_unique<TempDataRoot>());
        return m_roots.back()->path();
    }

    // A peer signed in as the user below root (a new folder when empty), or null with the
    // failure recorded.
    TestPeer *signIn(const QString &user, const QString &password, QString root = QString())
    {
        auto peer = std::make_unique<TestPeer>();
        TestPeer::Options o;
        o.program = m_strProgram;
        o.imPort = m_servers.imServer()->port();
        o.httpsPort = m_servers.httpServer()->httpsPort();
        o.user = user;
        o.password = password;
        o.root = root.isEmpty() ? newRoot() : root;
        o.caFile = m_ca.caPath();
        EXPECT_TRUE(peer->start(o));
        const QJsonObject login = peer->waitForEvent(50, 20000);
        EXPECT_EQ(login.value("code").toInt(-1), 0) << peer->errors().toStdString();
        if (login.value("code").toInt(-1) != 0)
            return nullptr;
        m_peerRoots.push_back(o.root);
        m_peers.push_back(std::move(peer));
        return m_peers.back().get();
    }

    // The data folder the peer signed in with; empty for a peer of another server.
    QString rootOf(const TestPeer *peer) const
    {
        for (size_t i = 0; i < m_peers.size(); ++i)
            if (m_peers[i].get() == peer)
                return m_peerRoots[i];
        return QString();
    }

    // The peers signed in, in order.
    const std::vector<std::unique_ptr<TestPeer>> &peers() const { return m_peers; }
    CLocalServerSet &servers() { return m_servers; }
    const CLocalServerSet &servers() const { return m_servers; }
    CLocalImServer *im() const { return m_servers.imServer(); }
    // The CA the HTTPS listener's certificate comes from, for a core in the test's process.
    QString caPath() const { return m_ca.caPath(); }

private:
    QString m_strProgram;
    TestCertificateAuthority m_ca;
    CLocalServerSet m_servers;
    std::vector<std::unique_ptr<TempDataRoot>> m_roots;
    std::vector<std::unique_ptr<TestPeer>> m_peers;
    std::vector<QString> m_peerRoots;
};

} // namespace kxtest
