// Files through CIMFileSession into the test server's offline store and back, and across its
// online relay, with a small driver playing the transfer task's part.
#include "FileTestSupport.h"
#include "KxTestSupport.h"
#include "LocalFileServer.h"
#include "LocalFileWire.h"
#include "filetransfer/CIMFileSession.h"
#include "session/json/CJsonParam.h"
#include "session/net/CIMMsgSession.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace filetest;

namespace {

const QString kHost = QStringLiteral("127.0.0.1");

// Two windows and a short last block.
const int kFileSize = 50 * 65536 + 12345;

// Runs a test server inside the test process, with its store in a temporary folder. Each call of
// begin adds one session, one log and one driver at the same index of the three lists, so back()
// on each gives the parts of the newest transfer. They live until TearDown, which lets tests keep
// the plain pointers.
class EndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store.isValid());
        server = std::make_unique<CLocalFileServer>();
        server->setAppKey(QStringLiteral("velka-test"));
        ASSERT_TRUE(server->openStore(store.path()));
        // Port 0 lets the system pick a free port; begin reads the real one from the server.
        ASSERT_TRUE(server->listen(0));
    }

    void TearDown() override
    {
        // Drivers and logs were built on plain session pointers, so they go before the sessions.
        // The server goes last because its list of protocol errors is read once the clients are
        // gone; an entry there fails the test even if its own checks passed.
        drivers.clear();
        logs.clear();
        sessions.clear();
        EXPECT_TRUE(server->protocolErrors().isEmpty())
            << server->protocolErrors().join('\n').toStdString();
        server.reset();
    }

    // A connected session with a driver of the given kind.
    TransferDriver *begin(TransferDriver::Kind kind, const QString &user,
        const std::function<void(TransferDriver &)> &setUp, bool judged = true)
    {
        auto session = std::make_unique<CIMFileSession>(QStringLiteral("s%1").arg(sessions.size()));
        session->setAppKey(QStringLiteral("velka-test"));
        session->setJudgeTimeout(judged);
        session->setOnline(
            kind == TransferDriver::OnlineUpload || kind == TransferDriver::OnlineDownload);
        // The log and the driver exist, and setUp has filled in the driver, before connect is
        // called. An event that comes early is therefore still recorded.
        auto log = std::make_unique<SessionLog>(session.get());
        auto driver = std::make_unique<TransferDriver>(kind, session.get(), user);
        setUp(*driver);
        session->connect(kHost, server->port());
        SessionLog *l = log.get();
        // EXPECT is used because a fatal ASSERT returns without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(kxtest::waitUntil([&] { return l->count("connected") == 1; }));
        driver->start();
        TransferDriver *d = driver.get();
        // Moving the owning pointers into the lists does not move the objects, so d stays valid
        // for the caller.
        sessions.push_back(std::move(session));
        logs.push_back(std::move(log));
        drivers.push_back(std::move(driver));
        return d;
    }

    // Uploads as alice to bob and returns the task id from the server. With pauseAfter at 0 it
    // waits for the whole file; otherwise it waits for the answer to the pause, which leaves the
    // file partly stored. A timeout is only a non-fatal failure here, so callers check the id or
    // the stored file before going on.
    QString upload(const QByteArray &data, int pauseAfter = 0)
    {
        TransferDriver *up = begin(TransferDriver::OfflineUpload, "alice", [&](TransferDriver &d) {
            d.data = data;
            d.peer = "bob";
            d.pauseAfterBlocks = pauseAfter;
        });
        EXPECT_TRUE(kxtest::waitUntil(
            [&] {
                return pauseAfter ? up->stateAnswer.eState == CLIENT_FILE_STATE_PAUSE
                                  : up->isDone();
            },
            20000));
        return up->taskId;
    }

    // Members are destroyed in reverse order, so the folder outlives the server and the sessions
    // outlive their logs and drivers, even if TearDown did not clear them.
    kxtest::TempDataRoot store;
    std::unique_ptr<CLocalFileServer> server;
    std::vector<std::unique_ptr<CIMFileSession>> sessions;
    std::vector<std::unique_ptr<SessionLog>> logs;
    std::vector<std::unique_ptr<TransferDriver>> drivers;
};

} // namespace

