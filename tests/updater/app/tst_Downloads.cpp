// The installer's download: resumed from the ".tmp" file by the status the server answers,
// its progress, and the transfers' failures.
#include "EngineTest.h"

#include "updater/app/HttpTransfer.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

using kxtest::EngineTest;
using kxtest::RecordingProgressDialog;
using kxtest::RecordingWindow;

namespace {

class DownloadTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The engine needs the service's reply before it can download: the version and the address
        // of the installer come from it.
        ASSERT_TRUE(checked());
        installer = server.service().installer();
        // The tests below write offsets and percentages as plain numbers, such as "bytes=200000-"
        // or 40 percent, which hold for this size only.
        ASSERT_EQ(installer.size(), kxtest::UpdateServer::kInstallerSize);
    }
    // The requests of the installer itself (not of its signature).
    QList<CLocalUpdateService::Fetch> installerFetches() const
    {
        // A successful download also fetches the ".sig" file; without the filter the counts would
        // be one too high. The const_cast serves a read: the list is copied and the server is left
        // as it is.
        QList<CLocalUpdateService::Fetch> out;
        for (const CLocalUpdateService::Fetch &f :
            const_cast<DownloadTest *>(this)->server.service().fetches()) {
            if (!f.path.endsWith(QLatin1String(".sig")))
                out.append(f);
        }
        return out;
    }
    // Puts the folder and the server back between the rows of a table. It also resets failures(),
    // so a row must set its own failures after this call. An installer set with setInstaller()
    // stays.
    void clean()
    {
        QDir dir(engine->DownloadDir());
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            dir.remove(name);
        server.service().clearRecords();
        server.service().failures() = CLocalUpdateService::Failures();
    }
    QStringList leftFiles() const
    {
        // Hidden files are listed too, so nothing left behind goes unseen. The order by name lets
        // the result be compared with kKept directly.
        return QDir(engine->DownloadDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QByteArray installer;
};

// What a successful download leaves, in the order of leftFiles(). As the whole list is compared, a
// remaining ".tmp" file fails the test as well.
const QStringList kKept { QStringLiteral("VelkaConnect_install_1.0.3.exe"),
    QStringLiteral("VelkaConnect_install_1.0.3.exe.sig") };

} // namespace

TEST_F(DownloadTest, TheTmpFileIsResumedAsTheServerAnswers)
{
    using Ranges = CLocalUpdateService::Ranges;
    // As long as the good partial file of 1000 bytes, so the server sees the same request and
    // answers 206. The wrong start shows only when the finished file is checked.
    const QByteArray junk(1000, 'j');
    const struct
    {
        const char *row;
        bool tmp;
        QByteArray tmpBytes;
        Ranges ranges;
        QByteArray range;
        int status;
        int result;
    } rows[] = {
        { "fresh", false, {}, Ranges::Honour, {}, 200, 1 },
        { "an empty .tmp sends no range", true, {}, Ranges::Honour, {}, 200, 1 },
        { "500 bytes are resumed after", true, installer.left(500), Ranges::Honour, "bytes=500-",
            206, 1 },
        { "a server that ignores the range rewrites the file", true, installer.left(1000),
            Ranges::Ignore, "bytes=1000-", 200, 1 },
        { "416 to a complete file hands it to the check", true, installer, Ranges::Honour,
            "bytes=200000-", 416, 1 },
        { "416 to a partial file: refused and deleted", true, installer.left(1000),
            Ranges::Refuse416, "bytes=1000-", 416, 0 },
        { "another file's bytes before the rest: refused and deleted", true, junk, Ranges::Honour,
            "bytes=1000-", 206, 0 },
    };
    // Status 416 occurs with both outcomes. A complete file of 200000 bytes asks from byte 200000,
    // one past the last, and passes the check; a file of 1000 bytes gets the same status and is
    // refused. The content decides, not the status.
    for (const auto &row : rows) {
        clean();
        server.service().failures().ranges = row.ranges;
        if (row.tmp) {
            ASSERT_TRUE(kxtest::writeFile(temporaryPath(), row.tmpBytes)) << row.row;
        }
        EXPECT_EQ(download(), row.result) << row.row;
        EXPECT_EQ(engine->DownloadResult(), row.result) << row.row;
        const QList<CLocalUpdateService::Fetch> fetches = installerFetches();
        // One request a row: a refused file is deleted, but not fetched again within the same
        // call.
        ASSERT_EQ(fetches.size(), 1) << row.row;
        EXPECT_EQ(fetches.front().range, row.range) << row.row;
        EXPECT_EQ(fetches.front().status, row.status) << row.row;
        if (row.result) {
            EXPECT_EQ(leftFiles(), kKept) << row.row;
            EXPECT_EQ(kxtest::readFile(engine->InstallerPath()), installer) << row.row;
            EXPECT_EQ(kxtest::readFile(engine->SignaturePath()), server.service().signature())
                << row.row;
            EXPECT_TRUE(engine->InstallerExists()) << row.row;
        } else {
            // Neither the refused file, nor its signature, nor a ".tmp" to resume stays.
            EXPECT_TRUE(leftFiles().isEmpty()) << row.row << leftFiles().join(' ').toStdString();
        }
    }
    // The downloads go into the user's own folder.
    EXPECT_EQ(kxtest::fileMode(engine->DownloadDir()), 0700u);
}

