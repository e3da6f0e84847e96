// The client program as a process against the local server of this test: it signs in by
// itself from a seeded login, starts the updater with the token on standard input, takes the
// updater's messages and ends when asked, leaving the updater running.
#include "KxClientCoreTest.h"
#include "KxClientProcess.h"
#include "KxOtherUser.h"
#include "KxX11Input.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "platform/CWindowMessageFrame.h"
#include "platform/CWindowMessages.h"
#include "platform/IWindowMessages.h"

#include <QFile>
#include <QStandardPaths>

#include <X11/keysym.h>

#include <csignal>

namespace {

using kxtest::waitUntil;

const QString kLoginTitle = QStringLiteral("VelkaConnect_login_form");

// The fake updater records what it got, its pid, and stays.
const QByteArray kFakeUpdater = "#!/bin/sh\n"
                                "out=\"$(dirname \"$0\")\"\n"
                                "echo $$ > \"$out/pid\"\n"
                                "cat > \"$out/stdin\"\n"
                                "printf '%s\\n' \"$@\" > \"$out/args.tmp\"\n"
                                "mv \"$out/args.tmp\" \"$out/args\"\n"
                                "exec sleep 600\n";

class ClientProcessX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override { startClientCore(kxclienttest::kClientFixture); }
    void TearDown() override
    {
        for (const qint64 pid : m_updaterPids)
            ::kill(pid_t(pid), SIGKILL);
        kxclienttest::ClientCoreTest::TearDown();
    }
    kxclienttest::ClientProcess::Servers ours() const
    {
        return kxclienttest::ClientProcess::serversOf(*servers, s_ca->caPath());
    }
    static QString read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The updater's arguments once the client started it (signed in), and its pid kept for
    // the tear-down.
    QStringList waitForUpdater(kxclienttest::ClientProcess &client)
    {
        const QString folder = client.programDir() + QStringLiteral("/Liftgate/");
        if (!waitUntil([&] { return QFile::exists(folder + "args"); }, 30000))
            return {};
        if (const qint64 pid = read(folder + "pid").trimmed().toLongLong(); pid > 0)
            m_updaterPids << pid;
        return read(folder + "args").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QList<qint64> m_updaterPids;
};

} // namespace

TEST_F(ClientProcessX11, SignsInStartsTheUpdaterAndEndsWhenItAsks)
{
    kxclienttest::ClientProcess client;
    QString error;
    ASSERT_TRUE(client.install(ours(), &error)) << error.toStdString();
    ASSERT_TRUE(client.seedLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"), true));
    // The fake updater records what it got, its pid, and stays.
    ASSERT_TRUE(client.addProgram(QStringLiteral("Liftgate/Liftgate"), kFakeUpdater));
    ASSERT_TRUE(client.start());
    const quint32 window = client.waitForLoginWindow();
    ASSERT_NE(window, 0u) << client.output().toStdString();

    const QString folder = client.programDir() + QStringLiteral("/Liftgate/");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(folder + "args"); }, 30000))
        << client.output().toStdString();
    const QStringList args = read(folder + "args").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The update service is the one the login reply named.
    ASSERT_EQ(args.size(), 8) << read(folder + "args").toStdString();
    EXPECT_EQ(args.at(0), QStringLiteral("VelkaConnectUpdate"));
    EXPECT_EQ(args.at(1), QStringLiteral("Velka"));
    EXPECT_EQ(args.at(2), QStringLiteral("1.0.2"));
    EXPECT_EQ(args.at(3), QStringLiteral("/enu"));
    EXPECT_EQ(args.at(4), QString::number(window));
    EXPECT_EQ(args.at(5), QStringLiteral("1"));
    EXPECT_TRUE(args.at(6).startsWith(QStringLiteral("http"))) << args.at(6).toStdString();
    EXPECT_EQ(args.last(), QStringLiteral("-"));
    const QString token = read(folder + "stdin").trimmed();
    EXPECT_FALSE(token.isEmpty());
    EXPECT_FALSE(read(folder + "args").contains(token));
    const qint64 updaterPid = read(folder + "pid").trimmed().toLongLong();
    ASSERT_GT(updaterPid, 0);
    m_updaterPids << updaterPid;

    // The embedded browser's module, loaded once the login showed, found every symbol it takes
    // from the program.
    EXPECT_TRUE(
        waitUntil([&] { return client.output().contains("the embedded browser started"); }, 30000))
        << client.output().toStdString();

    qint64 answer = 0;
    ASSERT_TRUE(client.messages().sendMessage(window,
        IWindowMessages::registerMessage(QStringLiteral("notify_check_update")), 0, 0, &answer));
    EXPECT_EQ(answer, 1) << "the signed-in user's setting was switched off and saved";
    ASSERT_TRUE(client.quit());
    EXPECT_EQ(client.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0) << client.output().toStdString();
    EXPECT_EQ(::kill(pid_t(updaterPid), 0), 0) << "the updater outlives the client";
}