TEST_F(EndToEndTest, offlineFileIsStoredAndReadBackByteForByte)
{
    const QByteArray data = patternBytes(kFileSize, 7);
    TransferDriver *up = nullptr;
    {
        // The debug lines have to be on for the capture to hold the socket writes.
        kxtest::CoreDebugLines debug;
        kxtest::MessageCapture capture;
        up = begin(TransferDriver::OfflineUpload, "alice", [&](TransferDriver &d) {
            d.data = data;
            d.peer = "bob";
        });
        ASSERT_TRUE(kxtest::waitUntil([&] { return up->isDone(); }, 20000));
        capture.stop();
        // The token went to the server, never into a line.
        EXPECT_TRUE(capture.text().contains("CIMFileSession m_pSocket->write"));
        // This check means something only because the one before it proves that the write lines
        // were captured; an empty capture would pass it as well.
        EXPECT_FALSE(capture.text().contains(up->token));
    }
    EXPECT_EQ(up->resultCode(), 0);
    // 3289145 bytes make 50 full blocks and one of 12345, one more than a window of 50, so the
    // transfer has to go on past its first window.
    EXPECT_EQ(up->answered(), 51);
    EXPECT_TRUE(up->finalState.bExpired);
    EXPECT_EQ(up->finalState.nExpiredDay, 7u);

    // On disk in the store's folder, not in memory.
    const CLocalStoredFile *stored = server->store().byTask(up->taskId);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->complete());
    EXPECT_EQ(kxtest::readFile(server->store().dataPath(stored)), data);

    TransferDriver *down = begin(
        TransferDriver::OfflineDownload, "bob", [&](TransferDriver &d) { d.taskId = up->taskId; });
    ASSERT_TRUE(kxtest::waitUntil([&] { return down->isDone(); }, 20000));
    EXPECT_EQ(down->received(), data);
    EXPECT_EQ(down->duplicates(), 0);
}

