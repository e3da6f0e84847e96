#include "PeerFileSupport.h"

#include "LocalHttpServer.h"
#include "LocalImServer.h"

namespace filetest {

namespace {

const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {},
              "file_server": {"ip": "127.0.0.1"}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"},
    {"username": "erin", "password": "erin-pass", "accessToken": "erin-token"}
  ]
})";

} // namespace

QJsonObject peerCommand(const char *name, QJsonObject members)
{
    members.insert("cmd", QString::fromLatin1(name));
    return members;
}

bool PeerServers::start(const QString &storeDir, QString *error)
{
    if (!m_ca.create(error))
        return false;
    CLocalFixture fixture;
    if (!fixture.loadJson(kFixture)) {
        *error = QStringLiteral("the fixture does not read");
        return false;
    }
    CLocalServerOptions options;
    options.tlsCertPath = m_ca.serverCertPath();
    options.tlsKeyPath = m_ca.serverKeyPath();
    options.fileStoreDir = storeDir;
    return m_servers.start(fixture, options, error);
}

kxtest::TestPeer *PeerServers::signIn(const char *user, const char *password, int tickMs, int passMs)
{
    m_roots.push_back(std::make_unique<kxtest::TempDataRoot>());
    m_peers.push_back(std::make_unique<kxtest::TestPeer>());
    kxtest::TestPeer *peer = m_peers.back().get();
    kxtest::TestPeer::Options o;
    o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
    o.imPort = m_servers.imServer()->port();
    o.httpsPort = m_servers.httpServer()->httpsPort();
    o.user = user;
    o.password = password;
    o.root = m_roots.back()->path();
    o.caFile = m_ca.caPath();
    if (!peer->start(o) || peer->waitForEvent(50, 20000).value("code").toInt(-1) != 0)
        return nullptr;
    peer->call(peerCommand("fileSettings", { { "tickMs", tickMs }, { "passMs", passMs } }));
    return peer;
}

QJsonObject waitPeerEnd(kxtest::TestPeer *peer, const QString &sessionId, int timeoutMs)
{
    return peer->waitFor(
        [&](const QJsonObject &line) {
            const QString name = line.value("signal").toString();
            return line.value("sessionId").toString() == sessionId && name.startsWith("FileTask")
                && name != QLatin1String("FileTaskInfoRsp");
        },
        timeoutMs);
}

} // namespace filetest
