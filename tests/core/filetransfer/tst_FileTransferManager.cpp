// Transfers through the manager and its tasks against the test server's file listener in this
// process: whole files both ways, stops, failing servers, windows out of order, starts dropped.
#include "FileTestSupport.h"
#include "ManagerTestSupport.h"
#include "filetransfer/CIMFileSession.h"
#include "filetransfer/CIMFileTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

using namespace filetest;

namespace {

// The recorder's name for a successful end. A task that was paused, failed or cut off ends under
// another name, so a comparison with this one fails for all of those.
const QString kDone = QStringLiteral("FileTaskFinished");

// Lists bare file names without their folder. Hidden files are included on purpose: a leftover
// temporary file with a leading dot would otherwise escape the checks that compare this list with
// the expected names.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Block answers (command 6) the server received on a connection.
int blockAnswers(CLocalFileConnection *c)
{
    // Without a connection the answer is -1 rather than 0, so a missing connection can't pass for
    // one that simply received no blocks.
    return c ? c->countMessages(6) : -1;
}

} // namespace

// Uploads each size to the server's store, then downloads it by the task id the finished upload
// reports, and compares the two files byte for byte. A row needs nothing from the row before it,
// because the seed gives it its own content, file name and output folder.
TEST_F(ManagerTest, OfflineRoundTripKeepsEveryByte)
{
    int seed = 1;
    for (const SizeCase &c : kRoundTripSizes) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("f%1.bin").arg(seed);
        // The seed moves on here, after the name was made from it. The first row therefore writes
        // f1.bin with pattern 1 and later downloads it into out2.
        const QString source = writePattern(dir, name, c.size, uint32_t(seed++));
        const QString up = uploadOffline(source);
        const ManagerSignal upEnd = waitEnd(up);
        ASSERT_EQ(upEnd.name, kDone) << upEnd.task.getErrCode();
        EXPECT_EQ(upEnd.task.getFileSize(), uint64_t(c.size));
        EXPECT_TRUE(upEnd.task.getUpload());
        EXPECT_TRUE(upEnd.task.hasExpireDay());
        EXPECT_EQ(upEnd.task.getExpireDay(), 7u);
        EXPECT_EQ(recorder->count(up, "FilePrepared"), 1);
        const QString taskId = upEnd.task.getTaskId();
        // The download below finds the stored file by this id alone, so going on without one would
        // make no sense.
        ASSERT_FALSE(taskId.isEmpty());

        const QString outDir = dir.filePath(QStringLiteral("out%1").arg(seed));
        QDir().mkpath(outDir);
        const QString target = outDir + QLatin1Char('/') + name;
        const QString down = downloadOffline(target, taskId);
        const ManagerSignal downEnd = waitEnd(down);
        ASSERT_EQ(downEnd.name, kDone) << downEnd.task.getErrCode();
        EXPECT_EQ(downEnd.task.getFilePath(), target);
        EXPECT_EQ(kxtest::readFile(target), kxtest::readFile(source));
        EXPECT_EQ(QFileInfo(target).size(), c.size);
        // The folder was new, so the list must hold exactly the one received name; anything extra
        // is a leftover of the download.
        EXPECT_EQ(filesIn(outDir), QStringList { name }) << "no temporary file is left";

        // Both directions keep the same rules: one end per session, and progress reported only
        // while the status is 3. Other statuses may be passed through, but a progress signal
        // carrying one of them fails here.
        for (const QString &id : { up, down }) {
            EXPECT_EQ(recorder->ends(id).size(), 1);
            for (const ManagerSignal &s : recorder->signalsOf(id)) {
                if (s.name == QLatin1String("FileTaskInfoRsp")) {
                    EXPECT_EQ(int(s.task.getStatus()), 3);
                }
            }
        }
        settle();
        EXPECT_EQ(manager->taskCount(), 0);
        EXPECT_FALSE(CIMFileTransferManager::unfinishedTransfers());
    }
}