// Two clients of one user share its runtime folder: both sign in, each window keeps its own id,
// and once one dies leaving its socket behind, a lookup by title still answers the live one.
TEST_F(ClientProcessX11, TwoClientsOfOneUserSignInSideBySide)
{
    kxclienttest::ClientProcess first;
    kxclienttest::ClientProcess second;
    second.shareRuntimeWith(first);
    const struct
    {
        kxclienttest::ClientProcess &client;
        const char *user;
        const char *password;
    } rows[] = { { first, "alice", "alice-pass" }, { second, "bob", "bob-pass" } };
    quint32 windows[2] = {};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(rows[i].user);
        auto &client = rows[i].client;
        QString error;
        ASSERT_TRUE(client.install(ours(), &error)) << error.toStdString();
        ASSERT_TRUE(client.seedLogin(
            QString::fromLatin1(rows[i].user), QString::fromLatin1(rows[i].password), true));
        ASSERT_TRUE(client.addProgram(QStringLiteral("Liftgate/Liftgate"), kFakeUpdater));
        ASSERT_TRUE(client.start());
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(rows[i].user);
        auto &client = rows[i].client;
        windows[i] = client.waitForLoginWindow();
        ASSERT_NE(windows[i], 0u) << client.output().toStdString();
        const QStringList args = waitForUpdater(client);
        ASSERT_EQ(args.size(), 8) << "not signed in: " << client.output().toStdString();
        EXPECT_EQ(args.at(4), QString::number(windows[i])) << "the updater answers its own client";
    }
    ASSERT_NE(windows[0], windows[1]);

    const quint32 found = second.messages().findWindow(kLoginTitle);
    EXPECT_TRUE(found == windows[0] || found == windows[1]) << found;

    first.kill();
    EXPECT_EQ(second.messages().findWindow(kLoginTitle), windows[1])
        << "a killed client leaves its socket; the lookup passes over it";
    qint64 answer = 0;
    ASSERT_TRUE(second.messages().sendMessage(windows[1],
        IWindowMessages::registerMessage(QStringLiteral("notify_check_update")), 0, 0, &answer));
    EXPECT_EQ(answer, 1);
    ASSERT_TRUE(second.quit());
    EXPECT_EQ(second.exitCode(), 0) << second.output().toStdString();
}

// The desktop's lock, told by a screen saver on a bus of the test's own: a client set to sign
// out when away closes its session while the desktop is locked and signs in again once it is
// unlocked.
TEST_F(ClientProcessX11, TheDesktopsLockClosesTheSessionAndItsUnlockReopensIt)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString sender = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (daemon.isEmpty() || sender.isEmpty())
        GTEST_SKIP() << "no dbus-daemon or dbus-send";
    QProcess bus;
    bus.start(daemon,
        { QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1") });
    ASSERT_TRUE(bus.waitForStarted(10000));
    QString address;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (bus.canReadLine())
                address = QString::fromUtf8(bus.readLine()).trimmed();
            return !address.isEmpty() || bus.state() == QProcess::NotRunning;
        },
        10000));
    ASSERT_FALSE(address.isEmpty()) << bus.readAllStandardError().toStdString();
    const auto screenSaver = [&](bool active) {
        QProcess::execute(sender,
            { QStringLiteral("--bus=") + address, QStringLiteral("--type=signal"),
                QStringLiteral("/org/freedesktop/ScreenSaver"),
                QStringLiteral("org.freedesktop.ScreenSaver.ActiveChanged"),
                active ? QStringLiteral("boolean:true") : QStringLiteral("boolean:false") });
    };

    kxclienttest::ClientProcess client;
    QString error;
    ASSERT_TRUE(client.install(ours(), &error)) << error.toStdString();
    QFile settings(client.programDir() + QStringLiteral("/settings/user.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[mainpanel]\nAutoLogoutWhenIdelNew=1\n");
    settings.close();
    ASSERT_TRUE(client.seedLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"), true));
    client.setEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    ASSERT_TRUE(client.start());
    ASSERT_NE(client.waitForLoginWindow(), 0u) << client.output().toStdString();
    const auto online = [&] { return servers->imServer()->isOnline(QStringLiteral("alice")); };
    ASSERT_TRUE(waitUntil(online, 30000)) << client.output().toStdString();

    // The watcher starts listening once the login is handled: the signal is repeated until
    // the session goes (a lock already seen is not reported again).
    EXPECT_TRUE(waitUntil(
        [&] {
            screenSaver(true);
            return !online();
        },
        30000))
        << client.output().toStdString();
    EXPECT_TRUE(waitUntil(
        [&] {
            screenSaver(false);
            return online();
        },
        60000))
        << client.output().toStdString();
    EXPECT_TRUE(client.quit());
    bus.kill();
    bus.waitForFinished(10000);
}

// The login form takes messages only from its own user, by the peer's credentials: a process of
// another uid asking it to quit is refused and the client goes on.
TEST_F(ClientProcessX11, AQuitFromAnotherUidIsRefusedByItsCredentials)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "a child of another uid needs root";
    kxclienttest::ClientProcess client;
    QString error;
    ASSERT_TRUE(client.install(ours(), &error)) << error.toStdString();
    ASSERT_TRUE(client.start());
    const quint32 window = client.waitForLoginWindow();
    ASSERT_NE(window, 0u) << client.output().toStdString();

    WindowMessage m;
    m.kind = WindowMessage::Sent;
    m.name = QStringLiteral("notify_app_quit");
    const QString path = client.windowsFolder() + QLatin1Char('/') + QString::number(window)
        + QLatin1Char('-') + CWindowMessages::titleKey(kLoginTitle);
    EXPECT_EQ(kxtest::writeAsOtherUid(path, CWindowMessageFrame::encode(m)), 0)
        << "closed without an answer";

    // Connections are taken in order: once this one is answered, the other was refused.
    qint64 answer = -1;
    EXPECT_TRUE(client.messages().sendMessage(window,
        IWindowMessages::registerMessage(QStringLiteral("notify_check_update")), 0, 0, &answer));
    EXPECT_EQ(client.process().state(), QProcess::Running) << client.output().toStdString();
    ASSERT_TRUE(client.quit());
    EXPECT_EQ(client.exitCode(), 0) << client.output().toStdString();
}