TEST_F(DownloadTest, ACutDownloadIsResumedWithItsProgressTakenFromTheWholeFile)
{
    RecordingProgressDialog dialog;
    engine->SetProgressDialog(&dialog);
    // Neither the setting nor the file is reset between the two downloads. The cut hits the first
    // answer, and the second one is sent whole.
    server.service().failures().cutAfter = 80000;

    EXPECT_EQ(download(), 0);
    EXPECT_EQ(kxtest::readFile(temporaryPath()), installer.left(80000));
    EXPECT_FALSE(engine->InstallerExists());
    ASSERT_FALSE(dialog.percents().isEmpty());
    // 80000 of 200000 bytes are 40 percent, the most that the first run can have shown.
    EXPECT_LE(dialog.percents().back(), 40u);

    // Drops the first run's messages, so that percents() below starts with the second run.
    dialog.messages.clear();
    EXPECT_EQ(download(), 1);
    const QList<CLocalUpdateService::Fetch> fetches = installerFetches();
    ASSERT_EQ(fetches.size(), 2);
    EXPECT_EQ(fetches.at(0).range, QByteArray());
    EXPECT_EQ(fetches.at(0).bytes, 80000);
    EXPECT_EQ(fetches.at(1).range, QByteArray("bytes=80000-"));
    EXPECT_EQ(fetches.at(1).status, 206);
    EXPECT_EQ(kxtest::readFile(engine->InstallerPath()), installer);
    EXPECT_FALSE(QFile::exists(temporaryPath()));
    // The percentages continue from what the file held: the offset counts in the total.
    const QList<quint64> percents = dialog.percents();
    ASSERT_FALSE(percents.isEmpty());
    // If the 120000 bytes still to come were taken as the total, the bar would fall back to about
    // 0 here.
    EXPECT_GE(percents.front(), 40u);
    for (int i = 0; i < percents.size(); ++i) {
        EXPECT_EQ(dialog.messages.at(i).message, unsigned(WM_DOWNLOAD_PROGRESS));
        // 100 is not posted: the bar stays below it even when the last bytes have come.
        EXPECT_LT(percents.at(i), 100u);
        if (i > 0) {
            EXPECT_GE(percents.at(i), percents.at(i - 1));
        }
    }
    // The engine keeps a pointer to the dialog and outlives this local, so the pointer is taken
    // back before the test returns.
    engine->SetProgressDialog(nullptr);
}