// A receiver on a thread of its own hears a task's progress and end through queued
// connections to the value signals, with what the reference signals carry.
TEST_F(ManagerTest, ATransferEndIsHeardThroughAQueuedConnection)
{
    // Keeps values, not references, because the entries are read long after the signals were
    // delivered. The thread is noted at delivery, which is the only moment it can be observed.
    struct Heard
    {
        QString name;
        QString sessionId;
        CIMFileTaskParam task;
        QThread *thread;
    };
    QThread worker;
    worker.start();
    QObject receiver;
    receiver.moveToThread(&worker);
    QMutex mutex;
    QList<Heard> heard;
    // Builds a slot that files what it hears under the given name. The inner lambda copies name,
    // since that parameter is gone once the outer call returns; the mutex and the list outlive the
    // slots and are captured by reference.
    const auto on = [&](const char *name) {
        return [&, name](const QString &sessionId, const CIMFileTaskParam &task) {
            QMutexLocker lock(&mutex);
            heard.append({ QString::fromLatin1(name), sessionId, task, QThread::currentThread() });
        };
    };
    // With receiver as context and a queued connection, the functor runs in the worker's event
    // loop. Qt copies the arguments into the event, so this works only while the parameter types
    // are known to its meta-type system.
    QObject::connect(manager, &CIMFileTransferManager::taskFinished, &receiver, on("finished"),
        Qt::QueuedConnection);
    QObject::connect(manager, &CIMFileTransferManager::taskProgress, &receiver, on("progress"),
        Qt::QueuedConnection);
    // Queued events from one thread to one receiver arrive in the order they were sent. Once the
    // newest entry is the end, the progress entries sent before it are therefore in the list too.
    const auto ended = [&] {
        QMutexLocker lock(&mutex);
        return !heard.isEmpty() && heard.last().name == QLatin1String("finished");
    };

    // This is 327691 bytes: five full blocks of 65536 and a tail of 11.
    const QString source = writePattern(dir, "queued.bin", 5 * 65536 + 11, 9);
    const QString up = uploadOffline(source);
    // This end comes from the recorder and may be seen before the worker has handled its own copy,
    // hence the separate wait for ended below.
    const ManagerSignal direct = waitEnd(up);
    ASSERT_EQ(direct.name, kDone);
    ASSERT_TRUE(kxtest::waitUntil(ended));
    // After wait() returns the worker runs no more slots, so the list can be read below without
    // taking the mutex.
    worker.quit();
    worker.wait();
    const Heard end = heard.last();
    EXPECT_EQ(end.sessionId, up);
    EXPECT_EQ(end.thread, &worker);
    EXPECT_EQ(end.task.getTaskId(), direct.task.getTaskId());
    EXPECT_EQ(end.task.getFileSize(), uint64_t(5 * 65536 + 11));
    EXPECT_EQ(int(end.task.getStatus()), int(direct.task.getStatus()));
    // The comparison adds 0 or 1 for each entry. The total must match the recorder's count, which
    // shows that the queued path neither lost nor doubled a progress signal.
    int progress = 0;
    for (const Heard &h : heard)
        progress += h.name == QLatin1String("progress");
    EXPECT_EQ(progress, recorder->count(up, "FileTaskInfoRsp"));
}

