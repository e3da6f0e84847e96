/*
 * Starts a local server with a certificate from its own test CA and signs in peer processes
 * against its live ports. start has to succeed before signIn, which asks the running servers for
 * those ports. A signed-in peer and its data folder share one position in two lists, and rootOf
 * finds the folder through it.
 */
#include "KxPeerServer.h"

#include "LocalHttpServer.h"
#include "LocalImServer.h"

#include <gtest/gtest.h>

namespace kxtest {

bool PeerServer::start(const char *fixtureJson)
{
    QString error;
    if (!m_ca.create(&error)) {
        ADD_FAILURE() << "no CA: " << error.toStdString();
        return false;
    }
    CLocalFixture fixture;
    if (!fixture.loadJson(fixtureJson)) {
        ADD_FAILURE() << "the fixture does not read";
        return false;
    }
    CLocalServerOptions options;
    options.tlsCertPath = m_ca.serverCertPath();
    options.tlsKeyPath = m_ca.serverKeyPath();
    if (!m_servers.start(fixture, options, &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    return true;
}

TestPeer *PeerServer::signIn(const QString &program, const char *user, const char *password)
{
    m_roots.push_back(std::make_unique<TempDataRoot>());
    auto peer = std::make_unique<TestPeer>();
    TestPeer::Options o;
    o.program = program;
    o.imPort = m_servers.imServer()->port();
    o.httpsPort = m_servers.httpServer()->httpsPort();
    o.user = user;
    o.password = password;
    o.root = m_roots.back()->path();
    o.caFile = m_ca.caPath();
    EXPECT_TRUE(peer->start(o));
    // A timeout yields an empty object whose missing code reads as -1, so silence counts as a
    // failed login just as an error code does.
    const QJsonObject login = peer->waitForEvent(50);
    EXPECT_EQ(login.value("code").toInt(-1), 0) << peer->errors().toStdString();
    if (login.value("code").toInt(-1) != 0) {
        // Dropping the folder of the failed peer keeps m_roots[i] paired with m_peers[i], as
        // rootOf expects.
        m_roots.pop_back();
        return nullptr;
    }
    m_peers.push_back(std::move(peer));
    return m_peers.back().get();
}

QString PeerServer::rootOf(const TestPeer *peer) const
{
    for (size_t i = 0; i < m_peers.size(); ++i)
        if (m_peers[i].get() == peer)
            return m_roots[i]->path();
    return QString();
}

} // namespace kxtest
