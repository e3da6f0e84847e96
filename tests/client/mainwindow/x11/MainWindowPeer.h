#pragma once

// bob as a second signed-in core, a kx-testpeer process, for the main window's tests.

#include "KxClientPeer.h"

#include <QJsonObject>
#include <QString>

namespace kxmaintest {

// Starts bob against the servers and waits for his sign-in; false when he did not sign in.
inline bool startBob(kxtest::TestPeer &bob, const CLocalServerSet &servers, const QString &caPath,
    const QString &root)
{
    return kxclienttest::startPeer(bob, QStringLiteral(KX_TESTPEER_PROGRAM), servers, caPath, root,
        QStringLiteral("bob"), QStringLiteral("bob-pass"));
}

// bob sends alice a text as his chat window would.
inline void bobSays(kxtest::TestPeer &bob, const QString &text)
{
    bob.call(QJsonObject { { QStringLiteral("cmd"), QStringLiteral("send") },
        { QStringLiteral("to"), QStringLiteral("alice") }, { QStringLiteral("text"), text } });
}

} // namespace kxmaintest
