// The command line the client starts the updater with, and the token on standard input.
#include "UpdaterAppTest.h"

#include "updater/app/UpdaterLog.h"

#include <unistd.h>

using kxtest::UpdaterAppTest;

namespace {

// The parser counts from the program's path at position 0, so a row's first entry becomes argument
// 1 and its eighth, the token, argument 8.
QStringList withProgram(QStringList arguments)
{
    arguments.prepend(QStringLiteral("/opt/velka/Liftgate/Liftgate"));
    return arguments;
}

} // namespace

TEST_F(UpdaterAppTest, ReadsTheArgumentsByPosition)
{
    const struct
    {
        const char *row;
        QStringList arguments;
        // Four arguments are the least that parse. With three the parse fails, but the getters are
        // still checked and give 0 and empty strings.
        bool parsed;
        // Leading digits are what counts: " 77abc" gives window 77 and "1x" gives mode 1. A number
        // left out gives 0.
        quint32 window;
        int mode;
        QString server;
        QString token;
        // The server address, with a separator added if it lacks one, then the fixed path and the
        // percent-encoded token. Without a server only the relative address remains.
        QString checkUrl;
    } rows[] = {
        { "three arguments end at once", { "VelkaConnectUpdate", "Velka", "1.0.2" }, false, 0, 0,
            {}, {}, "app/checkupdate?accessToken=" },
        { "four give mode 0 and no server", { "VelkaConnectUpdate", "Velka", "1.0.2", "/enu" },
            true, 0, 0, {}, {}, "app/checkupdate?accessToken=" },
        { "all eight",
            { "VelkaConnectUpdate", "Velka", "1.0.2", "/chs", "1234567", "2", "https://u.example/",
                "t0k3n" },
            true, 1234567, 2, "https://u.example/", "t0k3n",
            "https://u.example/app/checkupdate?accessToken=t0k3n" },
        { "an empty server address stays argument 7",
            { "VelkaConnectUpdate", "Velka", "1.0.2", "/enu", "9", "1", "", "tok" }, true, 9, 1, {},
            "tok", "app/checkupdate?accessToken=tok" },
        { "a token holding & and = is percent-encoded in the address",
            { "VelkaConnectUpdate", "Velka", "1.0.2", "/enu", "9", "0", "https://u/", "a&b=c d" },
            true, 9, 0, "https://u/", "a&b=c d",
            "https://u/app/checkupdate?accessToken=a%26b%3Dc%20d" },
        { "a server address without its closing separator gets one",
            { "VelkaConnectUpdate", "Velka", "1.0.2", "/enu", "9", "1", "https://u/mam-api", "t" },
            true, 9, 1, "https://u/mam-api", "t",
            "https://u/mam-api/app/checkupdate?accessToken=t" },
        { "numbers are read as far as they go",
            { "VelkaConnectUpdate", "Velka", "1.0.2", "/enu", " 77abc", "1x" }, true, 77, 1, {}, {},
            "app/checkupdate?accessToken=" },
    };
    for (const auto &row : rows) {
        CMainApp parsed;
        parsed.SetArguments(withProgram(row.arguments));
        EXPECT_EQ(parsed.ParseCommandLine(), row.parsed) << row.row;
        EXPECT_EQ(parsed.ClientWindow(), row.window) << row.row;
        EXPECT_EQ(parsed.Mode(), row.mode) << row.row;
        EXPECT_EQ(parsed.ServerUrl(), row.server) << row.row;
        EXPECT_EQ(parsed.AccessToken(), row.token) << row.row;
        EXPECT_EQ(parsed.BuildCheckUrl(), row.checkUrl) << row.row;
        if (row.parsed) {
            EXPECT_EQ(parsed.UpdateName(), QStringLiteral("VelkaConnectUpdate")) << row.row;
            EXPECT_EQ(parsed.CompanyWord(), QStringLiteral("Velka")) << row.row;
            EXPECT_EQ(parsed.ClientVersion(), QStringLiteral("1.0.2")) << row.row;
        }
    }
    // Secrets given to the log are kept outside the objects that parsed them, so they are dropped
    // here before they can mask text in a later test of this process.
    UpdaterLog::clearSecrets();
}