// An online upload is not over when its last byte is gone. It rests at status 7 after the receiver
// has everything, and ends only when setTaskFinishById is called with its task id.
TEST_F(ManagerTest, OnlineSenderWaitsAtSevenUntilThePeerSaysFinished)
{
    const QString source = writePattern(dir, "online.bin", 3 * 65536 + 777, 3);
    // The last argument makes the task connect at once. With false it would only be registered, as
    // the test on missing arguments shows.
    const QString up = manager->uploadOnlineFile(
        source, "alice", "bob", "token", "param", QString(), true);
    // The receiver has to name the sender's task id, so the id is read only after the upload has
    // reached status 3.
    ASSERT_TRUE(waitStatus(up, 3));
    const QString taskId = manager->taskOf(up)->getTaskId();
    const QString target = dir.filePath("received.bin");
    const QString down = manager->downloadOnlineFile(
        target, taskId, "bob", "token", QString(), QString(), true);
    const ManagerSignal downEnd = waitEnd(down);
    ASSERT_EQ(downEnd.name, kDone);
    EXPECT_EQ(kxtest::readFile(target), kxtest::readFile(source));
    ASSERT_TRUE(waitStatus(up, 7));
    // Gives a wrong early end time to show up; checking straight after the status change would
    // prove little.
    kxtest::spinFor(50);
    EXPECT_TRUE(recorder->ends(up).isEmpty()) << "7 is no end";
    EXPECT_TRUE(CIMFileTransferManager::unfinishedTransfers());
    // This lookup goes by task id, while taskOf() above goes by session id. Both must lead to the
    // same waiting upload.
    EXPECT_EQ(manager->getFileTaskById(taskId).getStatus(), SESSION_STATUS_ONLINE_ACKED);
    EXPECT_TRUE(manager->setTaskFinishById(taskId));
    EXPECT_EQ(waitEnd(up).name, kDone);
    EXPECT_EQ(recorder->ends(up).size(), 1);
    // The first call used up the waiting task, so a repeated notice for the same id finds nothing
    // to finish and the end count stays at one.
    EXPECT_FALSE(manager->setTaskFinishById(taskId));
}

// Stops an upload part-way, uploads the same file again and counts blocks on each connection, to
// show that the second session continues the first. The download at the end proves that the two
// parts join into the original file.
TEST_F(ManagerTest, StoppedUploadEndsPausedAndResumesWithTheRestOnly)
{
    manager->setSessionTickInterval(20); // slow enough to stop part-way
    const int size = 16 * 1024 * 1024 + 999;
    const QString source = writePattern(dir, "big.bin", size, 5);
    const QString first = uploadOffline(source);
    ASSERT_TRUE(waitStatus(first, 4));
    EXPECT_TRUE(manager->stopSession(first));
    const ManagerSignal paused = waitEnd(first);
    ASSERT_EQ(paused.name, QStringLiteral("FileTaskPause"));
    settle();
    EXPECT_EQ(recorder->ends(first).size(), 1);
    // Rounds up to whole blocks: the file has 16778215 bytes, which is 256 full blocks and a tail
    // of 999, so the result is 257.
    const int totalBlocks = (size + 65535) / 65536;
    // Blocks on their way when the pause was answered are stored too: count them once the
    // paused session has closed its connection.
    CLocalFileConnection *firstConnection = server->lastConnection();
    // The pointer has to be taken before the second upload starts, because from then on
    // lastConnection() returns that upload's connection.
    ASSERT_TRUE(firstConnection);
    EXPECT_TRUE(kxtest::waitUntil([&] { return !firstConnection->isOpen(); }));
    const int sentFirst = blockAnswers(firstConnection);
    // The stop must fall strictly inside the transfer. With 0 or all 257 blocks sent, the second
    // upload would say nothing about resuming.
    ASSERT_GT(sentFirst, 0);
    ASSERT_LT(sentFirst, totalBlocks);

    // The slow pace was needed only to catch the first upload in the middle.
    manager->setSessionTickInterval(2);
    const QString second = uploadOffline(source);
    const ManagerSignal done = waitEnd(second);
    ASSERT_EQ(done.name, kDone);
    const int sentSecond = blockAnswers(server->lastConnection());
    // If the first session sent 40 blocks, 217 remain, and the second may send those plus at most
    // one window more. Starting again from the beginning would take 257 and break the bound unless
    // nearly nothing had been sent before.
    EXPECT_LE(sentSecond, totalBlocks - sentFirst + CLocalFileServer::kWindow)
        << "only the rest is pulled";
    // The lower bound guards the other side: together the two sessions must have sent every block
    // at least once.
    EXPECT_GE(sentFirst + sentSecond, totalBlocks);
    const QString target = dir.filePath("back.bin");
    ASSERT_EQ(waitEnd(downloadOffline(target, done.task.getTaskId())).name, kDone);
    EXPECT_EQ(kxtest::readFile(target), kxtest::readFile(source));
}