// The file is uploaded once and downloaded anew under each fault. The content must come out the
// same each time; only the number of duplicates may differ, and only where the server repeats a
// block.
TEST_F(EndToEndTest, downloadsSurviveTheServersWaysOfAnswering)
{
    const QByteArray data = patternBytes(3 * 65536 + 100, 11);
    const QString task = upload(data);
    ASSERT_FALSE(task.isEmpty());
    const struct
    {
        const char *name;
        std::function<void(CLocalFileFailures &)> set;
        int duplicates;
    } cases[] = {
        { "plain", [](CLocalFileFailures &) {}, 0 },
        { "blocks of a window out of order",
            [](CLocalFileFailures &f) { f.windowOutOfOrder = true; }, 0 },
        { "one block twice", [](CLocalFileFailures &f) { f.repeatBlock = true; }, 1 },
        { "packets in pieces of 1000 bytes", [](CLocalFileFailures &f) { f.splitChunk = 1000; },
            0 },
        { "CRC 00 00", [](CLocalFileFailures &f) { f.zeroCrc = true; }, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from default failures keeps the fault of one case from acting in the next.
        server->failures() = CLocalFileFailures();
        c.set(server->failures());
        TransferDriver *down = begin(
            TransferDriver::OfflineDownload, "bob", [&](TransferDriver &d) { d.taskId = task; });
        ASSERT_TRUE(kxtest::waitUntil([&] { return down->isDone(); }, 20000));
        EXPECT_EQ(down->received(), data);
        EXPECT_EQ(down->duplicates(), c.duplicates);
    }
}

TEST_F(EndToEndTest, downloadWithANewTaskIdAndRefusedDownloads)
{
    const QByteArray data = patternBytes(1000, 3);
    const QString task = upload(data);
    TransferDriver *renewed = begin(TransferDriver::OfflineDownload, "bob", [&](TransferDriver &d) {
        d.taskId = task;
        // This action asks the server for a fresh task id for the same stored bytes, so the id
        // differs while the content does not.
        d.fileAction = CLIENT_FILE_ACTION_NEW_TASK;
    });
    ASSERT_TRUE(kxtest::waitUntil([&] { return renewed->isDone(); }));
    EXPECT_FALSE(renewed->newTaskId.isEmpty());
    EXPECT_NE(renewed->newTaskId, task);
    EXPECT_EQ(renewed->received(), data);

    const struct
    {
        const char *name;
        QString user;
        QString task;
        int code;
    } refused[] = {
        { "no such task id", "bob", "no-such-task", CLocalFileServer::kNoSuchFile },
        { "neither sender nor recipient", "carol", task, CLocalFileServer::kNotAllowed },
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        TransferDriver *down = begin(
            TransferDriver::OfflineDownload, c.user, [&](TransferDriver &d) { d.taskId = c.task; });
        // Success is also code 0, so a download that was wrongly allowed would end here as a
        // timeout.
        ASSERT_TRUE(kxtest::waitUntil([&] { return down->resultCode() != 0; }));
        EXPECT_EQ(down->resultCode(), c.code);
    }
}

TEST_F(EndToEndTest, aPausedUploadGoesOnFromWhatIsStored)
{
    const QByteArray data = patternBytes(kFileSize, 5);
    const QString first = upload(data, 30);
    ASSERT_FALSE(first.isEmpty());
    // upload went through begin, so the last driver is the one that has just paused.
    EXPECT_EQ(drivers.back()->stateAnswer.nResultCode, 0);
    const CLocalStoredFile *stored = server->store().byTask(first);
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->complete());
    // The blocks answered before the pause are kept.
    const quint64 partial = stored->stored;
    EXPECT_EQ(partial, 30u * 65536);

    // The same file again: a new task id, and only the rest is pulled.
    const QString second = upload(data);
    EXPECT_NE(second, first);
    // Rounds the missing bytes up to whole blocks. 3289145 - 1966080 leaves 1323065 bytes, which
    // is 21 requests; with the 30 from before that makes the 51 of a full upload.
    EXPECT_EQ(drivers.back()->answered(), int((data.size() - partial + 65535) / 65536));
    // The entry was looked up by the first task id, yet its data file now holds the whole content:
    // the second upload continued that file and did not start another.
    EXPECT_EQ(kxtest::readFile(server->store().dataPath(stored)), data);

    // A complete one is done at once.
    const QString third = upload(data);
    EXPECT_NE(third, second);
    EXPECT_EQ(drivers.back()->answered(), 0);

    // Downloading by the second id shows that it reaches the complete file, including the blocks
    // sent under the first.
    TransferDriver *down = begin(
        TransferDriver::OfflineDownload, "bob", [&](TransferDriver &d) { d.taskId = second; });
    ASSERT_TRUE(kxtest::waitUntil([&] { return down->isDone(); }, 20000));
    EXPECT_EQ(down->received(), data);
}

TEST_F(EndToEndTest, onlineFileIsRelayedBetweenTwoSessions)
{
    const QByteArray data = patternBytes(2 * 65536 + 777, 9);
    TransferDriver *up = begin(
        TransferDriver::OnlineUpload, "alice",
        [&](TransferDriver &d) {
            d.data = data;
            d.peer = "bob";
        },
        false);
    // The receiver joins by task id, so it cannot begin until the server has given the sender one.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !up->taskId.isEmpty(); }));
    TransferDriver *down = begin(
        TransferDriver::OnlineDownload, "bob", [&](TransferDriver &d) { d.taskId = up->taskId; });
    ASSERT_TRUE(kxtest::waitUntil([&] { return down->isDone() && up->isDone(); }, 20000));
    EXPECT_EQ(down->received(), data);
    // Every block acknowledged; the uploader's state 4 answered.
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return up->stateAnswer.eState == CLIENT_FILE_STATE_DONE; }));
    EXPECT_EQ(up->stateAnswer.nResultCode, 0);
    // Nothing of an online file goes into the store.
    EXPECT_TRUE(server->store().files().isEmpty());
}