TEST_F(DownloadTest, ProgressGoesOnlyToADialogThatShowsIt)
{
    const struct
    {
        const char *row;
        bool dialog;
        bool showsProgress;
        int size;
        bool posted;
    } rows[] = {
        { "a dialog with a bar", true, true, 200000, true },
        { "under 1000 bytes", true, true, 999, false },
        { "a dialog without a bar", true, false, 200000, false },
        { "no dialog", false, true, 200000, false },
    };
    // The download succeeds in each row; dialog and size decide only whether percentages are
    // posted.
    for (const auto &row : rows) {
        clean();
        // The padding makes up the rest of the size, with 100 bytes counted for the script: 899
        // characters for 999, just under the bound, and 199900 for 200000. It comes after clean(),
        // which does not restore the installer.
        server.service().setInstaller(
            CLocalUpdateService::defaultScript() + QByteArray(row.size - 100, '#'));
        RecordingProgressDialog dialog;
        dialog.showsProgress = row.showsProgress;
        engine->SetProgressDialog(row.dialog ? &dialog : nullptr);
        EXPECT_EQ(download(), 1) << row.row;
        EXPECT_EQ(!dialog.percents().isEmpty(), row.posted) << row.row;
        // The dialog ends with this pass of the loop, so the engine must let go of it here.
        engine->SetProgressDialog(nullptr);
    }
}

TEST_F(DownloadTest, ADialogThatClosesStopsItsDownloadAndKeepsTheTmpFile)
{
    RecordingWindow window;
    // Set so that an error box, if one were asked for, would be recorded; without a window its
    // absence would prove nothing.
    app->m_pMainWnd = &window;
    RecordingProgressDialog dialog;
    // The dialog is closing from the start. The transfer still writes what it has received before
    // it stops, so some bytes are kept but no percentage is posted.
    dialog.cancelling = true;
    engine->SetProgressDialog(&dialog);
    EXPECT_EQ(download(), 0);
    EXPECT_TRUE(dialog.percents().isEmpty());
    const qint64 kept = QFileInfo(temporaryPath()).size();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, installer.size());
    // The kept bytes are an exact beginning of the installer, which a later download needs in
    // order to resume after them.
    EXPECT_EQ(kxtest::readFile(temporaryPath()), installer.left(int(kept)));
    // The user ended it: no error box follows.
    EXPECT_EQ(window.count(WM_SHOW_ERROR), 0);
    engine->SetProgressDialog(nullptr);
    app->m_pMainWnd = nullptr;
}

TEST_F(DownloadTest, ASuccessTakesOverTheForcedUpdateAndAFailureShowsAnError)
{
    RecordingWindow window;
    app->m_pMainWnd = &window;
    // The starting value is checked so that the true below can be put down to the download.
    ASSERT_FALSE(app->Settings()->ForceUpdate());
    EXPECT_EQ(download(), 1);
    EXPECT_TRUE(app->Settings()->ForceUpdate()); // the service's reply forces it
    EXPECT_TRUE(window.messages.isEmpty());
    EXPECT_EQ(engine->Downloading(), 0);

    // Without a publisher key nothing is fetched at all.
    clean();
    ASSERT_TRUE(writeSettings(QString(), server.caPath()));
    ASSERT_TRUE(start());
    // The main window is set after start() and ahead of the download, so that the error message
    // has somewhere to go.
    app->m_pMainWnd = &window;
    ASSERT_TRUE(checked());
    server.service().clearRecords();
    EXPECT_EQ(download(), 0);
    // Not even the signature is asked for: the download is turned down before its first request.
    EXPECT_TRUE(server.service().fetches().isEmpty());
    ASSERT_EQ(window.count(WM_SHOW_ERROR), 1);
    EXPECT_EQ(window.messages.front().wParam, 0u);
    // The message carries the engine's error code in lParam, and wParam stays 0.
    EXPECT_EQ(window.messages.front().lParam, engine->ErrorCode());
    app->m_pMainWnd = nullptr;
}