// An offline stop depends on the server's answer. When the server refuses it with a code, the task
// ends as an error carrying that code, not as paused.
TEST_F(ManagerTest, RefusedOfflineStopFailsTheUpload)
{
    manager->setSessionTickInterval(20);
    const QString source = writePattern(dir, "big.bin", 16 * 1024 * 1024, 6);
    server->failures().resultCode8 = 777;
    const QString up = uploadOffline(source);
    ASSERT_TRUE(waitStatus(up, 4));
    // True means only that the stop was issued. Its outcome is known at the end signal, which here
    // is a failure.
    EXPECT_TRUE(manager->stopSession(up));
    const ManagerSignal end = waitEnd(up);
    EXPECT_EQ(end.name, QStringLiteral("FileTaskError"));
    EXPECT_EQ(end.task.getErrCode(), 777);
    settle();
    EXPECT_EQ(recorder->ends(up).size(), 1);
}

// The file loses all but its first block of 65536 bytes while 256 blocks are being uploaded. Later
// blocks can't be read in full any more, and the task must fail instead of sending what little it
// can read.
TEST_F(ManagerTest, UploadOfAFileThatShrinksFailsWithoutSendingShortBlocks)
{
    manager->setSessionTickInterval(20);
    const QString source = writePattern(dir, "big.bin", 16 * 1024 * 1024, 15);
    const QString up = uploadOffline(source);
    // Shrinking waits for status 4, so the task has already taken the old size as the file's size.
    ASSERT_TRUE(waitStatus(up, 4));
    ASSERT_TRUE(QFile::resize(source, 65536));
    const ManagerSignal end = waitEnd(up);
    EXPECT_EQ(end.name, QStringLiteral("FileTaskError"));
    settle();
    EXPECT_EQ(recorder->ends(up).size(), 1);
    // TearDown: the server saw no block shorter than it asked for.
}

// A download must leave an existing file alone until it has succeeded. The target holds other
// content beforehand, and after the stop both that content and the folder's single entry must be
// unchanged.
TEST_F(ManagerTest, StoppedDownloadKeepsTheOldTarget)
{
    const QString source = writePattern(dir, "big.bin", 16 * 1024 * 1024, 7);
    const ManagerSignal up = waitEnd(uploadOffline(source));
    ASSERT_EQ(up.name, kDone);
    const QString outDir = dir.filePath("out");
    QDir().mkpath(outDir);
    const QString target = outDir + "/big.bin";
    ASSERT_TRUE(kxtest::writeFile(target, "old"));
    manager->setSessionTickInterval(20);
    const QString down = downloadOffline(target, up.task.getTaskId());
    // Waits for the first progress signal, so that the stop meets a running download and not one
    // still being set up.
    ASSERT_TRUE(kxtest::waitUntil([&] { return recorder->count(down, "FileTaskInfoRsp") > 0; }));
    EXPECT_TRUE(manager->stopSession(down));
    EXPECT_EQ(waitEnd(down).name, QStringLiteral("FileTaskPause"));
    settle();
    EXPECT_EQ(recorder->ends(down).size(), 1);
    EXPECT_EQ(kxtest::readFile(target), QByteArray("old"));
    EXPECT_EQ(filesIn(outDir), QStringList { "big.bin" });
}

