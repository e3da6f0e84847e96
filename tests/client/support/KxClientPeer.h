#pragma once

// A second signed-in core as a kx-testpeer process, for the client's window tests.

#include "KxTestPeerProcess.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"

#include <QString>

namespace kxclienttest {

// Starts the peer against the servers and waits for its sign-in; false when it did not sign in.
inline bool startPeer(kxtest::TestPeer &peer, const QString &program,
    const CLocalServerSet &servers, const QString &caPath, const QString &root, const QString &user,
    const QString &password)
{
    kxtest::TestPeer::Options o;
    o.program = program;
    o.imPort = servers.imServer()->port();
    o.httpsPort = servers.httpServer()->httpsPort();
    o.user = user;
    o.password = password;
    o.root = root;
    o.caFile = caPath;
    return peer.start(o)
        && peer.waitForEvent(50, 20000).value(QStringLiteral("code")).toInt(-1) == 0;
}

} // namespace kxclienttest