TEST_F(DownloadTest, TheTransfersRefuseErrorPagesLongRedirectChainsAndOtherSchemes)
{
    const QString dir = root() + QStringLiteral("/transfers/");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QByteArray bytes = LocalHttpServer::testBytes(5000);
    // n redirects on the plain listener, ending at the bytes.
    const auto redirects = [&](int n) {
        QString target = QStringLiteral("/test/bytes?size=5000");
        // Builds the chain from the inside out. Each pass encodes the whole target so far, because
        // its own "?" and "=" would otherwise be read as part of the outer query. With n = 2 the
        // bytes address ends up encoded twice and each redirect peels off one layer.
        for (int i = 0; i < n; ++i)
            target = QStringLiteral("/test/redirect?to=")
                + QString::fromLatin1(QUrl::toPercentEncoding(target));
        return server.http().httpUrl(target);
    };
    const struct
    {
        const char *row;
        QString url;
        QByteArray before; // the .tmp before; null: none
        int result;
        int done;
        QByteArray tmpAfter; // null: no .tmp
    } rows[] = {
        { "five redirects", redirects(5), QByteArray(), 0, 1, QByteArray() },
        { "six redirects", redirects(6), QByteArray(), 47, 0, QByteArray() },
        { "an error page is never kept", server.http().httpUrl(QStringLiteral("/test/status/500")),
            QByteArray(), 22, 0, QByteArray() },
        { "an error page leaves the partial file alone",
            server.http().httpUrl(QStringLiteral("/test/status/404")), "partial", 22, 0,
            "partial" },
        { "a redirect to another scheme",
            server.http().httpUrl(QStringLiteral("/test/redirect?to=file:///etc/passwd")),
            QByteArray(), 1, 0, QByteArray() },
        { "a cut answer keeps what came",
            server.http().httpUrl(QStringLiteral("/test/cut?size=100000")), QByteArray(), 18, 0,
            LocalHttpServer::testBytes(100000).left(50000) },
    };
    // done and result run opposite ways: success is done 1 with result 0. The first two rows mark
    // the limit, five redirects followed and the sixth refused. A failed transfer leaves the
    // ".tmp" file as far as good bytes came: 50000 of 100000 in the cut row, and "partial"
    // untouched by an error page.
    for (const auto &row : rows) {
        const QString tmp = dir + QStringLiteral("file.tmp");
        QFile::remove(tmp);
        QFile::remove(dir + QStringLiteral("file"));
        // Null and empty differ here: a null array means no file at all, whereas an empty one
        // would create a file of 0 bytes.
        if (!row.before.isNull()) {
            ASSERT_TRUE(kxtest::writeFile(tmp, row.before));
        }
        TransferOptions options;
        options.PauseMs = 0;
        // Neither value is a possible outcome, so a call that sets nothing is noticed.
        int result = -1;
        int done = -1;
        kxtest::runAside(
            [&] { done = DownloadToFile(row.url, QStringLiteral("file"), dir, options, &result); });
        EXPECT_EQ(result, row.result) << row.row;
        EXPECT_EQ(done, row.done) << row.row;
        EXPECT_EQ(QFile::exists(tmp), !row.tmpAfter.isNull()) << row.row;
        if (!row.tmpAfter.isNull()) {
            EXPECT_EQ(kxtest::readFile(tmp), row.tmpAfter) << row.row;
        }
        if (row.done) {
            EXPECT_EQ(kxtest::readFile(dir + QStringLiteral("file")), bytes) << row.row;
        }
    }

    // A name from the address must be a plain file name.
    int result = -1;
    // Called straight on this thread, unlike the transfers above: the name is refused, so no
    // answer from the server is needed.
    EXPECT_EQ(
        DownloadToFile(QStringLiteral("no-slash"), QString(), dir, TransferOptions(), &result), 0);
    EXPECT_EQ(DownloadToFile(QStringLiteral("https://127.0.0.1:1/x/.hidden"), QString(), dir,
                  TransferOptions()),
        0);

    // A GET keeps nothing of an error page or of a body beyond its bound.
    const struct
    {
        const char *row;
        QString url;
        qint64 max;
        int result;
    } gets[] = {
        { "404", server.http().httpUrl(QStringLiteral("/test/status/404")), 0, 22 },
        { "too long", server.http().httpUrl(QStringLiteral("/test/bytes?size=5000")), 4999, 23 },
        { "just fits", server.http().httpUrl(QStringLiteral("/test/bytes?size=5000")), 5000, 0 },
    };
    for (const auto &row : gets) {
        // HttpGet() appends to what the string holds and touches it only on success. With a bound
        // of 4999 the 5000 bytes are refused and none of them is left in it; with 5000 they fit,
        // so the bound itself is allowed.
        std::string response = "kept";
        TransferOptions options;
        options.MaxBodyBytes = row.max;
        kxtest::runAside([&] { result = HttpGet(response, options, WideToUtf8(row.url)); });
        EXPECT_EQ(result, row.result) << row.row;
        EXPECT_EQ(response,
            row.result ? std::string("kept") : "kept" + std::string(bytes.constData(), 5000))
            << row.row;
    }
}

