#pragma once

// Cores in kx-testpeer processes of their own that meet through the local server in this
// process: the servers, the sign-in, the commands and the manager's signals they print.
#include "KxTestPeerProcess.h"
#include "KxTestSupport.h"
#include "LocalServerSet.h"
#include "TestCertificateAuthority.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <vector>

namespace filetest {

// A command line for a peer.
QJsonObject peerCommand(const char *name, QJsonObject members = QJsonObject());

class PeerServers
{
public:
    // Starts the servers of the fixture (alice, bob, erin) with the store in the folder (empty:
    // a temporary one); false with the reason.
    bool start(const QString &storeDir, QString *error);
    // A peer signed in with the manager's tick and pass, or null.
    kxtest::TestPeer *signIn(const char *user, const char *password, int tickMs, int passMs);
    CLocalServerSet &servers() { return m_servers; }
    std::vector<std::unique_ptr<kxtest::TestPeer>> &peers() { return m_peers; }

private:
    TestCertificateAuthority m_ca;
    CLocalServerSet m_servers;
    std::vector<std::unique_ptr<kxtest::TempDataRoot>> m_roots;
    std::vector<std::unique_ptr<kxtest::TestPeer>> m_peers;
};

// The first end signal of the session (an empty object when none came in time).
QJsonObject waitPeerEnd(kxtest::TestPeer *peer, const QString &sessionId, int timeoutMs);

} // namespace filetest
