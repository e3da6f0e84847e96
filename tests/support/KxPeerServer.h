#pragma once

// The local server in this process (IM, and HTTPS with a throw-away CA) and signed-in cores
// each in a kx-testpeer process of its own.

#include "KxTestPeerProcess.h"
#include "KxTestSupport.h"
#include "LocalServerSet.h"
#include "TestCertificateAuthority.h"

#include <memory>
#include <vector>

namespace kxtest {

// A test-peer command line: {"cmd": name, ...members}.
inline QJsonObject command(const char *name, QJsonObject members = QJsonObject())
{
    members.insert(QStringLiteral("cmd"), QString::fromLatin1(name));
    return members;
}

class PeerServer
{
public:
    // The server from the fixture; false (with the test failed) when it does not start.
    bool start(const char *fixtureJson);
    // A peer signed in as the user, or null (with the test failed). The peer's data lie in a
    // private folder of its own (rootOf).
    TestPeer *signIn(const QString &program, const char *user, const char *password);
    QString rootOf(const TestPeer *peer) const;

    CLocalServerSet &servers() { return m_servers; }
    const CLocalServerSet &servers() const { return m_servers; }

private:
    TestCertificateAuthority m_ca;
    CLocalServerSet m_servers;
    std::vector<std::unique_ptr<TempDataRoot>> m_roots;
    std::vector<std::unique_ptr<TestPeer>> m_peers;
};

} // namespace kxtest