TEST_F(UpdaterAppTest, ThreeArgumentsEndWithoutAnyTrace)
{
    app->SetArguments(withProgram({ "VelkaConnectUpdate", "Velka", "1.0.2" }));
    // The start is refused, yet the exit code is 0: the updater ends quietly instead of reporting
    // an error.
    EXPECT_FALSE(app->InitInstance());
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_TRUE(boxes->shown().isEmpty());
    EXPECT_TRUE(windows->calls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(appData() + QStringLiteral("/VelkaConnectUpdate")));
    // SetUp made the runtime folder itself, so the check is that it stayed empty, with no lock
    // file in it.
    EXPECT_TRUE(QDir(runtimeDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(UpdaterAppTest, NamesItsLockAndDataFolderOnlyByAPlainName)
{
    const struct
    {
        const char *name;
        // ASCII letters, digits, dots, underscores and hyphens make a plain name. A separator, a
        // blank, a non-ASCII letter, an empty name or one of the two dot folders gives way to the
        // fixed name "Liftgate".
        const char *used;
    } rows[] = {
        { "VelkaConnectUpdate", "VelkaConnectUpdate" },
        { "ok.name_1-2", "ok.name_1-2" },
        { ".hidden", ".hidden" },
        { "../../evil", "Liftgate" },
        { "a/b", "Liftgate" },
        { "a\\b", "Liftgate" },
        { ".", "Liftgate" },
        { "..", "Liftgate" },
        { "", "Liftgate" },
        { "with blank", "Liftgate" },
        { "Ünïcode", "Liftgate" },
    };
    for (const auto &row : rows) {
        CMainApp named;
        named.SetProgramDir(programDir());
        named.SetArguments(arguments(QStringLiteral("/enu"), QString::fromUtf8(row.name)));
        // An unusable name is replaced, not rejected: the parse succeeds for each row.
        ASSERT_TRUE(named.ParseCommandLine()) << row.name;
        EXPECT_EQ(named.UpdateName(), QLatin1String(row.used)) << row.name;
        named.InitPaths();
        EXPECT_EQ(named.DataDir(),
            appData() + QLatin1Char('/') + QLatin1String(row.used) + QLatin1Char('/'))
            << row.name;
    }
    // Two levels up from Program/Liftgate/ is the root of the tree, where "../../evil" would end
    // if it were joined to the program folder.
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/evil")));
    UpdaterLog::clearSecrets();
}

TEST_F(UpdaterAppTest, DerivesItsFoldersAndSystemFlags)
{
    app->SetArguments(arguments(QStringLiteral("/enu")));
    ASSERT_TRUE(app->ParseCommandLine());
    app->InitPaths();
    EXPECT_EQ(app->ExeDir(), programDir());
    EXPECT_EQ(app->SkinDir(), programDir() + QStringLiteral("Skin/Liftgate/"));
    EXPECT_EQ(app->DataDir(), appData() + QStringLiteral("/VelkaConnectUpdate/"));
    // InitPaths has also created the folder, open to its owner only.
    EXPECT_EQ(kxtest::fileMode(app->DataDir()), 0700u);
    // A current system takes every later-version branch.
    EXPECT_EQ(app->IsVistaOrLater() + app->IsWin7OrLater() + app->IsWin8OrLater(), 3);

    const struct
    {
        int major;
        int minor;
        // The flags switch on at 6.0, 6.1 and 6.2 and stay on above. 5.2 has a high minor number
        // but an older major one, so none of them is set.
        int vista, seven, eight;
    } rows[] = { { 5, 2, 0, 0, 0 }, { 6, 0, 1, 0, 0 }, { 6, 1, 1, 1, 0 }, { 6, 2, 1, 1, 1 } };
    for (const auto &row : rows) {
        os->majorVer = row.major;
        os->minorVer = row.minor;
        // Each call reads the system's version again, so one object serves for all the rows.
        app->InitPaths();
        EXPECT_EQ(app->IsVistaOrLater(), row.vista) << row.major << "." << row.minor;
        EXPECT_EQ(app->IsWin7OrLater(), row.seven) << row.major << "." << row.minor;
        EXPECT_EQ(app->IsWin8OrLater(), row.eight) << row.major << "." << row.minor;
    }

    // Without per-user data the program folder is the data folder.
    app->SetPerUserData(0);
    app->InitPaths();
    EXPECT_EQ(app->DataDir(), programDir());
    UpdaterLog::clearSecrets();
}

TEST(UpdaterInput, ReadsTheTokenLineAndNothingAfterIt)
{
    const struct
    {
        const char *row;
        QByteArray written;
        // With the write end open, a read beyond the line feed would either take bytes meant for
        // the next reader or wait for ever.
        bool keepOpen;
        // The line without its line feed and a carriage return before it, decoded as UTF-8. 4096
        // bytes are the limit: at the 4097th the reader gives up, which is why that row still
        // finds its line feed in the pipe.
        QString token;
        QByteArray left; // what the next reader of the pipe still finds
    } rows[] = {
        { "a line", "t0ken\n", false, "t0ken", "" },
        { "without its line feed", "t0ken", false, "t0ken", "" },
        { "the pipe left open after the line", "t0ken\nmore", true, "t0ken", "more" },
        { "a line ending in a carriage return", "t0ken\r\n", false, "t0ken", "" },
        { "nothing at all", "", false, "", "" },
        { "UTF-8", "t\xC3\xB6ken\n", false, QStringLiteral("töken"), "" },
        { "the longest line", QByteArray(4096, 'a') + "\nb", true, QString(4096, 'a'), "b" },
        { "a longer line is no token", QByteArray(4097, 'a') + "\n", false, "", "\n" },
    };
    for (const auto &row : rows) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // A row is written whole before anything reads it, so it must fit the pipe's buffer: the
        // longest is 4098 bytes, far below the 64 KiB that Linux gives a pipe by default.
        ASSERT_EQ(::write(fds[1], row.written.constData(), size_t(row.written.size())),
            row.written.size());
        if (!row.keepOpen) {
            ::close(fds[1]);
            fds[1] = -1;
        }
        EXPECT_EQ(CMainApp::ReadInputLine(fds[0]), row.token) << row.row;
        if (fds[1] >= 0)
            ::close(fds[1]);
        QByteArray left(8192, '\0');
        // With the write end closed by now, an empty pipe reads as its end and does not block.
        const ssize_t n = ::read(fds[0], left.data(), size_t(left.size()));
        left.truncate(int(qMax<ssize_t>(0, n)));
        EXPECT_EQ(left, row.left) << row.row;
        ::close(fds[0]);
    }
    // A closed input gives no token.
    EXPECT_TRUE(CMainApp::ReadInputLine(-1).isEmpty());
}

TEST_F(UpdaterAppTest, TakesTheTokenFromStandardInputForADash)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const QByteArray line = "s3cret&x=1\n";
    ASSERT_EQ(::write(fds[1], line.constData(), size_t(line.size())), line.size());
    QStringList args = arguments(QStringLiteral("/enu"));
    // A dash in the token's place asks for the token from the input, which keeps the token itself
    // out of the process's argument list.
    args.last() = QStringLiteral("-");
    app->SetArguments(args);
    app->SetTokenInput(fds[0]);
    ASSERT_TRUE(app->ParseCommandLine()); // the write end stays open: no waiting past the line
    EXPECT_EQ(app->AccessToken(), QStringLiteral("s3cret&x=1"));
    EXPECT_EQ(app->BuildCheckUrl(),
        QStringLiteral("https://updates.example/app/checkupdate?accessToken=s3cret%26x%3D1"));
    // From now on the token is masked in every line written.
    EXPECT_EQ(UpdaterLog::masked(QStringLiteral("url ") + app->BuildCheckUrl()),
        QStringLiteral("url https://updates.example/app/checkupdate?accessToken=***"));
    EXPECT_EQ(UpdaterLog::masked(QStringLiteral("s3cret&x=1")), QStringLiteral("***"));
    ::close(fds[0]);
    ::close(fds[1]);
    UpdaterLog::clearSecrets();
}

TEST(UpdaterLog, ASecretInsideAnotherLeavesNothingOfEitherInView)
{
    UpdaterLog::clearSecrets();
    // A token of one character is found inside its own encoding.
    UpdaterLog::addSecret(QStringLiteral("%"));
    // Each shorter secret is added before the longer one that holds it. Replacing in that order
    // would turn "%25" into "***25" and "alice-access-token" into "alice-access-***", so the
    // longer ones have to win.
    UpdaterLog::addSecret(QStringLiteral("%25"));
    UpdaterLog::addSecret(QStringLiteral("token"));
    UpdaterLog::addSecret(QStringLiteral("alice-access-token"));
    EXPECT_EQ(UpdaterLog::masked(QStringLiteral("a=%25 b=alice-access-token c=token d=%")),
        QStringLiteral("a=*** b=*** c=*** d=***"));
    UpdaterLog::clearSecrets();
}
