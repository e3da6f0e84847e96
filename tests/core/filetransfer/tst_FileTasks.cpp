// The rules of the transfer tasks that need no server: the MD5, the window of block requests,
// the online acknowledgement, the bounds on what a peer asks for or sends.
#include "FileTestSupport.h"
#include "KxTestSupport.h"
#include "filetransfer/CIMFileSession.h"
#include "filetransfer/CIMOfflineFileDownloadTask.h"
#include "filetransfer/CIMOfflineFileUploadTask.h"
#include "filetransfer/CIMOnlineFileUploadTask.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

using namespace filetest;

namespace {

// Runs computeMd5 with a stop flag that stays false and returns the hex text it puts into md5. The
// position check matters because the same open handle can then be read from the first byte without
// a seek.
QString md5Of(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QString md5;
    std::atomic<bool> stopping { false };
    CIMFileTask::computeMd5(&f, md5, &stopping);
    EXPECT_EQ(f.pos(), 0) << "the file is put back at its start";
    return md5;
}

} // namespace

// The two sizes lie on either side of the limit. 31457280 is 30 * 1024 * 1024 and is hashed whole;
// one byte more is hashed from the first 4096 bytes, the last 4096 bytes and the size as decimal
// text.
TEST(FileTaskMd5, WholeUpToThirtyMegabytesSampledAbove)
{
    kxtest::TempDataRoot dir;
    const QByteArray head = patternBytes(4096, 7);
    const QByteArray tail = patternBytes(4096, 9);
    for (const qint64 size : { qint64(31457280), qint64(31457281) }) {
        SCOPED_TRACE(size);
        const QString path = dir.filePath(QString::number(size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing first gives the file its full length, so the seeks below land inside it and
        // only three short pieces have to be written.
        ASSERT_TRUE(f.resize(size));
        f.seek(0);
        f.write(head);
        // These bytes lie outside both samples, so the digest of the larger file would not match
        // if the middle were read too.
        f.seek(size / 2);
        f.write("middle");
        f.seek(size - 4096);
        f.write(tail);
        f.close();

        QCryptographicHash expected(QCryptographicHash::Md5);
        if (size > CIMFileTask::MD5_FULL_LIMIT) {
            expected.addData(head);
            expected.addData(tail);
            expected.addData(QByteArray::number(size));
        } else {
            expected.addData(kxtest::readFile(path));
        }
        EXPECT_EQ(md5Of(path), QString::fromLatin1(expected.result().toHex()));
    }
    // Stopping leaves the text as it was.
    QFile f(dir.filePath("31457280"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A preset text tells an untouched result from one that was cleared or partly filled.
    QString md5 = QStringLiteral("kept");
    std::atomic<bool> stopping { true };
    CIMFileTask::computeMd5(&f, md5, &stopping);
    EXPECT_EQ(md5, QStringLiteral("kept"));
}

// Offsets start at from and go up by one block until 50 are listed or the next would reach the
// size. The starts one byte below 2^31 and 2^32 make the second offset cross the boundary, where a
// 32-bit value would go wrong.
TEST(FileTaskWindow, OffsetsKeepSixtyFourBitsAroundTwoAndFourGigabytes)
{
    const uint64_t block = CIMFileTask::BLOCK_SIZE;
    const struct
    {
        const char *name;
        uint64_t from;
        uint64_t size;
        size_t count;
    } cases[] = {
        { "empty file: the first request only", 0, 0, 1 },
        { "2^31 - 1", (uint64_t(1) << 31) - 1, uint64_t(1) << 33, 50 },
        { "2^31 + 1", (uint64_t(1) << 31) + 1, uint64_t(1) << 33, 50 },
        { "2^32 - 1", (uint64_t(1) << 32) - 1, uint64_t(1) << 33, 50 },
        { "2^32 + 1", (uint64_t(1) << 32) + 1, uint64_t(1) << 33, 50 },
        { "end just past 4 GiB", uint64_t(1) << 32, (uint64_t(1) << 32) + 3 * block + 1, 4 },
        { "exactly one window left", 0, 50 * block, 50 },
    };
    // In the case just past 4 GiB, 3 * block + 1 bytes are left: three full blocks and a fourth
    // request for a single byte.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint64_t> offsets = CIMFileTask::windowOffsets(c.from, c.size, block, 50);
        ASSERT_EQ(offsets.size(), c.count);
        for (size_t k = 0; k < offsets.size(); ++k)
            EXPECT_EQ(offsets[k], c.from + k * block);
        // A lone offset is exempt because an empty file still gets offset 0, which is not below
        // its size of 0.
        EXPECT_TRUE(offsets.size() == 1 || offsets.back() < c.size);
    }
}

TEST(FileTaskName, SplitsAtBothSeparators)
{
    EXPECT_EQ(CIMFileTask::filePath2FileName("/home/alice/report.pdf"), QStringLiteral("report.pdf"));
    EXPECT_EQ(CIMFileTask::filePath2FileName("C:\\Users\\a\\x.doc"), QStringLiteral("x.doc"));
    EXPECT_EQ(CIMFileTask::filePath2FileName("plain.txt"), QStringLiteral("plain.txt"));
}

TEST(OnlineUploadTask, AcknowledgementsCountUntilTheFileIsCoveredAndAreNeverRead)
{
    kxtest::TempDataRoot dir;
    CIMFileSession session(QStringLiteral("s"));
    CIMOnlineFileUploadTask task(dir.filePath("none"), "alice", "bob", "token");
    // Attaching the task is what sets the two session flags checked next: timeout judging goes off
    // and online goes on.
    task.setSession(&session);
    EXPECT_FALSE(session.getJudgeTimeout());
    EXPECT_TRUE(session.getOnline());
    // Three blocks and a few bytes: the short last block is acknowledged as a whole block.
    task.setFileSize(3 * 65536 + 5);
    task.SendFileResponse(CSendFileRsp(&session, 0, "t1", "", "", 0, "", FILE_TYPE_ONLINE));
    ASSERT_EQ(task.getStatus(), SESSION_STATUS_TRANSFERRING);
    // Each call passes the same numbers, so the total can only grow by the count of accepted
    // acknowledgements, not by the position they name.
    const auto ack = [&](const QString &taskId, CIMFileSession *from) {
        task.PullDataRequest(CDataReqRsp(from, taskId, "bob", FILE_TYPE_ONLINE, 1, 65536, 9));
    };
    ack("t1", &session);
    ack("other", &session);
    CIMFileSession stranger(QStringLiteral("x"));
    ack("t1", &stranger);
    EXPECT_EQ(task.getCurrentFileSize(), 65536u) << "only the task's own count";
    ack("t1", &session);
    ack("t1", &session);
    // Three acknowledgements make 196608 bytes, 5 short of the 196613 in the file. The fourth
    // brings the count to 262144, above the file size, and that ends the upload.
    EXPECT_EQ(task.getStatus(), SESSION_STATUS_TRANSFERRING);
    EXPECT_EQ(task.blocksInFlight(), 0) << "an acknowledgement is not read";
    ack("t1", &session);
    EXPECT_EQ(task.getCurrentFileSize(), 4u * 65536);
    EXPECT_EQ(task.getStatus(), SESSION_STATUS_ONLINE_ACKED);
    EXPECT_FALSE(session.getOnline()) << "heartbeats end with the upload";
    task.setSession(nullptr);
}

TEST(UploadTask, BlockRequestAboveThePacketBoundFailsBeforeAnyBuffer)
{
    kxtest::TempDataRoot dir;
    kxtest::MessageCapture capture;
    CIMFileSession session(QStringLiteral("s"));
    CIMOfflineFileUploadTask task(dir.filePath("none"), "alice", "bob", "token");
    task.setSession(&session);
    EXPECT_TRUE(session.getJudgeTimeout());
    task.SendFileResponse(CSendFileRsp(&session, 0, "t1", "", "", 0, "", FILE_TYPE_OFFLINE));
    // The size asked for is one byte above the session's largest body, the smallest value that
    // must be refused.
    task.PullDataRequest(CDataReqRsp(&session, "t1", "bob", FILE_TYPE_OFFLINE, 0,
        uint64_t(session.getMaxBodyLength()) + 1, 3));
    EXPECT_EQ(task.getStatus(), SESSION_STATUS_FAILED);
    EXPECT_EQ(task.blocksInFlight(), 0);
    // The test never creates the source file, so a failed status alone could have another cause.
    // The captured text ties it to the size bound.
    EXPECT_TRUE(capture.text().contains("more than a packet holds"));
    task.setSession(nullptr);
}

TEST(DownloadTask, KeepsOnlyBlocksWithinTheWindowAndTheFile)
{
    kxtest::TempDataRoot dir;
    CIMFileSession session(QStringLiteral("s"));
    CIMOfflineFileDownloadTask task(dir.filePath("out"), "bob", "t1", "token");
    task.setSession(&session);
    task.RecvFileResponse(CRecFileRsp(&session, 0, "t1", "", "", 3 * 65536 + 100, FILE_TYPE_OFFLINE));
    ASSERT_EQ(task.getStatus(), SESSION_STATUS_TRANSFERRING);
    // The session is never connected, so the requests stay in its queue and can be counted. 196708
    // bytes need three full blocks and one of 100, all within the first window.
    EXPECT_EQ(session.getQueuedCount(), 4) << "one request per block of the file";
    const auto data = [&](uint64_t offset, int size, const QString &taskId = "t1") {
        task.PullDataResponse(CDataRspRsp(&session, 0, taskId, "bob", offset,
            QByteArray(size, 'x'), uint64_t(size), 2));
    };
    // 196608 + 101 ends at 196709, one byte beyond the file.
    data(3 * 65536, 101); // past the end of the file
    data(3 * 65536 + 200, 0); // starts past the end
    data(0, 65536, "t2"); // another task
    EXPECT_EQ(task.getCurrentFileSize(), 0u);
    // The second block is accepted although the first has not come, so arrival order does not
    // matter within the window.
    data(65536, 65536);
    data(65536, 65536); // repeated: not counted
    EXPECT_EQ(task.getCurrentFileSize(), 65536u);
    task.setSession(nullptr);
}