// Whichever side stops, the other must see its connection close exactly once. The last two cases
// check that this still holds when the stopping side loses its own connection while being
// answered.
TEST_F(EndToEndTest, stoppingAnOnlineTransferClosesThePeer)
{
    const struct
    {
        const char *name;
        bool stopUploader;
        // The server's answer to the stop ends the stopping side's connection as it is sent.
        bool answerEndsConnection;
    } cases[] = {
        { "the sender stops", true, false },
        { "the receiver stops", false, false },
        { "the sender stops and the answer ends its connection", true, true },
        { "the receiver stops and the answer ends its connection", false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The third case leaves a byte limit set on the server; without this reset it would cut
        // the connections of the fourth.
        server->failures() = CLocalFileFailures();
        TransferDriver *up = begin(
            TransferDriver::OnlineUpload, "alice",
            [&](TransferDriver &d) {
                // 100 blocks, or 6553600 bytes, are meant to keep the transfer running while the
                // stop is sent.
                d.data = patternBytes(100 * 65536, 1);
                d.peer = "bob";
            },
            false);
        ASSERT_TRUE(kxtest::waitUntil([&] { return !up->taskId.isEmpty(); }));
        // Has to be read before the second begin, since after that the last connection is the
        // receiver's.
        CLocalFileConnection *upConnection = server->lastConnection();
        CIMFileSession *upSession = sessions.back().get();
        SessionLog *upLog = logs.back().get();
        TransferDriver *down = begin(TransferDriver::OnlineDownload, "bob",
            [&](TransferDriver &d) { d.taskId = up->taskId; });
        CIMFileSession *downSession = sessions.back().get();
        SessionLog *downLog = logs.back().get();
        // An answered block shows that data is flowing, so the stop hits a running transfer and
        // not one still being set up.
        ASSERT_TRUE(kxtest::waitUntil([&] { return up->answered() > 0; }));
        CLocalFileConnection *downConnection = server->lastConnection();
        ASSERT_NE(upConnection, downConnection);

        CIMFileSession *stopper = c.stopUploader ? upSession : downSession;
        SessionLog *stopperLog = c.stopUploader ? upLog : downLog;
        SessionLog *peerLog = c.stopUploader ? downLog : upLog;
        TransferDriver *stopping = c.stopUploader ? up : down;
        CLocalFileConnection *stopperConnection = c.stopUploader ? upConnection : downConnection;
        if (c.answerEndsConnection) {
            // Armed as the stop arrives: its answer is the next write and crosses the limit.
            QObject::connect(stopperConnection, &CLocalFileConnection::messageReceived,
                stopperConnection, [this, stopperConnection](const CLocalFileMessage &m) {
                    // The limit is one byte above what this connection has written so far: at 5000
                    // bytes it would be 5001. Setting it earlier would let an ordinary block cross
                    // it before the stop came.
                    if (m.command == LocalFile::FileState)
                        server->failures().dropAfterBytes = stopperConnection->bytesWritten() + 1;
                });
        }
        stopper->SendFileState(CFileStateParam(CLIENT_FILE_STATE_STOP, "x", up->taskId));
        // When the answer is cut off there may be no state answer to wait for, so the disconnect
        // is awaited instead.
        if (c.answerEndsConnection) {
            EXPECT_TRUE(kxtest::waitUntil([&] { return stopperLog->count("disconnected") == 1; }));
        } else {
            ASSERT_TRUE(kxtest::waitUntil(
                [&] { return stopping->stateAnswer.eState == CLIENT_FILE_STATE_STOP; }));
            EXPECT_EQ(stopping->stateAnswer.nResultCode, 0);
        }
        EXPECT_TRUE(kxtest::waitUntil([&] { return peerLog->count("disconnected") == 1; }));
    }
}

TEST_F(EndToEndTest, resultCodesAndRefusedStops)
{
    const QByteArray data = patternBytes(70000, 2);
    server->failures().resultCode2 = 33;
    TransferDriver *up = begin(TransferDriver::OfflineUpload, "alice", [&](TransferDriver &d) {
        d.data = data;
        d.peer = "bob";
    });
    ASSERT_TRUE(kxtest::waitUntil([&] { return up->resultCode() == 33; }));
    // A refused upload gets no task id, so callers can take an empty id as failure.
    EXPECT_TRUE(up->taskId.isEmpty());

    server->failures() = CLocalFileFailures();
    const QString task = upload(data);
    const struct
    {
        const char *name;
        std::function<void(CLocalFileFailures &)> set;
        int code;
    } downloads[] = {
        { "receive answer 4 fails", [](CLocalFileFailures &f) { f.resultCode4 = 44; }, 44 },
        { "block answer 6 fails", [](CLocalFileFailures &f) { f.resultCode6 = 66; }, 66 },
    };
    for (const auto &c : downloads) {
        SCOPED_TRACE(c.name);
        server->failures() = CLocalFileFailures();
        c.set(server->failures());
        TransferDriver *down = begin(
            TransferDriver::OfflineDownload, "bob", [&](TransferDriver &d) { d.taskId = task; });
        ASSERT_TRUE(kxtest::waitUntil([&] { return down->resultCode() == c.code; }));
    }

    // A stop answered with a failure code, and a stop that gets no answer at all.
    server->failures() = CLocalFileFailures();
    server->failures().resultCode8 = 88;
    // 70000 bytes are two blocks, 65536 and 4464, so a pause after the first falls inside the
    // file. The bytes are new because a file already complete in the store can finish without a
    // block being asked for, and then the pause would not come.
    const QByteArray other = patternBytes(70000, 4);
    TransferDriver *refused = begin(TransferDriver::OfflineUpload, "alice", [&](TransferDriver &d) {
        d.data = other;
        d.peer = "carol";
        d.pauseAfterBlocks = 1;
    });
    ASSERT_TRUE(kxtest::waitUntil([&] { return refused->stateAnswer.nResultCode == 88; }));

    server->failures() = CLocalFileFailures();
    server->failures().refuseStop = true;
    TransferDriver *ignored = begin(TransferDriver::OfflineUpload, "alice", [&](TransferDriver &d) {
        d.data = patternBytes(70000, 6);
        d.peer = "dave";
        d.pauseAfterBlocks = 1;
    });
    // Taken right after begin, while the last log is still the one of this upload.
    SessionLog *ignoredLog = logs.back().get();
    // The server goes on asking for the second block; no answer to the stop comes.
    ASSERT_TRUE(kxtest::waitUntil([&] { return ignoredLog->dataReqs.size() == 2; }));
    // Absence can only be checked by giving a late answer time to arrive; 100 ms of event handling
    // does that.
    kxtest::spinFor(100);
    EXPECT_EQ(ignoredLog->stateRsps.size(), 0);
    EXPECT_TRUE(ignored->isPaused());
}

// Each fault must reach the session as one named event, and the upload must not count as done. The
// session, log and driver are local to the loop, so each case starts with a new connection.
TEST_F(EndToEndTest, theServersFaultsReachTheSession)
{
    const struct
    {
        const char *name;
        std::function<void(CLocalFileFailures &)> set;
        const char *event;
    } cases[] = {
        { "refused connection", [](CLocalFileFailures &f) { f.refuse = true; }, "disconnected" },
        { "an oversized header instead of the answer",
            [](CLocalFileFailures &f) { f.oversizedHeader = 0x40000000; }, "error:-1" },
        { "cut after 20 bytes", [](CLocalFileFailures &f) { f.dropAfterBytes = 20; },
            "disconnected" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server->failures() = CLocalFileFailures();
        c.set(server->failures());
        auto session = std::make_unique<CIMFileSession>(QStringLiteral("faults"));
        SessionLog log(session.get());
        TransferDriver driver(TransferDriver::OfflineUpload, session.get(), "alice");
        driver.data = patternBytes(200000, 8);
        driver.peer = "bob";
        session->setAppKey(QStringLiteral("velka-test"));
        session->connect(kHost, server->port());
        // Awaited even for the refused connection: the socket comes up first and the refusal shows
        // as a disconnect afterwards.
        ASSERT_TRUE(kxtest::waitUntil([&] { return log.count("connected") == 1; }));
        driver.start();
        ASSERT_TRUE(kxtest::waitUntil([&] { return log.count(c.event) == 1; }))
            << log.events.join(' ').toStdString();
        EXPECT_FALSE(driver.isDone());
        // The session is destroyed at the end of this pass, so it is first given time to finish
        // its own shutdown.
        ASSERT_TRUE(kxtest::waitUntil([&] { return session->isFinished(); }));
    }
}

// Runs the server as a separate program and follows a client's path: read the ports it prints, log
// in, find the file server named in the reply, upload, then look into the store folder.
TEST(LocalServerProgram, fileServerPortStoreAndLoginReply)
{
    kxtest::TempDataRoot store;
    QProcess program;
    program.start(QStringLiteral(KX_LOCALSERVER_PROGRAM),
        { QStringLiteral("--fixture"), QStringLiteral(KX_LOCALSERVER_FIXTURE),
            QStringLiteral("--file-store"), store.path() });
    ASSERT_TRUE(program.waitForStarted(5000));
    QByteArray out;
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            // Output may arrive in pieces. Waiting for the closing newline keeps a port from being
            // read half, such as 54 from 54321.
            out += program.readAllStandardOutput();
            return out.contains("file_port=") && out.endsWith('\n');
        },
        10000));
    quint16 imPort = 0;
    quint16 filePort = 0;
    for (const QByteArray &line : out.split('\n')) {
        // The offsets 8 and 10 are the lengths of the two prefixes. Text that is not a number
        // turns into 0, which the checks below reject.
        if (line.startsWith("im_port="))
            imPort = quint16(line.mid(8).toUInt());
        if (line.startsWith("file_port="))
            filePort = quint16(line.mid(10).toUInt());
    }
    ASSERT_GT(imPort, 0);
    ASSERT_GT(filePort, 0);

    // The login reply names the live file server.
    CIMMsgSession im;
    // As the receiver it makes both lambdas run in the test's thread, so the plain variables need
    // no lock. It is destroyed before im, which disconnects them before im's destructor runs.
    QObject context;
    std::string reply;
    bool imConnected = false;
    QObject::connect(&im, &CIMMsgSession::connected, &context, [&] { imConnected = true; });
    QObject::connect(
        &im, &CIMMsgSession::CmdJsonDataReaded, &context, [&](const std::string &t) { reply = t; });
    im.connectServer(kHost, imPort);
    ASSERT_TRUE(kxtest::waitUntil([&] { return imConnected; }, 10000));
    im.addCmd(R"({"cid":"login","data":{"login":{"account":"alice","appKey":"velka-test",)"
              R"("token":"alice-pass"}},"sid":"auth","sq":1})",
        1, 1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !reply.empty(); }, 10000));
    Json::Value v;
    ASSERT_TRUE(CJsonParam::parseJson(reply, v));
    // The port in the reply must equal the printed one; a fixed value from the fixture would not
    // match.
    EXPECT_EQ(v["data"]["servers"]["file_server"]["port"].asInt(), int(filePort));
    EXPECT_EQ(v["data"]["servers"]["file_server"]["ip"].asString(), "127.0.0.1");

    // A file sent there lands in the folder given.
    CIMFileSession session(QStringLiteral("program"));
    session.setAppKey(QStringLiteral("velka-test"));
    session.setJudgeTimeout(true);
    SessionLog log(&session);
    TransferDriver up(TransferDriver::OfflineUpload, &session, "alice");
    up.data = patternBytes(70000, 12);
    up.peer = "bob";
    session.connect(kHost, filePort);
    ASSERT_TRUE(kxtest::waitUntil([&] { return log.count("connected") == 1; }));
    up.start();
    ASSERT_TRUE(kxtest::waitUntil([&] { return up.isDone(); }, 10000));
    const QStringList files
        = QDir(store.path()).entryList({ QStringLiteral("*.bin") }, QDir::Files);
    // One upload must leave exactly one data file, which is then compared byte for byte.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(kxtest::readFile(QDir(store.path()).filePath(files.first())), up.data);
    EXPECT_TRUE(QFile::exists(QDir(store.path()).filePath(QStringLiteral("index.json"))));

    program.kill();
    // Waits for the process to end before the store folder is removed. If an ASSERT returns early,
    // the QProcess destructor kills the program and waits instead.
    program.waitForFinished(5000);
}
