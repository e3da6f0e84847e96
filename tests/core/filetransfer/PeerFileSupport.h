#pragma once

// Cores in kx-testpeer processes of their own that meet through the local server in this
// process: the servers, the sign-in, the commands and the manager's signals they print.
#include "KxPeerServer.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <vector>

namespace filetest {

using kxtest::peerCommand;

// The shared peer server with a file listener, and cores on the manager's tick and pass.
class PeerServers
{
public:
    // Starts the servers of the fixture (alice, bob, carol, erin) with the store in the folder
    // (empty: a temporary one); false with the reason.
    bool start(const QString &storeDir, QString *error);
    // A peer signed in with the manager's tick and pass, or null.
    kxtest::TestPeer *signIn(const char *user, const char *password, int tickMs, int passMs);
    CLocalServerSet &servers() { return m_server.servers(); }
    const std::vector<std::unique_ptr<kxtest::TestPeer>> &peers() const { return m_server.peers(); }

private:
    kxtest::PeerServer m_server { QStringLiteral(KX_TESTPEER_PROGRAM) };
};

// The first end signal of the session (an empty object when none came in time).
QJsonObject waitPeerEnd(kxtest::TestPeer *peer, const QString &sessionId, int timeoutMs);
// Starts a transfer on the peer ("upload" or "download" with its members); its session id.
QString startTransfer(kxtest::TestPeer *peer, const char *command, const QJsonObject &members);

} // namespace filetest