// A link planted at a received file's name would have the file written where it points: the
// download fails and the link's target stays as it was.
TEST_F(ManagerTest, DownloadToALinkIsRefused)
{
    const QString source = writePattern(dir, "gift.bin", 1000, 9);
    const ManagerSignal up = waitEnd(uploadOffline(source));
    ASSERT_EQ(up.name, kDone);
    const QString outDir = dir.filePath("out");
    QDir().mkpath(outDir);
    const QString victim = dir.filePath("victim.txt");
    ASSERT_TRUE(kxtest::writeFile(victim, "keep me"));
    const QString target = outDir + "/gift.bin";
    ASSERT_TRUE(QFile::link(victim, target));
    const QString down = downloadOffline(target, up.task.getTaskId());
    const ManagerSignal end = waitEnd(down);
    // Only success is ruled out; the test leaves open which kind of failure is reported.
    EXPECT_NE(end.name, kDone);
    settle();
    EXPECT_EQ(kxtest::readFile(victim), QByteArray("keep me"));
    // The link itself must survive too. Replacing it with a received file would spare the victim
    // but still change what stood at the target's name.
    EXPECT_TRUE(QFileInfo(target).isSymLink());
    EXPECT_EQ(filesIn(outDir), QStringList { "gift.bin" });
}

// The side that calls stopSession ends as paused. What the other side reports depends on its role:
// a receiver sees a disconnect, a sender sees an error.
TEST_F(ManagerTest, OnlineStopPausesTheStoppingSideAndEndsTheOther)
{
    const struct
    {
        const char *name;
        bool senderStops;
        const char *otherEnd;
    } cases[] = {
        { "the sender stops", true, "FileTaskDisconnect" },
        { "the receiver stops", false, "FileTaskError" },
    };
    manager->setSessionTickInterval(20);
    // However fast the machine, the transfer is still under way when the stop comes.
    server->failures().holdRelayedBlocks = true;
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = writePattern(dir, QStringLiteral("on%1.bin").arg(n), 16 << 20, 8);
        const QString up = manager->uploadOnlineFile(source, "alice", "bob", "t", "", "", true);
        ASSERT_TRUE(waitStatus(up, 3));
        // The counter moves on here, after the source name used it, so on0.bin is received as
        // got0.bin and each row starts without a target.
        const QString target = dir.filePath(QStringLiteral("got%1.bin").arg(n++));
        const QString down = manager->downloadOnlineFile(
            target, manager->taskOf(up)->getTaskId(), "bob", "t", "", "", true);
        ASSERT_TRUE(kxtest::waitUntil([&] { return recorder->count(down, "FileTaskInfoRsp") > 0; }));
        const QString stopping = c.senderStops ? up : down;
        const QString other = c.senderStops ? down : up;
        EXPECT_TRUE(manager->stopSession(stopping));
        // Read before the event loop runs again: an online stop sets the status within the call
        // itself, while the end signal follows later.
        EXPECT_EQ(manager->getFileTask(stopping).getStatus(), SESSION_STATUS_PAUSED)
            << "at once";
        EXPECT_EQ(waitEnd(stopping).name, QStringLiteral("FileTaskPause"));
        EXPECT_EQ(waitEnd(other).name, QString::fromLatin1(c.otherEnd));
        settle();
        EXPECT_EQ(recorder->ends(up).size(), 1);
        EXPECT_EQ(recorder->ends(down).size(), 1);
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(manager->taskCount(), 0);
    }
}

