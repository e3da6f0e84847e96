// Files between signed-in cores, each in a kx-testpeer of its own, through the local server in
// this process: offline through its store, online through its relay with the peer's notice.
#include "FileTestSupport.h"
#include "KxTestPeerProcess.h"
#include "KxTestSupport.h"
#include "LocalFileServer.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "TestCertificateAuthority.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kxtest::TestPeer;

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

QJsonObject command(const char *name, QJsonObject members = QJsonObject())
{
    members.insert("cmd", QString::fromLatin1(name));
    return members;
}

class PeerFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_ca.create(&error)) << error.toStdString();
        CLocalFixture fixture;
        ASSERT_TRUE(fixture.loadJson(kFixture));
        CLocalServerOptions options;
        options.tlsCertPath = m_ca.serverCertPath();
        options.tlsKeyPath = m_ca.serverKeyPath();
        ASSERT_TRUE(m_servers.start(fixture, options, &error)) << error.toStdString();
    }

    void TearDown() override
    {
        for (auto &peer : m_peers)
            EXPECT_TRUE(peer->quit(20000)) << peer->errors().toStdString();
        EXPECT_TRUE(m_servers.fileServer()->protocolErrors().isEmpty())
            << m_servers.fileServer()->protocolErrors().join('\n').toStdString();
    }

    TestPeer *signIn(const char *user, const char *password)
    {
        m_roots.push_back(std::make_unique<kxtest::TempDataRoot>());
        auto peer = std::make_unique<TestPeer>();
        TestPeer::Options o;
        o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
        o.imPort = m_servers.imServer()->port();
        o.httpsPort = m_servers.httpServer()->httpsPort();
        o.user = user;
        o.password = password;
        o.root = m_roots.back()->path();
        o.caFile = m_ca.caPath();
        EXPECT_TRUE(peer->start(o));
        const QJsonObject login = peer->waitForEvent(50, 20000);
        EXPECT_EQ(login.value("code").toInt(-1), 0) << peer->errors().toStdString();
        if (login.value("code").toInt(-1) != 0)
            return nullptr;
        peer->call(command("fileSettings", { { "tickMs", 20 }, { "passMs", 5 } }));
        m_peers.push_back(std::move(peer));
        return m_peers.back().get();
    }

    // The first end signal of the session.
    static QJsonObject waitEnd(TestPeer *peer, const QString &sessionId, int timeoutMs = 30000)
    {
        return peer->waitFor(
            [&](const QJsonObject &line) {
                const QString name = line.value("signal").toString();
                return line.value("sessionId").toString() == sessionId && name.startsWith("FileTask")
                    && name != QLatin1String("FileTaskInfoRsp");
            },
            timeoutMs);
    }

    static QList<QJsonObject> signalsOf(TestPeer *peer, const QString &sessionId)
    {
        QList<QJsonObject> out;
        for (const QJsonObject &line : peer->lines())
            if (line.value("sessionId").toString() == sessionId && line.contains("signal"))
                out.append(line);
        return out;
    }

    // The signals of a finished transfer: prepared once, progress only at 3, one end.
    static void expectOneEnd(TestPeer *peer, const QString &sessionId)
    {
        int prepared = 0;
        int ends = 0;
        for (const QJsonObject &line : signalsOf(peer, sessionId)) {
            const QString name = line.value("signal").toString();
            if (name == QLatin1String("FilePrepared"))
                ++prepared;
            else if (name == QLatin1String("FileTaskInfoRsp"))
                EXPECT_EQ(line.value("status").toInt(), 3);
            else
                ++ends;
        }
        EXPECT_EQ(prepared, 1);
        EXPECT_EQ(ends, 1);
        const QJsonObject left = peer->call(command("transfer", { { "sessionId", sessionId } }));
        EXPECT_EQ(left.value("tasks").toInt(-1), 0);
    }

    // Waits until the peer's task reaches the status; its description.
    static QJsonObject waitStatus(TestPeer *peer, const QString &sessionId, int status)
    {
        QJsonObject task;
        kxtest::waitUntil(
            [&] {
                task = peer->call(command("transfer", { { "sessionId", sessionId } }));
                return task.value("status").toInt() == status;
            },
            20000);
        return task;
    }

    TestCertificateAuthority m_ca;
    CLocalServerSet m_servers;
    kxtest::TempDataRoot m_files;
    std::vector<std::unique_ptr<kxtest::TempDataRoot>> m_roots;
    std::vector<std::unique_ptr<TestPeer>> m_peers;
};

} // namespace

