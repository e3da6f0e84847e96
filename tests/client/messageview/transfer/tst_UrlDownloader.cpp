// The URL downloader against the local test server: what is kept, what is refused and what a
// failure leaves at the path.
#include "KxClientTestSupport.h"
#include "KxTestFiles.h"
#include "LocalHttpServer.h"
#include "messageview/transfer/CUrlDownloader.h"
#include "models/hub/CIMModels.h"
#include "runtime/CSystemSettings.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A bound for what crosses the loopback; on a busy machine it may take seconds.
constexpr int kNetworkWaitMs = 20000;

// Written to the target before a download, so that a refused answer can be told from a stored one
// by the file's content alone.
const QByteArray kOld = "the file that was there";

// Gives each test its own installation, target folder, local server and downloader. A test starts
// a download, waits for its UrlDownloaded signal through reportOf, and then looks at the file and
// at the requests the server saw.
class UrlDownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install.isReady());
        ASSERT_TRUE(install.startHub());
        // The files are registered before the server listens, so no request can come in ahead of
        // its answer.
        server.addFile(QStringLiteral("/pic/one.png"), "first picture", "image/png");
        server.addFile(QStringLiteral("/pic/two.png"), "second picture", "image/png");
        server.addFile(QStringLiteral("/pic/empty.png"), QByteArray(), "image/png");
        ASSERT_TRUE(server.listenHttp());
        downloader = CUrlDownloader::GetInstance();
        // The spy is attached before the first Download, since it records only signals emitted
        // after it was made, and reportOf counts them from one.
        spy = std::make_unique<QSignalSpy>(downloader, &CUrlDownloader::UrlDownloaded);
    }
    void TearDown() override
    {
        // The spy goes before the downloader it watches. Release then ends the shared instance, so
        // that no download or signal of one test reaches the next.
        spy.reset();
        CUrlDownloader::Release();
    }

    QString url(const QString &path) const { return server.httpUrl(path); }
    QString target(const QString &name) const { return folder.filePath(name); }
    // Waits for the signal of the n-th download; its arguments.
    QList<QVariant> reportOf(int n)
    {
        // A timeout is recorded as a failure but does not stop the test. The caller then gets an
        // empty list, which is why callers check the size first or read with value(), where at()
        // would assert.
        EXPECT_TRUE(kxtest::waitUntil([&] { return spy->count() >= n; }, kNetworkWaitMs));
        return spy->count() >= n ? spy->at(n - 1) : QList<QVariant>();
    }

    kxclienttest::ClientInstallation install;
    kxtest::TempDataRoot folder;
    LocalHttpServer server;
    CUrlDownloader *downloader = nullptr;
    std::unique_ptr<QSignalSpy> spy;
};

} // namespace

