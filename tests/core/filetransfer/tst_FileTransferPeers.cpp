// Files between signed-in cores, each in a kx-testpeer of its own, through the local server in
// this process: offline through its store, online through its relay with the peer's notice.
#include "FileTestSupport.h"
#include "LocalFileServer.h"
#include "PeerFileSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>


using kxtest::TestPeer;

namespace {

using filetest::peerCommand;

// Starts the servers and signed-in peers for each test and talks to the peers by commands and the
// lines they print. Files are passed by path, so both peers and the test read and write the same
// temporary folder.
class PeerFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_peers.start(QString(), &error)) << error.toStdString();
    }

    void TearDown() override
    {
        // The peers quit first, so that the server's list of protocol errors is read after their
        // last traffic.
        for (auto &peer : m_peers.peers())
            EXPECT_TRUE(peer->quit(20000)) << peer->errors().toStdString();
        CLocalFileServer *files = m_peers.servers().fileServer();
        EXPECT_TRUE(files->protocolErrors().isEmpty())
            << files->protocolErrors().join('\n').toStdString();
    }

    TestPeer *signIn(const char *user, const char *password)
    {
        return m_peers.signIn(user, password, 20, 5);
    }

    // A bound only a failure reaches: under the thread sanitizer both cores are slow.
    static QJsonObject waitEnd(TestPeer *peer, const QString &sessionId, int timeoutMs = 90000)
    {
        return filetest::waitPeerEnd(peer, sessionId, timeoutMs);
    }

    // Asks for the signal key as well as the session id, so other printed lines that mention the
    // session are not counted as signals.
    static QList<QJsonObject> signalsOf(TestPeer *peer, const QString &sessionId)
    {
        QList<QJsonObject> out;
        for (const QJsonObject &line : peer->lines())
            if (line.value("sessionId").toString() == sessionId && line.contains("signal"))
                out.append(line);
        return out;
    }

    // Before a check that the peer's manager reported nothing more: a few more of its ticks.
    // Its answer comes after every line the ticks printed.
    static bool settle(TestPeer *peer)
    {
        // Reads the peer's tick counter; the empty session id is enough, since no particular task
        // is wanted.
        const auto ticks = [peer] {
            return peer->call(peerCommand("transfer", { { "sessionId", "" } }))
                .value("ticks")
                .toInt();
        };
        // If the counter stands at 41, this waits for 44. Because the last answer follows the
        // lines printed by those ticks, signalsOf() sees a late signal once this returns.
        const int until = ticks() + 3;
        return kxtest::waitUntil([&] { return ticks() >= until; });
    }

    // The signals of a finished transfer: prepared once, progress only at 3, one end.
    static void expectOneEnd(TestPeer *peer, const QString &sessionId)
    {
        int prepared = 0;
        int ends = 0;
        // Any name besides the two known ones counts as an end, so a second or unexpected signal
        // breaks the count instead of going unnoticed.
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
        const QJsonObject left = peer->call(peerCommand("transfer", { { "sessionId", sessionId } }));
        // The default of -1 makes an answer without this field fail, where a plain toInt() would
        // read it as the 0 that is wanted.
        EXPECT_EQ(left.value("tasks").toInt(-1), 0);
    }

    // Waits until the peer's task reaches the status; its description.
    static QJsonObject waitStatus(TestPeer *peer, const QString &sessionId, int status)
    {
        // Polls for up to 20 seconds and ignores whether the wait succeeded. After a timeout the
        // last description is returned as it is, so callers have to check the field they rely on.
        QJsonObject task;
        kxtest::waitUntil(
            [&] {
                task = peer->call(peerCommand("transfer", { { "sessionId", sessionId } }));
                return task.value("status").toInt() == status;
            },
            20000);
        return task;
    }

    filetest::PeerServers m_peers;
    kxtest::TempDataRoot m_files;
};

} // namespace

// Both peers stay signed in for all sizes, so each transfer also shows that the one before left
// the managers fit for another.
TEST_F(PeerFileTest, OfflineFileGoesFromOneCoreToTheOther)
{
    TestPeer *alice = signIn("alice", "alice-pass");
    TestPeer *bob = signIn("bob", "bob-pass");
    ASSERT_TRUE(alice && bob);
    uint32_t seed = 1;
    for (const filetest::SizeCase &c : filetest::kRoundTripSizes) {
        SCOPED_TRACE(c.name);
        const QString source = m_files.filePath(QStringLiteral("src%1.bin").arg(seed));
        // The seed moves on here, so the content of src1.bin is received as got2.bin.
        ASSERT_TRUE(kxtest::writeFile(source, filetest::patternBytes(c.size, seed++)));
        const QString up
            = filetest::startTransfer(alice, "upload", { { "path", source }, { "to", "bob" } });
        const QJsonObject upEnd = waitEnd(alice, up);
        ASSERT_EQ(upEnd.value("signal").toString(), QStringLiteral("FileTaskFinished"))
            << upEnd.value("errCode").toInt();
        expectOneEnd(alice, up);

        const QString target = m_files.filePath(QStringLiteral("got%1.bin").arg(seed));
        const QString down = filetest::startTransfer(
            bob, "download", { { "path", target }, { "taskId", upEnd.value("taskId") } });
        const QJsonObject downEnd = waitEnd(bob, down);
        ASSERT_EQ(downEnd.value("signal").toString(), QStringLiteral("FileTaskFinished"));
        // The size travels as text, so it is compared as text; a JSON number would be held as a
        // double.
        EXPECT_EQ(downEnd.value("size").toString(), QString::number(c.size));
        EXPECT_EQ(kxtest::readFile(target), kxtest::readFile(source));
        expectOneEnd(bob, down);
    }
}