// However the server fails, the task tries one more connection and then ends exactly once with the
// same timeout code. The stored file is uploaded first, while the server still works, since the
// download rows need its task id.
TEST_F(ManagerTest, FailingServerEndsTheTaskOnceAfterOneRestart)
{
    const QString source = writePattern(dir, "f.bin", 3 * 65536, 9);
    const ManagerSignal stored = waitEnd(uploadOffline(source));
    ASSERT_EQ(stored.name, kDone);
    kxtest::ClosedPort closed;
    ASSERT_TRUE(closed.isValid());
    const struct
    {
        const char *name;
        std::function<void()> arm;
        bool upload;
    } cases[] = {
        { "silent server, upload", [&] { server->failures().silent = true; }, true },
        { "silent server, download", [&] { server->failures().silent = true; }, false },
        { "refused connection", [&] { manager->setFileServer("127.0.0.1", closed.port()); }, false },
        { "dropped connection", [&] { server->failures().dropAfterBytes = 70000; }, false },
    };
    // Keeps the silent rows short: each of their two sessions gives up after 300 ms.
    manager->setSessionSilenceTimeout(300);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a healthy server at the right address, because the row before may
        // have changed either. Arming has to come after both resets or it would be undone.
        server->failures() = CLocalFileFailures();
        manager->setFileServer("127.0.0.1", server->port());
        c.arm();
        const int accepted = server->acceptedCount();
        const QString outDir = dir.filePath(QString::fromLatin1(c.name));
        QDir().mkpath(outDir);
        const QString id = c.upload ? uploadOffline(source)
                                    : downloadOffline(outDir + "/f.bin", stored.task.getTaskId());
        const ManagerSignal end = waitEnd(id);
        EXPECT_EQ(end.name, QStringLiteral("FileTaskError"));
        EXPECT_EQ(end.task.getErrCode(), CIMFileTransferManager::ERR_TIMEOUT);
        // A refused connection goes to another port and leaves this server's count untouched, so
        // the count is judged only where connections arrived: the first one and its restart.
        if (server->acceptedCount() > accepted) {
            EXPECT_EQ(server->acceptedCount() - accepted, 2) << "one restart";
        }
        settle();
        EXPECT_EQ(recorder->ends(id).size(), 1);
        EXPECT_EQ(manager->taskCount(), 0);
        EXPECT_TRUE(filesIn(outDir).isEmpty());
    }
    expectProtocolClean = false; // a cut connection leaves half a packet
}

TEST_F(ManagerTest, OneDroppedConnectionIsRestartedAndCompletes)
{
    const QString source = writePattern(dir, "f.bin", 20 * 65536 + 3, 10);
    const ManagerSignal stored = waitEnd(uploadOffline(source));
    ASSERT_EQ(stored.name, kDone);
    // The first connection of each row is cut, the restart's is not.
    int accepted = 0;
    // The slot sees each row's starting count through the captured variable. If that is 5, the
    // row's first connection makes 6 and stays limited; the restart makes 7, which is above 5 + 1,
    // and lifts the limit.
    QObject::connect(server.get(), &CLocalFileServer::connectionAccepted, server.get(), [&] {
        if (server->acceptedCount() > accepted + 1)
            server->failures().dropAfterBytes = 0;
    });
    // With a new task id from the server, the restart asks under the caller's id again.
    for (const unsigned action : { 0u, unsigned(CLIENT_FILE_ACTION_NEW_TASK) }) {
        SCOPED_TRACE(action);
        accepted = server->acceptedCount();
        // The cut comes after roughly three of the file's 65536-byte blocks, well before its
        // 1310723 bytes are through.
        server->failures().dropAfterBytes = 200000;
        const QString target = dir.filePath(QStringLiteral("again%1.bin").arg(action));
        const QString id = downloadOffline(target, stored.task.getTaskId(), action);
        EXPECT_EQ(waitEnd(id).name, kDone);
        EXPECT_EQ(server->acceptedCount() - accepted, 2);
        EXPECT_EQ(kxtest::readFile(target), kxtest::readFile(source));
        EXPECT_EQ(recorder->ends(id).size(), 1);
        for (const ManagerSignal &s : recorder->signalsOf(id)) {
            if (s.name != QLatin1String("FilePrepared")) {
                EXPECT_EQ(s.task.getTaskId(), stored.task.getTaskId()) << s.name.toStdString();
            }
        }
    }
    expectProtocolClean = false;
}