TEST_F(UrlDownloaderTest, AnswerDecidesWhatIsKeptAtThePath)
{
    // The bound is set low so that two bodies can straddle it: 1000 bytes are stored and 1001 are
    // refused.
    CIMModels::GetInstance()->getSystemSettings()->setUrlDownloadMaxBytes(1000);
    // The result is what the signal carries: 0 when the body was stored, -1 when the file on disk
    // was left as it was.
    const struct
    {
        const char *name;
        QString path; // on the server
        int result;
        QByteArray kept; // what the file holds afterwards
    } cases[] = {
        { "200 writes the body", QStringLiteral("/pic/one.png"), 0, "first picture" },
        { "an empty 200 writes an empty file", QStringLiteral("/pic/empty.png"), 0, "" },
        { "404 keeps the old file", QStringLiteral("/test/status/404"), -1, kOld },
        { "a 302 is not followed and keeps the old file",
            QStringLiteral("/test/redirect?to=/pic/one.png"), -1, kOld },
        { "a body at the bound is kept", QStringLiteral("/test/bytes?size=1000"), 0,
            LocalHttpServer::testBytes(1000) },
        { "a body past the bound keeps the old file", QStringLiteral("/test/bytes?size=1001"), -1,
            kOld },
        { "a body cut short keeps the old file", QStringLiteral("/test/cut?size=600"), -1, kOld },
    };
    // Counts the downloads so far. The file name and the tag use it before the increment and the
    // wait uses it after, so the first case writes "case0.png", waits for report 1 and expects the
    // tag "edit-0", which is n - 1 by then.
    int n = 0;
    for (const auto &c : cases) {
        const QString path = target(QStringLiteral("case%1.png").arg(n));
        ASSERT_TRUE(kxtest::writeFile(path, kOld));
        // Forgets the requests of earlier cases, so that the count at the end of the loop belongs
        // to this case alone.
        server.clearRequests();
        // The 0 returned here means only that the download was started; how it ended comes later
        // with the signal.
        ASSERT_EQ(downloader->Download(url(c.path), path, QStringLiteral("edit-%1").arg(n)), 0)
            << c.name;
        const QList<QVariant> report = reportOf(++n);
        // The signal carries the address, the target path, the result and the caller's own tag.
        // The size is checked fatally because at() below needs all four.
        ASSERT_EQ(report.size(), 4) << c.name;
        EXPECT_EQ(report.at(0).toString(), url(c.path)) << c.name;
        EXPECT_EQ(report.at(1).toString(), path) << c.name;
        EXPECT_EQ(report.at(2).toInt(), c.result) << c.name;
        EXPECT_EQ(report.at(3).toString(), QStringLiteral("edit-%1").arg(n - 1)) << c.name;
        EXPECT_EQ(kxtest::readFile(path), c.kept) << c.name;
        // One request each: no redirect was followed.
        EXPECT_EQ(server.requests().size(), 1) << c.name;
    }
}