// The sender stays at status 7 after the receiver has the whole file. Two notices with the same
// content then come from different users, and only the one from the upload's own peer may end it.
TEST_F(PeerFileTest, OnlineSenderFinishesOnlyOnItsPeersNotice)
{
    TestPeer *alice = signIn("alice", "alice-pass");
    TestPeer *bob = signIn("bob", "bob-pass");
    TestPeer *erin = signIn("erin", "erin-pass");
    ASSERT_TRUE(alice && bob && erin);
    const QString source = m_files.filePath("online.bin");
    ASSERT_TRUE(kxtest::writeFile(source, filetest::patternBytes(3 * 65536 + 11, 21)));
    const QString up = filetest::startTransfer(
        alice, "upload", { { "path", source }, { "to", "bob" }, { "online", true } });
    // The receiver needs the id the upload has at status 3; an empty one means the wait timed out
    // or no id was given.
    const QString taskId = waitStatus(alice, up, 3).value("taskId").toString();
    ASSERT_FALSE(taskId.isEmpty());
    const QString target = m_files.filePath("online-got.bin");
    const QString down = filetest::startTransfer(
        bob, "download", { { "path", target }, { "taskId", taskId }, { "online", true } });
    EXPECT_EQ(waitEnd(bob, down).value("signal").toString(), QStringLiteral("FileTaskFinished"));
    EXPECT_EQ(kxtest::readFile(target), kxtest::readFile(source));
    EXPECT_EQ(waitStatus(alice, up, 7).value("status").toInt(), 7);

    // Someone who is not the upload's peer cannot finish it.
    erin->call(peerCommand("onlineFileNotice",
        { { "to", "alice" }, { "taskIds", QJsonArray { taskId } }, { "kind", 0 } }));
    // Waits until Alice has reported the notice. Without this, the status below could still be 7
    // merely because the notice had not arrived yet.
    const QJsonObject notice = alice->waitForEvent(700, 10000);
    EXPECT_EQ(notice.value("subType").toInt(), 100);
    EXPECT_EQ(alice->call(peerCommand("transfer", { { "sessionId", up } })).value("status").toInt(), 7);

    bob->call(peerCommand("onlineFileNotice",
        { { "to", "alice" }, { "taskIds", QJsonArray { taskId } }, { "kind", 0 } }));
    // The arguments match those of the refused notice, so the sender's identity alone makes the
    // difference.
    EXPECT_EQ(waitEnd(alice, up).value("signal").toString(), QStringLiteral("FileTaskFinished"));
    expectOneEnd(alice, up);
    expectOneEnd(bob, down);
}

TEST_F(PeerFileTest, StoppedOnlineTransferEndsOnceOnEachSide)
{
    TestPeer *alice = signIn("alice", "alice-pass");
    TestPeer *bob = signIn("bob", "bob-pass");
    ASSERT_TRUE(alice && bob);
    // Slows the sender's passes, so that the 24 MiB, or 384 blocks of 65536 bytes, are still under
    // way when the receiver stops.
    alice->call(peerCommand("fileSettings", { { "passMs", 20 } }));
    const QString source = m_files.filePath("long.bin");
    ASSERT_TRUE(kxtest::writeFile(source, filetest::patternBytes(24 << 20, 22)));
    const QString up = filetest::startTransfer(
        alice, "upload", { { "path", source }, { "to", "bob" }, { "online", true } });
    const QString taskId = waitStatus(alice, up, 3).value("taskId").toString();
    const QString down = filetest::startTransfer(bob, "download",
        { { "path", m_files.filePath("long-got.bin") }, { "taskId", taskId }, { "online", true } });
    // A progress signal on the receiving side shows that data is flowing, so the stop interrupts a
    // real transfer.
    bob->waitFor([&](const QJsonObject &l) {
        return l.value("sessionId").toString() == down
            && l.value("signal").toString() == QLatin1String("FileTaskInfoRsp");
    });
    // The answer says only that the stop was issued; the pause itself is confirmed by the end
    // signal that follows.
    EXPECT_TRUE(bob->call(peerCommand("stopTransfer", { { "sessionId", down } })).value("issued").toBool());
    EXPECT_EQ(waitEnd(bob, down).value("signal").toString(), QStringLiteral("FileTaskPause"));
    EXPECT_EQ(waitEnd(alice, up).value("signal").toString(), QStringLiteral("FileTaskError"));
    // A second end would come late, if at all, so both peers run a few more ticks before their
    // signals are counted.
    ASSERT_TRUE(settle(alice) && settle(bob));
    expectOneEnd(alice, up);
    expectOneEnd(bob, down);
}