// With this action the server hands out a new task id for the download. The live task then works
// under the new id and keeps the caller's as its source id, while progress and end signals still
// name the id the caller knows.
TEST_F(ManagerTest, DownloadWithANewTaskIdIsReportedUnderItsFirstId)
{
    const QString source = writePattern(dir, "f.bin", 60 * 65536, 11);
    const ManagerSignal stored = waitEnd(uploadOffline(source));
    ASSERT_EQ(stored.name, kDone);
    // Slows the 60 blocks down, so the task still exists when its ids are inspected.
    manager->setSessionTickInterval(10);
    const QString first = stored.task.getTaskId();
    const QString target = dir.filePath("new.bin");
    const QString id = downloadOffline(target, first, CLIENT_FILE_ACTION_NEW_TASK);
    // An empty source id means the new id hasn't arrived yet. The pointer is fetched anew each
    // time and checked, as there may be no task to return.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        CIMFileTask *t = manager->taskOf(id);
        return t && !t->getSourceTaskId().isEmpty();
    }));
    EXPECT_NE(manager->taskOf(id)->getTaskId(), first);
    EXPECT_EQ(manager->taskOf(id)->getSourceTaskId(), first);
    const ManagerSignal end = waitEnd(id);
    ASSERT_EQ(end.name, kDone);
    for (const ManagerSignal &s : recorder->signalsOf(id)) {
        if (s.name != QLatin1String("FilePrepared")) {
            EXPECT_EQ(s.task.getTaskId(), first) << s.name.toStdString();
        }
    }
    EXPECT_EQ(kxtest::readFile(target), kxtest::readFile(source));
}

// The server sends a window's last block first, repeats a block, or does both. The received file
// must equal the source in each case, so the order of arrival may not decide where data is
// written.
TEST_F(ManagerTest, WindowsFlushInOffsetOrderWhateverTheOrderOfArrival)
{
    const QString source = writePattern(dir, "f.bin", 120 * 65536 + 77, 12);
    const ManagerSignal stored = waitEnd(uploadOffline(source));
    ASSERT_EQ(stored.name, kDone);
    const struct
    {
        const char *name;
        bool outOfOrder;
        bool repeat;
    } cases[] = {
        { "last first", true, false },
        { "first block twice", false, true },
        { "both", true, true },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server->failures().windowOutOfOrder = c.outOfOrder;
        server->failures().repeatBlock = c.repeat;
        const QString target = dir.filePath(QStringLiteral("w%1.bin").arg(n++));
        const QString id = downloadOffline(target, stored.task.getTaskId());
        ASSERT_EQ(waitEnd(id).name, kDone);
        EXPECT_EQ(kxtest::readFile(target), kxtest::readFile(source));
    }
}

TEST_F(ManagerTest, TasksStoppedOrDeletedWhileHashingAreNeverTouchedAgain)
{
    // 30 MiB: the last size that is hashed whole.
    const QString source = dir.filePath("hash.bin");
    {
        // The inner scope closes the file, and so flushes it, before an upload begins to hash it.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(patternBytes(int(CIMFileTask::MD5_FULL_LIMIT), 13));
    }
    // Hash jobs finish at varying moments, so several rounds give different timings a chance.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const QString stopped = uploadOffline(source);
        const QString stoppedOnline
            = manager->uploadOnlineFile(source, "alice", "bob", "t", "", "", true);
        // This upload is not stopped, so it is still a live task when the manager is released
        // below.
        const QString deleted = uploadOffline(source);
        // The three tasks must have reached status 1, the hashing stage, before anything is
        // stopped; otherwise the stop could come before a hash job exists.
        ASSERT_TRUE(waitStatus(stopped, 1));
        ASSERT_TRUE(waitStatus(stoppedOnline, 1));
        ASSERT_TRUE(waitStatus(deleted, 1));
        EXPECT_TRUE(manager->stopSession(stopped));
        EXPECT_TRUE(manager->stopSession(stoppedOnline));
        EXPECT_EQ(waitEnd(stopped).name, QStringLiteral("FileTaskPause"));
        EXPECT_EQ(waitEnd(stoppedOnline).name, QStringLiteral("FileTaskPause"));
        // Deleting the manager deletes its tasks while their files are being hashed.
        recorder.reset();
        CIMFileTransferManager::Release();
        startManager();
        // The hash jobs finish and find nobody; nothing reaches the new manager.
        kxtest::spinFor(300);
        EXPECT_TRUE(recorder->all.isEmpty());
    }
}