TEST_F(PeerFileTest, OfflineFileGoesFromOneCoreToTheOther)
{
    TestPeer *alice = signIn("alice", "alice-pass");
    TestPeer *bob = signIn("bob", "bob-pass");
    ASSERT_TRUE(alice && bob);
    const struct
    {
        const char *name;
        int size;
    } cases[] = {
        { "empty", 0 },
        { "one block", 65536 },
        { "exactly 50 blocks", 50 * 65536 },
        { "an odd size", 2 * 65536 + 4099 },
    };
    uint32_t seed = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = m_files.filePath(QStringLiteral("src%1.bin").arg(seed));
        ASSERT_TRUE(kxtest::writeFile(source, filetest::patternBytes(c.size, seed++)));
        const QString up = alice->call(command("upload", { { "path", source }, { "to", "bob" } }))
                               .value("sessionId")
                               .toString();
        const QJsonObject upEnd = waitEnd(alice, up);
        ASSERT_EQ(upEnd.value("signal").toString(), QStringLiteral("FileTaskFinished"))
            << upEnd.value("errCode").toInt();
        expectOneEnd(alice, up);

        const QString target = m_files.filePath(QStringLiteral("got%1.bin").arg(seed));
        const QString down = bob->call(command("download",
                                           { { "path", target },
                                               { "taskId", upEnd.value("taskId") } }))
                                 .value("sessionId")
                                 .toString();
        const QJsonObject downEnd = waitEnd(bob, down);
        ASSERT_EQ(downEnd.value("signal").toString(), QStringLiteral("FileTaskFinished"));
        EXPECT_EQ(downEnd.value("size").toString(), QString::number(c.size));
        EXPECT_EQ(kxtest::readFile(target), kxtest::readFile(source));
        expectOneEnd(bob, down);
    }
}

TEST_F(PeerFileTest, OnlineSenderFinishesOnlyOnItsPeersNotice)
{
    TestPeer *alice = signIn("alice", "alice-pass");
    TestPeer *bob = signIn("bob", "bob-pass");
    TestPeer *erin = signIn("erin", "erin-pass");
    ASSERT_TRUE(alice && bob && erin);
    const QString source = m_files.filePath("online.bin");
    ASSERT_TRUE(kxtest::writeFile(source, filetest::patternBytes(3 * 65536 + 11, 21)));
    const QString up = alice->call(command("upload",
                                       { { "path", source }, { "to", "bob" }, { "online", true } }))
                           .value("sessionId")
                           .toString();
    const QString taskId = waitStatus(alice, up, 3).value("taskId").toString();
    ASSERT_FALSE(taskId.isEmpty());
    const QString target = m_files.filePath("online-got.bin");
    const QString down = bob->call(command("download",
                                       { { "path", target }, { "taskId", taskId },
                                           { "online", true } }))
                             .value("sessionId")
                             .toString();
    EXPECT_EQ(waitEnd(bob, down).value("signal").toString(), QStringLiteral("FileTaskFinished"));
    EXPECT_EQ(kxtest::readFile(target), kxtest::readFile(source));
    EXPECT_EQ(waitStatus(alice, up, 7).value("status").toInt(), 7);

    // Someone who is not the upload's peer cannot finish it.
    erin->call(command("onlineFileNotice",
        { { "to", "alice" }, { "taskIds", QJsonArray { taskId } }, { "kind", 0 } }));
    const QJsonObject notice = alice->waitForEvent(700, 10000);
    EXPECT_EQ(notice.value("subType").toInt(), 100);
    EXPECT_EQ(alice->call(command("transfer", { { "sessionId", up } })).value("status").toInt(), 7);

    bob->call(command("onlineFileNotice",
        { { "to", "alice" }, { "taskIds", QJsonArray { taskId } }, { "kind", 0 } }));
    EXPECT_EQ(waitEnd(alice, up).value("signal").toString(), QStringLiteral("FileTaskFinished"));
    expectOneEnd(alice, up);
    expectOneEnd(bob, down);
}

TEST_F(PeerFileTest, StoppedOnlineTransferEndsOnceOnEachSide)
{
    TestPeer *alice = signIn("alice", "alice-pass");
    TestPeer *bob = signIn("bob", "bob-pass");
    ASSERT_TRUE(alice && bob);
    alice->call(command("fileSettings", { { "passMs", 20 } }));
    const QString source = m_files.filePath("long.bin");
    ASSERT_TRUE(kxtest::writeFile(source, filetest::patternBytes(24 << 20, 22)));
    const QString up = alice->call(command("upload",
                                       { { "path", source }, { "to", "bob" }, { "online", true } }))
                           .value("sessionId")
                           .toString();
    const QString taskId = waitStatus(alice, up, 3).value("taskId").toString();
    const QString down = bob->call(command("download",
                                       { { "path", m_files.filePath("long-got.bin") },
                                           { "taskId", taskId }, { "online", true } }))
                             .value("sessionId")
                             .toString();
    bob->waitFor([&](const QJsonObject &l) {
        return l.value("sessionId").toString() == down
            && l.value("signal").toString() == QLatin1String("FileTaskInfoRsp");
    });
    EXPECT_TRUE(bob->call(command("stopTransfer", { { "sessionId", down } })).value("issued").toBool());
    EXPECT_EQ(waitEnd(bob, down).value("signal").toString(), QStringLiteral("FileTaskPause"));
    EXPECT_EQ(waitEnd(alice, up).value("signal").toString(), QStringLiteral("FileTaskError"));
    kxtest::spinFor(100);
    expectOneEnd(alice, up);
    expectOneEnd(bob, down);
}