// An installation the application object cannot start on (no app key): the program shows its
// warning, and once the user closes it ends with a failure's code, not 0.
TEST_F(ClientProcessX11, AFailedStartShowsItsWarningAndExitsWithOne)
{
    kxtest::X11Input input;
    ASSERT_TRUE(input.isValid());
    kxclienttest::ClientProcess client;
    kxclienttest::ClientProcess::Servers servers = ours();
    servers.appKey.clear();
    QString error;
    ASSERT_TRUE(client.install(servers, &error)) << error.toStdString();
    ASSERT_TRUE(client.start());
    unsigned long box = 0;
    ASSERT_TRUE(
        waitUntil([&] { return (box = input.findWindow(QStringLiteral("Warning"))) != 0; }, 30000))
        << client.output().toStdString();
    input.focus(box);
    input.tapKey(XK_Return);
    ASSERT_TRUE(client.waitForExit());
    EXPECT_EQ(client.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 1) << client.output().toStdString();
}

// The sign-in shell's start loads neither web engine: the embedded browser comes later, from
// its module beside the program, and the message view's QtWebKit with the main window's.
TEST_F(ClientProcessX11, TheStartLoadsNoWebEngine)
{
    kxclienttest::ClientProcess client;
    QString error;
    ASSERT_TRUE(client.install(ours(), &error)) << error.toStdString();
    QProcess loader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The dynamic loader lists what the program needs at its start, and runs nothing of it.
    env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    loader.setProcessEnvironment(env);
    loader.start(client.programDir() + QStringLiteral("/VelkaConnect"), QStringList());
    ASSERT_TRUE(loader.waitForFinished(30000));
    const QString libraries = QString::fromLocal8Bit(loader.readAllStandardOutput());
    ASSERT_TRUE(libraries.contains(QStringLiteral("libQt5Widgets"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt5WebEngine"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt5WebKit"))) << libraries.toStdString();
    // Nor libcurl (loaded at the first curl request) or QtMultimedia (the voice clips' library,
    // which only the main window's module needs), with the dozens of libraries each brings.
    for (const char *name : { "libcurl", "libQt5Multimedia", "libKxCore2Voice", "libpulse" })
        EXPECT_FALSE(libraries.contains(QLatin1String(name))) << name << libraries.toStdString();
    EXPECT_TRUE(QFile::exists(client.programDir() + QStringLiteral("/libVelkaConnectBrowser.so")));
}

namespace {

// The shared objects a running process has mapped.
QString mappedLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
}

} // namespace