// Where a call lacks its file path or task id, the manager returns the text 3 in place of a
// session id and registers nothing.
TEST_F(ManagerTest, MissingArgumentsMakeNoTask)
{
    EXPECT_EQ(manager->uploadOfflineFile("", "a", "b", "t", "", 0, "", true), QStringLiteral("3"));
    EXPECT_EQ(manager->uploadOnlineFile("", "a", "b", "t", "", "", true), QStringLiteral("3"));
    EXPECT_EQ(manager->downloadOfflineFile("p", "", "a", "t", "", 0, "", true), QStringLiteral("3"));
    EXPECT_EQ(manager->taskCount(), 0);
    EXPECT_FALSE(manager->stopSession("nobody"));
    // Registered without a connection, then connected with the final path.
    const QString id = manager->downloadOnlineFile("first", "t1", "bob", "t", "", "s1", false);
    EXPECT_EQ(id, QStringLiteral("s1"));
    EXPECT_TRUE(CIMFileTransferManager::unfinishedTransfers());
    EXPECT_FALSE(manager->stopSession("s1")) << "not connected";
    // The same session id updates the registered task instead of adding one: its path becomes the
    // second, and the count below stays 1.
    EXPECT_EQ(manager->downloadOnlineFile("second", "t1", "bob", "t", "", "s1", false), "s1");
    EXPECT_EQ(manager->getFileTask("s1").getFilePath(), QStringLiteral("second"));
    EXPECT_EQ(manager->taskCount(), 1);
    // The size is stored although the call returns false here. It lies above 32 bits, 4294967305,
    // and would come back as 9 if it were cut to 32 bits on the way.
    EXPECT_FALSE(manager->setTaskFileSize("s1", (uint64_t(1) << 32) + 9));
    EXPECT_EQ(manager->getFileTask("s1").getFileSize(), (uint64_t(1) << 32) + 9);
    CIMFileTaskParam cached;
    cached.setTaskId("c1");
    cached.setFilePath("cached");
    // A cached entry has no running task behind it, yet the lookup by task id finds it as well as
    // the registered download t1.
    EXPECT_TRUE(manager->addCacheTaskInfo(cached));
    EXPECT_EQ(manager->getFileTaskById("c1").getFilePath(), QStringLiteral("cached"));
    EXPECT_EQ(manager->getFileTaskById("t1").getFilePath(), QStringLiteral("second"));
    EXPECT_TRUE(manager->removeCacheTaskInfo("c1"));
    EXPECT_FALSE(manager->removeCacheTaskInfo("c1"));
}

TEST_F(ManagerTest, SilenceIsJudgedOnTheCoreClock)
{
    kxtest::FakeClock clock;
    const QString source = writePattern(dir, "f.bin", 65536, 14);
    server->failures().silent = true;
    const QString id = uploadOffline(source);
    // The default 60 s pass only when the core's clock says so, once per session.
    for (int accepted = 1; accepted <= 2; ++accepted) {
        ASSERT_TRUE(kxtest::waitUntil([&] { return server->acceptedCount() == accepted; }));
        // The clock may move only once this session is connected. Between the first session and
        // its restart the task can be without one, hence the null checks.
        ASSERT_TRUE(kxtest::waitUntil([&] {
            CIMFileTask *task = manager->taskOf(id);
            return task && task->getSession() && task->getSession()->isConnected();
        }));
        kxtest::spinFor(30);
        // In the second round this also shows that the first timeout led to a restart and not to
        // an end.
        EXPECT_TRUE(recorder->ends(id).isEmpty());
        clock.advanceMs(CIMFileSession::DEFAULT_SILENCE_MS + 1);
    }
    const ManagerSignal end = waitEnd(id);
    EXPECT_EQ(end.name, QStringLiteral("FileTaskError"));
    EXPECT_EQ(end.task.getErrCode(), CIMFileTransferManager::ERR_TIMEOUT);
    EXPECT_EQ(server->acceptedCount(), 2);
}
