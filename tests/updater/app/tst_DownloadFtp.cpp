// The FTP download connection against the in-test server: its login, its probe by listing and
// restart, and its transfer of a part.
#include "DownloadTest.h"
#include "FtpTestServer.h"
#include "KxTestLoop.h"

#include "updater/app/CDownloadFtp.h"

#include <QDate>
#include <QFile>

using kxtest::DownloadTest;
using kxtest::FtpTestServer;
using kxtest::localSeconds;

namespace {

class FtpConnectionTest : public DownloadTest
{
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        ASSERT_TRUE(server.ok());
        bytes = QByteArray(5000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        server.addFile("/pub/f.bin", { bytes, "Mar  3 12:05" });
    }
    void connect(CDownloadFtp &ftp)
    {
        ASSERT_TRUE(ftp.SetUrl(server.url(QStringLiteral("/pub/f.bin"))));
        ftp.SetLocalFile(folder() + QStringLiteral("f.tmp"));
    }
    QByteArray local() const
    {
        QFile file(folder() + QStringLiteral("f.tmp"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    FtpTestServer server;
    QByteArray bytes;
};

} // namespace

TEST_F(FtpConnectionTest, LogsInAsTheServerAsks)
{
    const struct
    {
        const char *row;
        bool userLogsIn;
        bool longGreeting;
        QString user;
        QString password;
        QByteArray accepted;
        bool ok;
        QStringList commands;
    } rows[] = {
        { "anonymous", false, false, QString(), QString(), {}, true,
            { QStringLiteral("USER anonymous"), QStringLiteral("PASS ") } },
        { "230 without a password", true, false, QString(), QString(), {}, true,
            { QStringLiteral("USER anonymous") } },
        { "a greeting of several lines", false, true, QStringLiteral("alice"), QStringLiteral("pw"),
            "pw", true, { QStringLiteral("USER alice"), QStringLiteral("PASS pw") } },
        { "a wrong password", false, false, QStringLiteral("alice"), QStringLiteral("no"), "pw",
            false, { QStringLiteral("USER alice"), QStringLiteral("PASS no") } },
        { "a line break in the user", false, false, QStringLiteral("a\r\nDELE x"),
            QStringLiteral("pw"), {}, false, {} },
    };
    for (const auto &row : rows) {
        FtpTestServer ftpServer;
        ftpServer.options().userLogsIn = row.userLogsIn;
        ftpServer.options().longGreeting = row.longGreeting;
        ftpServer.options().password = row.accepted;
        CDownloadFtp ftp;
        ASSERT_TRUE(ftp.SetUrl(ftpServer.url(QStringLiteral("/f.bin"))));
        if (!row.user.isNull())
            ftp.SetAuth(row.user, row.password);
        EXPECT_EQ(ftp.Connect(), row.ok) << row.row;
        ftp.CloseAll(DownloadOk);
        // The server has seen every command once the connection is closed.
        ASSERT_TRUE(kxtest::waitUntil(
            [&] { return ftpServer.peer().connections() <= 1 && !ftpServer.peer().busy(); }, 30000))
            << row.row;
        EXPECT_EQ(ftpServer.commands(), row.commands) << row.row;
    }
}

TEST_F(FtpConnectionTest, TheProbeLearnsSizeTimeAndRestart)
{
    CDownloadFtp probe;
    connect(probe);
    EXPECT_EQ(probe.Probe(), DownloadOk);
    EXPECT_TRUE(probe.RangeSupported());
    EXPECT_EQ(probe.ContentLength(), 5000);
    EXPECT_EQ(probe.LastModified(), localSeconds(QDate::currentDate().year(), 3, 3, 12, 5));
    EXPECT_EQ(server.commands(),
        (QStringList { QStringLiteral("USER anonymous"), QStringLiteral("PASS "),
            QStringLiteral("TYPE A"), QStringLiteral("REST 1"), QStringLiteral("REST 0"),
            QStringLiteral("PASV"), QStringLiteral("LIST /pub/f.bin") }));

    // A server that cannot restart is asked nothing more about it.
    FtpTestServer plain;
    plain.options().restReply = 502;
    plain.addFile("/f.bin", { bytes, "Mar  3  2019" });
    CDownloadFtp other;
    ASSERT_TRUE(other.SetUrl(plain.url(QStringLiteral("/f.bin"))));
    EXPECT_EQ(other.Probe(), DownloadOk);
    EXPECT_FALSE(other.RangeSupported());
    EXPECT_FALSE(plain.commands().contains(QStringLiteral("REST 0")));
    EXPECT_EQ(other.LastModified(), localSeconds(2019, 3, 3));

    // A file the server does not have is a network failure.
    CDownloadFtp missing;
    ASSERT_TRUE(missing.SetUrl(server.url(QStringLiteral("/none.bin"))));
    EXPECT_EQ(missing.Probe(), DownloadNetworkFailed);
}

TEST_F(FtpConnectionTest, APartRestartsAndRetrievesItsBytes)
{
    CDownloadFtp ftp;
    connect(ftp);
    ftp.SetIndex(0);
    EXPECT_EQ(ftp.Start(0, 5000, 0), DownloadOk);
    EXPECT_EQ(local(), bytes);
    EXPECT_EQ(server.commands().mid(2),
        (QStringList { QStringLiteral("TYPE I"), QStringLiteral("PASV"), QStringLiteral("REST 0"),
            QStringLiteral("RETR /pub/f.bin") }));

    // Resumed: the rest from where the part stands.
    QFile::remove(folder() + QStringLiteral("f.tmp"));
    server.clearCommands();
    CDownloadFtp resumed;
    connect(resumed);
    resumed.SetIndex(0);
    EXPECT_EQ(resumed.Start(1000, 4000, 1500), DownloadOk);
    EXPECT_TRUE(server.commands().contains(QStringLiteral("REST 2500")));
    EXPECT_EQ(local().mid(2500), bytes.mid(2500));
    EXPECT_EQ(resumed.GetDone(), 4000);
}

// The 227 answer's address is not followed: the data connection goes to the server the
// control connection is on.
TEST_F(FtpConnectionTest, TheDataConnectionGoesToTheControlPeer)
{
    server.options().passiveHost = "10,0,0,5";
    CDownloadFtp ftp;
    connect(ftp);
    ftp.SetIndex(0);
    EXPECT_EQ(ftp.Start(0, -1, 0), DownloadOk);
    EXPECT_EQ(local(), bytes);
}

TEST_F(FtpConnectionTest, ACutTransferIsANetworkFailureAndIsResumed)
{
    server.options().cutAfter = 1000;
    server.setCuts(1);
    CDownloadFtp ftp;
    connect(ftp);
    ftp.SetIndex(0);
    // The second of the three attempts goes on from the first one's end.
    EXPECT_EQ(ftp.Start(0, 5000, 0), DownloadOk);
    EXPECT_EQ(local(), bytes);
    QStringList rests;
    for (const QString &command : server.commands()) {
        if (command.startsWith(QLatin1String("REST")))
            rests << command;
    }
    EXPECT_EQ(rests, (QStringList { QStringLiteral("REST 0"), QStringLiteral("REST 1000") }));

    // Cut every time, with the network gone: the part's last code.
    network->setAlive(false);
    QFile::remove(folder() + QStringLiteral("f.tmp"));
    server.setCuts(-1);
    CDownloadFtp cut;
    connect(cut);
    cut.SetIndex(0);
    EXPECT_EQ(cut.Start(0, 5000, 0), DownloadOffline);
    EXPECT_EQ(cut.GetDone(), 3000);
}

// A server that cannot restart still sends a whole file; a part that would need a restart
// there fails instead of writing the file's start at its offset.
TEST_F(FtpConnectionTest, AServerWithoutRestartServesOnlyWholeFiles)
{
    server.options().restReply = 502;
    CDownloadFtp whole;
    connect(whole);
    whole.SetIndex(0);
    EXPECT_EQ(whole.Start(0, 5000, 0), DownloadOk);
    EXPECT_EQ(local(), bytes);

    QFile::remove(folder() + QStringLiteral("f.tmp"));
    server.clearCommands();
    CDownloadFtp resumed;
    connect(resumed);
    resumed.SetIndex(0);
    EXPECT_EQ(resumed.Start(0, 5000, 1000), DownloadNetworkFailed);
    EXPECT_FALSE(server.commands().contains(QStringLiteral("RETR /pub/f.bin")));
    EXPECT_EQ(local(), QByteArray());
}
