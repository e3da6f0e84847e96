#pragma once

// bob as a second signed-in core, a kx-testpeer process, for the main window's tests.

#include "KxTestPeerProcess.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"

#include <QJsonObject>
#include <QString>

namespace kxmaintest {

// Starts bob against the servers and waits for his sign-in; false when he did not sign in.
inline bool startBob(kxtest::TestPeer &bob, const CLocalServerSet &servers, const QString &caPath,
    const QString &root)
{
    kxtest::TestPeer::Options o;
    o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
    o.imPort = servers.imServer()->port();
    o.httpsPort = servers.httpServer()->httpsPort();
    o.user = QStringLiteral("bob");
    o.password = QStringLiteral("bob-pass");
    o.root = root;
    o.caFile = caPath;
    return bob.start(o) && bob.waitForEvent(50, 20000).value(QStringLiteral("code")).toInt(-1) == 0;
}

// bob sends alice a text as his chat window would.
inline void bobSays(kxtest::TestPeer &bob, const QString &text)
{
    bob.call(QJsonObject { { QStringLiteral("cmd"), QStringLiteral("send") },
        { QStringLiteral("to"), QStringLiteral("alice") }, { QStringLiteral("text"), text } });
}

} // namespace kxmaintest