TEST_F(DownloadTest, AnInstallerBehindARedirectBringsItsSignatureTheSameWay)
{
    const QString path = server.service().installerPath();
    server.service().setAnswer(0, false,
        QJsonObject { { QStringLiteral("version"), QStringLiteral("1.0.3") },
            { QStringLiteral("bundle"),
                server.http().httpsUrl(QStringLiteral("/test/redirect?to=") + path) } });
    // The check is repeated so that the engine takes up the redirecting address; clean() then
    // removes its traces from the records.
    ASSERT_TRUE(checked());
    clean();
    EXPECT_EQ(download(), 1);
    EXPECT_EQ(kxtest::readFile(engine->InstallerPath()), installer);
    EXPECT_EQ(kxtest::readFile(engine->SignaturePath()), server.service().signature());
    // The signature's address is the installer's with ".sig" at the end. As the path is the last
    // part of the query, the redirect leads to the signature too. It is fetched first, and the
    // redirects themselves do not count as fetches.
    ASSERT_EQ(server.service().fetches().size(), 2);
    EXPECT_EQ(server.service().fetches().at(0).path, path + QStringLiteral(".sig"));
}

TEST(HttpTransfer, HeaderLinesGoOutAsNameColonValue)
{
    // A bare listener: the request's bytes as they came.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    QByteArray request;
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = listener.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, [&request, socket] {
            // A request may arrive in several pieces, so they are collected, and the answer waits
            // for the blank line that ends the headers.
            request += socket->readAll();
            if (request.contains("\r\n\r\n")) {
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
                socket->disconnectFromHost();
            }
        });
    });
    TransferOptions options;
    options.Headers["lang"] = "ja";
    std::string response;
    int result = -1;
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.serverPort()) + "/c";
    // The listener's handlers run in this thread's event loop. The blocking request therefore runs
    // aside; made here, it would wait for an answer that this thread could not give.
    kxtest::runAside([&] { result = HttpGet(response, options, url); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(response, "{}");
    // The line break in front makes sure that the name starts the line, and the pattern allows no
    // space after the colon.
    EXPECT_TRUE(request.contains("\r\nlang:ja\r\n")) << request.constData();
    EXPECT_EQ(request.count("lang"), 1);

    // The form an open range takes after "bytes=", with a 64-bit offset. A null format gives an
    // empty string.
    EXPECT_EQ(FormatAnsi("%lld-", 500LL), "500-");
    EXPECT_EQ(FormatAnsi(nullptr), "");
    // The two characters take two and three bytes in UTF-8, so a conversion by single bytes would
    // not bring them back.
    EXPECT_EQ(
        Utf8ToWide(WideToUtf8(QStringLiteral("\u00fc\u4e2d"))), QStringLiteral("\u00fc\u4e2d"));
    EXPECT_EQ(WideToUtf8(QString()), "");
}