TEST_F(UrlDownloaderTest, FailuresLeaveNoFileBehind)
{
    // Supplies a port on which nothing listens, so that the connection itself fails and not the
    // answer.
    kxtest::ClosedPort closed;
    ASSERT_TRUE(closed.isValid());
    const struct
    {
        const char *name;
        QString url;
        QString path;
    } cases[] = {
        { "a folder that does not exist", url(QStringLiteral("/pic/one.png")),
            target(QStringLiteral("missing/one.png")) },
        { "a refused connection",
            QStringLiteral("http://127.0.0.1:%1/pic/one.png").arg(closed.port()),
            target(QStringLiteral("refused.png")) },
        { "a status page", url(QStringLiteral("/test/status/500")),
            target(QStringLiteral("status.png")) },
    };
    int n = 0;
    for (const auto &c : cases) {
        // Even a target in a missing folder is accepted at this point. That failure too is
        // reported by the signal, so a caller must not take the 0 for a stored file.
        ASSERT_EQ(downloader->Download(c.url, c.path, QString()), 0) << c.name;
        const QList<QVariant> report = reportOf(++n);
        ASSERT_EQ(report.size(), 4) << c.name;
        EXPECT_EQ(report.at(2).toInt(), -1) << c.name;
        EXPECT_FALSE(QFileInfo::exists(c.path)) << c.name;
    }
    // Nothing but the file itself was ever written there: no temporary file stays either.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(UrlDownloaderTest, OnlyWebAddressesAreFetched)
{
    // All refused addresses share one target path. Each is turned down by the return value at
    // once, with no signal to wait for.
    const QString path = target(QStringLiteral("x.png"));
    for (const QString &refused :
        { QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/x.png"),
            QStringLiteral("javascript:alert(1)"), QStringLiteral("http:///nohost.png"),
            QStringLiteral("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}"), QString() })
        EXPECT_EQ(downloader->Download(refused, path, QString()), -1) << refused.toStdString();
    // A download started after them is the first to report: they never will.
    ASSERT_EQ(downloader->Download(url(QStringLiteral("/pic/one.png")), path, "after"), 0);
    ASSERT_EQ(reportOf(1).value(3).toString(), QStringLiteral("after"));
    EXPECT_EQ(spy->count(), 1);
    // The server saw one request, the one of the accepted download, so the ftp address on its own
    // host caused no traffic either.
    EXPECT_TRUE(server.requests().size() == 1);
}

TEST_F(UrlDownloaderTest, DownloadsFinishingInReverseOrderReportTheirOwn)
{
    const QString first = target(QStringLiteral("held.png"));
    const QString second = target(QStringLiteral("two.png"));
    // The held request is answered only when the server lets it go.
    ASSERT_EQ(downloader->Download(url(QStringLiteral("/test/hold")), first, "first"), 0);
    // Waits until the first request has reached the server; without this the two might not overlap
    // and the order of finishing would prove nothing.
    ASSERT_TRUE(kxtest::waitUntil([&] { return server.heldCount() == 1; }, kNetworkWaitMs));
    ASSERT_EQ(downloader->Download(url(QStringLiteral("/pic/two.png")), second, "second"), 0);
    // The first report belongs to the second download: address, path and tag have to come from the
    // request that finished, not from the one started first or last.
    QList<QVariant> report = reportOf(1);
    EXPECT_EQ(report.value(0).toString(), url(QStringLiteral("/pic/two.png")));
    EXPECT_EQ(report.value(1).toString(), second);
    EXPECT_EQ(report.value(2).toInt(), 0);
    EXPECT_EQ(report.value(3).toString(), QStringLiteral("second"));
    server.releaseHeld();
    report = reportOf(2);
    EXPECT_EQ(report.value(0).toString(), url(QStringLiteral("/test/hold")));
    EXPECT_EQ(report.value(1).toString(), first);
    EXPECT_EQ(report.value(2).toInt(), 0);
    EXPECT_EQ(report.value(3).toString(), QStringLiteral("first"));
    EXPECT_EQ(kxtest::readFile(second), "second picture");
    EXPECT_EQ(kxtest::readFile(first), "{\"held\":true}");
}

TEST_F(UrlDownloaderTest, TheSameAddressTwiceIsFetchedTwice)
{
    const QString a = target(QStringLiteral("a.png"));
    const QString b = target(QStringLiteral("b.png"));
    ASSERT_EQ(downloader->Download(url(QStringLiteral("/pic/one.png")), a, "a"), 0);
    ASSERT_EQ(downloader->Download(url(QStringLiteral("/pic/one.png")), b, "b"), 0);
    // Waits for both reports without looking at their order, since either download may finish
    // first.
    reportOf(2);
    // Two requests show that equal addresses are neither merged nor answered from a cache; each
    // target file gets its own copy.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(kxtest::readFile(a), "first picture");
    EXPECT_EQ(kxtest::readFile(b), "first picture");
}

TEST_F(UrlDownloaderTest, ReleaseDropsWhatIsRunning)
{
    ASSERT_EQ(downloader->Download(url(QStringLiteral("/test/hold")), target("held.png"), "x"), 0);
    // The request has to be open at the server, or Release would have nothing running to drop.
    ASSERT_TRUE(kxtest::waitUntil([&] { return server.heldCount() == 1; }, kNetworkWaitMs));
    spy.reset();
    CUrlDownloader::Release();
    // The answer is let go only after Release, so it comes for a downloader that has already been
    // given up.
    server.releaseHeld();
    // A new downloader knows nothing of it and reports only its own.
    downloader = CUrlDownloader::GetInstance();
    spy = std::make_unique<QSignalSpy>(downloader, &CUrlDownloader::UrlDownloaded);
    ASSERT_EQ(downloader->Download(url(QStringLiteral("/pic/one.png")), target("one.png"), "y"), 0);
    EXPECT_EQ(reportOf(1).value(3).toString(), QStringLiteral("y"));
    EXPECT_EQ(spy->count(), 1);
    EXPECT_FALSE(QFileInfo::exists(target("held.png")));
}
