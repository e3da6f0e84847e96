/*
 * Drives transfers between cores in separate processes: a signed-in peer gets its intervals,
 * startTransfer yields a session id, and waitPeerEnd looks for that id in the lines the peer
 * prints.
 */
#include "PeerFileSupport.h"

namespace filetest {

namespace {

const char kFileFixture[] = R"({
  "servers": {"file_server": {"ip": "127.0.0.1"}},
  "users": [
    {"username": "erin", "password": "erin-pass", "accessToken": "erin-token"}
  ]
})";

} // namespace

bool PeerServers::start(const QString &storeDir, QString *error)
{
    CLocalServerOptions options;
    options.fileStoreDir = storeDir;
    return m_server.start(kxtest::peerFixtureWith(kFileFixture).constData(), error, options);
}

kxtest::TestPeer *PeerServers::signIn(const char *user, const char *password, int tickMs, int passMs)
{
    kxtest::TestPeer *peer = m_server.signIn(user, password);
    // Sent before the caller gets the peer, so the intervals precede any transfer it starts.
    if (peer)
        peer->call(peerCommand("fileSettings", { { "tickMs", tickMs }, { "passMs", passMs } }));
    return peer;
}

QJsonObject waitPeerEnd(kxtest::TestPeer *peer, const QString &sessionId, int timeoutMs)
{
    return peer->waitFor(
        [&](const QJsonObject &line) {
            // A line without a signal gives an empty name and fails the prefix test, as
            // FilePrepared does.
            const QString name = line.value("signal").toString();
            return line.value("sessionId").toString() == sessionId && name.startsWith("FileTask")
                && name != QLatin1String("FileTaskInfoRsp");
        },
        timeoutMs);
}

QString startTransfer(kxtest::TestPeer *peer, const char *command, const QJsonObject &members)
{
    return peer->call(peerCommand(command, members)).value("sessionId").toString();
}

} // namespace filetest
