// A sparse file of 4 GiB and a few blocks, marked around 2 GiB, 4 GiB and its end, goes from
// one signed-in core to another through the local server's store, with the pass and the tick at
// 1 ms. The blocks of zeros stay holes on every side, so the run needs little disk space; a
// file system without holes needs the whole size three times and the test is skipped when it
// is short.
#include "FileTestSupport.h"
#include "LocalFileServer.h"
#include "PeerFileSupport.h"

#include <QFile>
#include <QStorageInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <vector>

using kxtest::TestPeer;

namespace {

const qint64 kSize = (qint64(1) << 32) + 3 * 65536 + 123;

struct Mark
{
    qint64 at;
    int size;
};
// Across 2 GiB, across 4 GiB (a block boundary in both) and the last bytes.
const Mark kMarks[] = {
    { (qint64(1) << 31) - 70000, 140000 },
    { (qint64(1) << 32) - 70000, 140000 },
    { kSize - 80000, 80000 },
};

qint64 allocatedBytes(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

// Compares two files in chunks; the first offset that differs, or -1.
qint64 firstDifference(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return 0;
    if (fa.size() != fb.size())
        return qMin(fa.size(), fb.size());
    const qint64 chunk = 4 << 20;
    for (qint64 at = 0; at < fa.size(); at += chunk) {
        const QByteArray x = fa.read(chunk);
        const QByteArray y = fb.read(chunk);
        if (x != y)
            return at;
    }
    return -1;
}

QJsonObject waitEnd(TestPeer *peer, const QString &sessionId)
{
    return filetest::waitPeerEnd(peer, sessionId, 1200000);
}

} // namespace

TEST(LargeFile, SparseFileBeyondFourGigabytesBetweenTwoCores)
{
    kxtest::TempDataRoot files;
    ASSERT_TRUE(files.isValid());
    const QString source = files.filePath("large.bin");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kSize));
        uint32_t seed = 1;
        for (const Mark &m : kMarks) {
            ASSERT_TRUE(f.seek(m.at));
            ASSERT_EQ(f.write(filetest::patternBytes(m.size, seed++)), m.size);
        }
    }
    const qint64 held = allocatedBytes(source);
    const qint64 available = QStorageInfo(files.path()).bytesAvailable();
    if (held < 0 || held > kSize / 2) {
        if (available < 3 * kSize + (256 << 20)) {
            std::printf("skipped: the temporary folder keeps no holes and has %lld bytes free, "
                        "%lld needed\n",
                static_cast<long long>(available), static_cast<long long>(3 * kSize));
            GTEST_SKIP() << "the temporary folder keeps no holes and has too little space";
        }
    } else if (available < (256 << 20)) {
        GTEST_SKIP() << "less than 256 MiB free in the temporary folder";
    }

    filetest::PeerServers peers;
    QString error;
    ASSERT_TRUE(peers.start(files.filePath("store"), &error)) << error.toStdString();
    peers.servers().fileServer()->setKeepReceived(false);
    kxtest::TestPeer *alice = peers.signIn("alice", "alice-pass", 1, 1);
    kxtest::TestPeer *bob = peers.signIn("bob", "bob-pass", 1, 1);
    ASSERT_TRUE(alice && bob);

    const QString up
        = filetest::startTransfer(alice, "upload", { { "path", source }, { "to", "bob" } });
    const QJsonObject upEnd = waitEnd(alice, up);
    ASSERT_EQ(upEnd.value("signal").toString(), QStringLiteral("FileTaskFinished"));
    EXPECT_EQ(upEnd.value("size").toString(), QString::number(kSize));

    const QString target = files.filePath("received.bin");
    const QString down = filetest::startTransfer(
        bob, "download", { { "path", target }, { "taskId", upEnd.value("taskId") } });
    const QJsonObject downEnd = waitEnd(bob, down);
    ASSERT_EQ(downEnd.value("signal").toString(), QStringLiteral("FileTaskFinished"));
    EXPECT_EQ(downEnd.value("size").toString(), QString::number(kSize));
    EXPECT_EQ(downEnd.value("current").toString(), QString::number(kSize));
    EXPECT_EQ(QFileInfo(target).size(), kSize);
    EXPECT_EQ(firstDifference(source, target), -1);
    for (const Mark &m : kMarks) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        f.seek(m.at);
        EXPECT_EQ(f.read(m.size), filetest::patternBytes(m.size, uint32_t(&m - kMarks) + 1));
    }
    EXPECT_TRUE(peers.servers().fileServer()->protocolErrors().isEmpty())
        << peers.servers().fileServer()->protocolErrors().join('\n').toStdString();
    for (auto &peer : peers.peers())
        EXPECT_TRUE(peer->quit(30000));
}