// The login's start loads no QtWebKit, not even once the login shows and the embedded browser
// started: the message view is the main window's module's, which the first login loads.
TEST_F(ClientProcessX11, TheLoginsStartLoadsNoQtWebKitTheFirstLoginLoadsIt)
{
    kxclienttest::ClientProcess waiting;
    QString error;
    ASSERT_TRUE(waiting.install(ours(), &error)) << error.toStdString();
    waiting.setEnvironment(QStringLiteral("KX_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    ASSERT_TRUE(waiting.start());
    ASSERT_TRUE(waitUntil([&] { return waiting.output().contains("kx-first-paint"); }, 30000))
        << waiting.output().toStdString();
    QString mapped = mappedLibraries(waiting.process().processId());
    ASSERT_TRUE(mapped.contains(QStringLiteral("libQt5Widgets"))) << mapped.toStdString();
    EXPECT_FALSE(mapped.contains(QStringLiteral("libQt5WebKit"))) << mapped.toStdString();
    for (const char *name : { "libcurl", "libQt5Multimedia", "libKxCore2Voice" })
        EXPECT_FALSE(mapped.contains(QLatin1String(name))) << name << mapped.toStdString();
    ASSERT_TRUE(
        waitUntil([&] { return waiting.output().contains("the embedded browser started"); }, 30000))
        << waiting.output().toStdString();
    mapped = mappedLibraries(waiting.process().processId());
    EXPECT_FALSE(mapped.contains(QStringLiteral("libQt5WebKit"))) << mapped.toStdString();
    EXPECT_FALSE(waiting.output().contains("the main window module is loaded"));
    ASSERT_TRUE(waiting.quit());

    // The same program signed in has its main window, and QtWebKit with it.
    kxclienttest::ClientProcess signedIn;
    ASSERT_TRUE(signedIn.install(ours(), &error)) << error.toStdString();
    ASSERT_TRUE(signedIn.seedLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"), true));
    ASSERT_TRUE(signedIn.start());
    ASSERT_TRUE(waitUntil(
        [&] { return signedIn.output().contains("the main window module is loaded"); }, 30000))
        << signedIn.output().toStdString();
    mapped = mappedLibraries(signedIn.process().processId());
    EXPECT_TRUE(mapped.contains(QStringLiteral("libQt5WebKit"))) << mapped.toStdString();
    EXPECT_TRUE(mapped.contains(QStringLiteral("libVelkaConnectMainWindow.so")));
    EXPECT_TRUE(mapped.contains(QStringLiteral("libKxCore2Voice"))) << mapped.toStdString();
    ASSERT_TRUE(signedIn.quit());
    EXPECT_EQ(signedIn.exitCode(), 0) << signedIn.output().toStdString();
}

// An installation whose main window module is missing, is no shared object or is another one:
// the login that needs it shows an error box naming the reason and, once it is closed, the client
// ends with a failure's code instead of crashing or staying signed in without a window.
TEST_F(ClientProcessX11, ABrokenMainWindowModuleEndsTheClientWithItsErrorAndOne)
{
    kxtest::X11Input input;
    ASSERT_TRUE(input.isValid());
    struct Row
    {
        const char *name;
        QByteArray content; // empty: no file
        const char *reason;
    };
    const QString other = QStringLiteral(KX_CLIENT_OTHER_MODULE);
    QFile otherFile(other);
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly)) << other.toStdString();
    const Row rows[] = {
        { "missing", QByteArray(), "No such file" },
        { "not a shared object", QByteArray("not a module\n"), "cannot be loaded" },
        { "another library", otherFile.readAll(), "lacks its entry points" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        kxclienttest::ClientProcess client;
        QString error;
        ASSERT_TRUE(client.install(ours(), &error)) << error.toStdString();
        const QString module
            = client.programDir() + QStringLiteral("/libVelkaConnectMainWindow.so");
        ASSERT_TRUE(QFile::remove(module));
        if (!row.content.isEmpty()) {
            QFile file(module);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.content);
        }
        ASSERT_TRUE(client.seedLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"), true));
        ASSERT_TRUE(client.start());
        unsigned long box = 0;
        ASSERT_TRUE(waitUntil(
            [&] { return (box = input.findWindow(QStringLiteral("Error"))) != 0; }, 30000))
            << client.output().toStdString();
        EXPECT_TRUE(client.output().contains(QStringLiteral("the main window cannot be loaded")))
            << client.output().toStdString();
        EXPECT_TRUE(client.output().contains(QLatin1String(row.reason)))
            << client.output().toStdString();
        input.focus(box);
        input.tapKey(XK_Return);
        ASSERT_TRUE(client.waitForExit()) << client.output().toStdString();
        EXPECT_EQ(client.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client.exitCode(), 1) << client.output().toStdString();
    }
}
