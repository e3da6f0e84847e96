// The real engines on loopback between two X servers: bob, a signed-in core in a process on an X
// server of its own showing the test pattern, shares his desktop through the engine binding and
// asks alice, this process on its own X server, for help; alice's remote-help window shows his
// desktop pixel for pixel, directly or through the local server's repeater, drives it only after
// the switch, and once bob stops, his port refuses. The local server runs as a process: the
// viewer's connection waits on this thread while the signals travel.
#include "KxGrab.h"
#include "KxTestModels.h"
#include "KxTestPeerProcess.h"
#include "KxTestSupport.h"
#include "KxVncTestPattern.h"
#include "KxX11Input.h"
#include "TestCertificateAuthority.h"
#include "controls/CKxPushButtonEx.h"
#include "lifecycle/KxCore.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeIdleTime.h"
#include "platform/fakes/FakeNetworkState.h"
#include "platform/vnc/VncEngineBlocks.h"
#include "platform/vnc/VncViewerEngine.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CServerInfo.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMConnectHandler.h"
#include "session/command/CIMLoginResultEvent.h"
#include "session/http/CHttpClient.h"
#include "session/messaging/CIMVNCHandler.h"
#include "store/CUserAccount.h"
#include "tools/CKxVNCDialog.h"
#include "tools/CKxVNCHostDlg.h"
#include "tools/CKxVNCHostWindow.h"
#include "tools/CTestVNCDlg.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLibrary>
#include <QProcess>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The keys here have to match what startAlice() writes into alice's installation and settings, and
// the user names and passwords those that startAlice() and startBob() sign in with; change them
// together.
const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}, "vncrepeaters": ["127.0.0.1"]},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"}
  ]
})";

// The one size behind bob's X server, the width his share reports, the part of the viewer that is
// grabbed and the pattern it is compared with.
const QSize kBobScreen(640, 480);

// The members come by value, so the caller's object stays as it was; "cmd" goes in last and
// replaces a member of the same name.
QJsonObject command(const char *name, QJsonObject members = QJsonObject())
{
    members.insert(QStringLiteral("cmd"), QString::fromLatin1(name));
    return members;
}

// Collects login results in the order they arrive. It subscribes on construction, so startAlice()
// makes it before Login(), and TearDown() drops it before the event bus is released.
class LoginLog : public CIMEventHandler
{
public:
    LoginLog() { subscribeEvent(IMEVENT_LOGIN_RESULT); }
    void HandleEvent(CIMEvent *event) override
    {
        // The cast holds because the constructor subscribes to the login result alone; a second
        // subscription would need a check of the event's type first.
        codes << static_cast<CIMLoginResultEvent *>(event)->getLoginResult();
    }
    QList<int> codes;
};

class VncEnginesTest : public ::testing::Test
{
protected:
    // The server comes first because both clients need the ports it prints. An ASSERT_ inside a
    // helper only leaves that helper, so each HasFatalFailure() check keeps the next step from
    // running on a half-built fixture.
    void SetUp() override
    {
        // Capturing starts before anything else, so that the search for the password in
        // expectNoPasswordLogged() covers alice's whole run, her login included.
        capture = std::make_unique<kxtest::MessageCapture>();
        QString error;
        ASSERT_TRUE(ca.create(&error)) << error.toStdString();
        startServer();
        ASSERT_FALSE(HasFatalFailure());
        startAlice();
        ASSERT_FALSE(HasFatalFailure());
        startBob();
    }

    // Takes things down from the top: the window before the engine binding it uses, bob before the
    // server he is signed in to, the handlers and the login log before the models and the bus. It
    // also runs after a failed SetUp(), hence the checks for what was never started.
    void TearDown() override
    {
        dialog.reset();
        CTestVNCDlg::Release();
        if (bob)
            bob->quit();
        bob.reset();
        // Without this flag, a failure in startServer() would lead here to releasing singletons
        // that were never set up and to putting back null network and idle objects.
        if (m_bAlice) {
            CIMCommandHandler::Release();
            CIMBussHandlers::Release();
            logins.reset();
            CIMModels::Release();
            CIMEventBus::Release();
            CHttpClient::setCaBundlePath(QString());
            KxPlatform::setNetworkState(previousNetwork);
            KxPlatform::setIdleTime(previousIdle);
        }
        server.kill();
        // Waiting for the end of the killed process matters because a QProcess destroyed while its
        // process still runs warns and blocks.
        server.waitForFinished(5000);
    }

    void startServer()
    {
        const QString fixture = dir.filePath(QStringLiteral("fixture.json"));
        ASSERT_TRUE(kxtest::writeFile(fixture, kFixture));
        server.start(QStringLiteral(KX_LOCALSERVER_PROGRAM),
            { QStringLiteral("--fixture"), fixture, QStringLiteral("--tls-cert"),
                ca.serverCertPath(), QStringLiteral("--tls-key"), ca.serverKeyPath() });
        QByteArray out;
        // Output comes in pieces, so it is gathered until the repeater's port is there and the
        // text ends with a newline. Without the newline check, a piece ending in
        // "vnc_repeater_port=59" could be read as port 59 when more digits were still to come.
        ASSERT_TRUE(kxtest::waitUntil(
            [&] {
                out += server.readAllStandardOutput();
                return out.contains("vnc_repeater_port=") && out.endsWith('\n');
            },
            20000))
            << out.constData() << server.readAllStandardError().constData();
        // A line such as "https_port=8443" becomes ports["https_port"] = 8443. Lines without
        // exactly one equals sign are skipped, as is the empty piece after the last newline. A
        // name that was not printed reads as 0 later through ports.value().
        for (const QByteArray &line : out.split('\n')) {
            const QList<QByteArray> parts = line.split('=');
            if (parts.size() == 2)
                ports[QString::fromLatin1(parts[0])] = parts[1].toInt();
        }
    }

    void startAlice()
    {
        ASSERT_TRUE(install.isValid());
        // Set before the first global is replaced, so that TearDown() puts everything back even
        // when a later step here fails.
        m_bAlice = true;
        // The setters hand back the object they replace; it is kept so that TearDown() can restore
        // it for the next test in this process.
        previousNetwork = KxPlatform::setNetworkState(network);
        previousIdle = KxPlatform::setIdleTime(idle);
        ASSERT_TRUE(install.writeAppKey("velka-test"));
        CIMModels *hub = CIMModels::GetInstance();
        ASSERT_TRUE(hub->init("VelkaConnect", "Velka", "2.3.4"));
        hub->SetLocalizer(&localizer);
        settings = hub->getSystemSettings();
        settings->setMsgSessionKey(QStringLiteral("VelkaTestKey0001"));
        CHttpClient::setCaBundlePath(ca.caPath());
        settings->setMsgServers(
            { new CServerInfo(QStringLiteral("127.0.0.1"), ports.value("im_port")) });
        const QString web = QStringLiteral("https://127.0.0.1:%1").arg(ports.value("https_port"));
        settings->setUserActionServerUrl(web + QStringLiteral("/kafka-producer/actions/sendmsg"));
        hub->setLoginHrefServerURL(web + QStringLiteral("/mam-api"));
        // Port 1 on loopback, not a port of the local server: requests to this service stay on the
        // machine.
        settings->setSNServerUrl(QStringLiteral("https://127.0.0.1:1/mpm-api"));
        CIMEventBus *bus = CIMEventBus::GetInstance();
        bus->setDispatchInterval(5);
        bus->startEventBus();
        CIMCommandHandler::GetInstance()->setTickInterval(10);
        // The log has to exist before Login(), or a quick result could pass with nobody subscribed
        // and the wait below would run out its 20 seconds.
        logins = std::make_unique<LoginLog>();
        CIMBussHandlers::GetInstance()->GetConnectHandler()->Login("alice", "alice-pass");
        ASSERT_TRUE(kxtest::waitUntil([this] { return !logins->codes.isEmpty(); }, 20000));
        ASSERT_EQ(logins->codes.first(), 0);
        settings->setVNCRepeaterPort(ports.value("vnc_repeater_port"));
        CTestVNCDlg *engine = CTestVNCDlg::GetInstance();
        // The binding gets the real engine libraries here.
        engine->setEngineFiles(
            QStringLiteral(KX_VNC_SERVER_ENGINE), QStringLiteral(KX_VNC_VIEWER_ENGINE));
        // Messages land in boxes instead of a box on the screen that would wait for an answer; the
        // tests then check that none came. The lambda holds the fixture, so the binding is
        // released in TearDown() while the fixture still lives.
        engine->setMessagePresenter([this](const QString &text) { boxes << text; });
    }

    void startBob()
    {
        bob = std::make_unique<kxtest::TestPeer>();
        kxtest::TestPeer::Options o;
        // The launcher gets bob's screen size as "640x480" and runs the peer program on an X
        // server of that size, so his desktop has exactly the pattern's size.
        o.launcher = QStringList { QStringLiteral(KX_RUN_XVFB),
            QStringLiteral("%1x%2").arg(kBobScreen.width()).arg(kBobScreen.height()) };
        o.program = QStringLiteral(KX_TESTPEER_PROGRAM);
        o.imPort = quint16(ports.value("im_port"));
        o.httpsPort = quint16(ports.value("https_port"));
        o.user = QStringLiteral("bob");
        o.password = QStringLiteral("bob-pass");
        o.root = bobRoot.path();
        o.caFile = ca.caPath();
        ASSERT_TRUE(bob->start(o));
        const QJsonObject login = bob->waitForEvent(50, 30000);
        // The default of -1 makes an answer without a code fail; a plain toInt() would turn a
        // missing code into 0, which counts as success.
        ASSERT_EQ(login.value("code").toInt(-1), 0) << bob->errors().toStdString();
    }

    CIMVNCHandler *vnc() const { return CIMBussHandlers::GetInstance()->GetVNCHandler(); }
    CTestVNCDlg *engine() const { return CTestVNCDlg::GetInstance(); }

    // Bob shares and asks alice for help; alice takes the request with its password and
    // accepts. The answer of bob's share command.
    QJsonObject bobAsksForHelp()
    {
        // Port 0 asks for no particular port; the answer names the one in use, and the direct test
        // reads it from there. The function returns a value, so gtest's ASSERT_ macros cannot be
        // used in it: a failed check is recorded and the steps go on.
        const QJsonObject shared = bob->call(command("vnc.share",
            { { "peer", "alice" }, { "engine", KX_VNC_SERVER_ENGINE }, { "port", 0 },
                { "repeaterPort", ports.value("vnc_repeater_port") } }));
        EXPECT_TRUE(shared.value("running").toBool()) << bob->errors().toStdString();
        password = shared.value("password").toString();
        EXPECT_EQ(password.size(), 7);
        CVNCStatus status;
        // The request travels through the server, so alice polls for it. Comparing the session id
        // with bob's own answer makes sure that it is this share she found.
        EXPECT_TRUE(kxtest::waitUntil(
            [&] {
                return vnc()->FindVNCByUserID(QStringLiteral("bob"), status)
                    && status.m_strSessionId == shared.value("sessionId").toString();
            },
            20000));
        EXPECT_EQ(status.m_strPassword, password) << "the request carries the session's password";
        EXPECT_TRUE(status.m_bViewer);
        vnc()->AcceptRemoteHelp(QStringLiteral("bob"), status.m_strSessionId);
        peerAddress = status.m_strIP;
        return shared;
    }

    // Alice's window on bob's desktop, probing the given port.
    void openViewer(int probedPort)
    {
        // The probed port decides the road: bob's real port gives a direct connection, a closed
        // one leads to the repeater. It has to be set before connectToPeer() starts the probe.
        settings->setVNCServerPort(probedPort);
        dialog = std::make_unique<CKxVNCDialog>(QStringLiteral("bob"), nullptr, 800, 600);
        dialog->show();
        ASSERT_TRUE(kxtest::waitUntil([this] { return dialog->isVisible(); }));
        dialog->connectToPeer(peerAddress);
        ASSERT_TRUE(kxtest::waitUntil([this] { return engine()->isViewerConnected(); }, 30000))
            << boxes.join(';').toStdString() << bob->errors().toStdString();
    }

    // Whether the viewer's window shows bob's pattern pixel for pixel (the reason when not).
    bool showsPattern(QString *why)
    {
        QWidget *window = engine()->viewerWindow();
        if (!window)
            return false;
        // Only bob's 640 x 480 pixels are grabbed; the window is 5 pixels larger each way, and
        // that rest would not match the pattern.
        const QImage shown = window->grab(QRect(QPoint(0, 0), kBobScreen)).toImage();
        const QImage pattern = kxtest::vncTestPattern(kBobScreen);
        return kxtest::sameBlock(shown, QPoint(0, 0), pattern, pattern.rect(), why);
    }
    // The road labels the failures and names the saved picture, so "direct" gives direct.png. Each
    // caller needs a label of its own or the pictures overwrite each other.
    void expectPattern(const char *road)
    {
        QString why;
        // The picture arrives in updates after the connection stands, so the comparison is
        // repeated; why then holds the reason of the last mismatch.
        EXPECT_TRUE(kxtest::waitUntil([&] { return showsPattern(&why); }, 20000))
            << road << ": " << why.toStdString();
        QWidget *window = engine()->viewerWindow();
        ASSERT_NE(window, nullptr);
        // Bob's desktop and 5 pixels around: the window-sized callback's size.
        EXPECT_EQ(window->size(), kBobScreen + QSize(5, 5));
        EXPECT_EQ(dialog->hostDialog()->hostWindow()->size(), kBobScreen + QSize(5, 5));
        // And on the screen, as alice sees it (the picture of the whole screen is kept).
        const QRect onScreen(window->mapToGlobal(QPoint(0, 0)), kBobScreen);
        const QImage pattern = kxtest::vncTestPattern(kBobScreen);
        QImage screen;
        EXPECT_TRUE(kxtest::waitUntil(
            [&] {
                // Grabbing the widget renders it even where something covers it. Only the picture
                // of the screen shows that the window is really visible and in its place.
                screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                return kxtest::sameBlock(screen, onScreen.topLeft(), pattern, pattern.rect(), &why);
            },
            20000))
            << road << " on the screen: " << why.toStdString();
        screen.save(QDir(kxtest::grabFolder()).filePath(QStringLiteral("%1.png").arg(road)));
    }

    void expectNoPasswordLogged()
    {
        capture->stop();
        // Every text contains the empty string, so without a password from bobAsksForHelp() the
        // searches below would say nothing about the logs.
        ASSERT_FALSE(password.isEmpty());
        EXPECT_FALSE(capture->text().contains(password)) << "alice's log";
        EXPECT_FALSE(bob->errors().contains(password)) << "bob's log";
    }

    // Each call is a round trip to bob's process and returns fresh numbers, so waits can poll it.
    QJsonObject bobCounts() { return bob->call(command("vnc.counts")); }

    std::unique_ptr<kxtest::MessageCapture> capture;
    kxtest::CoreDebugLines debugLines;
    TestCertificateAuthority ca;
    QTemporaryDir dir;
    QProcess server;
    QMap<QString, int> ports;
    kxtest::TempInstallation install;
    kxtest::FakeLocalizer localizer;
    std::shared_ptr<FakeNetworkState> network = std::make_shared<FakeNetworkState>(true);
    std::shared_ptr<FakeIdleTime> idle = std::make_shared<FakeIdleTime>(0);
    std::shared_ptr<INetworkState> previousNetwork;
    std::shared_ptr<IIdleTime> previousIdle;
    // Borrowed from the hub; not to be used once TearDown() has released CIMModels.
    CSystemSettings *settings = nullptr;
    std::unique_ptr<LoginLog> logins;
    // Bob's process gets a data folder apart from alice's installation, as both are signed in at
    // the same time.
    kxtest::TempDataRoot bobRoot;
    std::unique_ptr<kxtest::TestPeer> bob;
    std::unique_ptr<CKxVNCDialog> dialog;
    QStringList boxes;
    QString password;
    QString peerAddress;
    bool m_bAlice = false;
};

} // namespace

// One session from start to end, where each stage rests on the one before: picture, click without
// permission, click with permission, closing, passwords, stop. Bob has to keep sharing until the
// password rows are through, because they connect to his port again.
TEST_F(VncEnginesTest, directlyThePatternArrivesInputFollowsTheSwitchAndTheStopClosesThePort)
{
    ASSERT_FALSE(HasFatalFailure());
    const QJsonObject shared = bobAsksForHelp();
    ASSERT_FALSE(HasFatalFailure());
    const int port = shared.value("port").toInt();
    ASSERT_GT(port, 0);
    EXPECT_EQ(shared.value("width").toInt(), kBobScreen.width());
    openViewer(port);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(dialog->isProbeConnected());
    expectPattern("direct");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(';').toStdString();

    // A click while bob has not allowed input reaches his server, not his display.
    ASSERT_TRUE(bob->call(command("vnc.record")).value("recording").toBool());
    kxtest::X11Input input;
    ASSERT_TRUE(input.isValid());
    QWidget *window = engine()->viewerWindow();
    // Taken before the click, so that only new events count. Press and release make at least 2,
    // and the move may add more: from 3, the wait ends at 5 or above.
    const int before = bobCounts().value("received").toInt();
    input.moveTo(window->mapToGlobal(QPoint(100, 100)));
    input.press();
    input.release();
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return bobCounts().value("received").toInt() >= before + 2; }, 20000));
    // This zero means something only because the events are known to have reached bob by now;
    // asked earlier, it could merely mean that they were still on their way.
    EXPECT_EQ(bobCounts().value("applied").toInt(), 0);

    // Alice takes control; bob's side switches input on; the next click lands.
    dialog->startControlButton()->click();
    // The switch reaches bob through the server. Clicking before his side has signalled it could
    // still meet a server that ignores input.
    ASSERT_FALSE(
        bob->waitFor([](const QJsonObject &l) { return l.value("vncSignal").toInt() == 8; }, 20000)
            .isEmpty());
    EXPECT_EQ(bobCounts().value("input").toInt(), 1);
    // Another point than the first click's, so the two cannot be confused. The picture is shown
    // unscaled, so (300, 200) in the window has to arrive as (300, 200) on bob's desktop.
    input.moveTo(window->mapToGlobal(QPoint(300, 200)));
    input.press();
    input.release();
    const QJsonObject click
        = bob->waitFor([](const QJsonObject &l) { return l.contains("click"); }, 20000);
    ASSERT_FALSE(click.isEmpty()) << QJsonDocument(bobCounts()).toJson().constData()
                                  << bob->errors().toStdString();
    EXPECT_EQ(click.value("click").toObject().value("x").toInt(), 300);
    EXPECT_EQ(click.value("click").toObject().value("y").toInt(), 200);
    EXPECT_EQ(click.value("click").toObject().value("button").toInt(), 1);
    EXPECT_GT(bobCounts().value("applied").toInt(), 0);

    // Alice closes the window: the viewer stops.
    dialog->disconnectButton()->click();
    EXPECT_FALSE(engine()->isViewerConnected());

    // The viewer engine itself takes the session's password only.
    QLibrary library(QStringLiteral(KX_VNC_VIEWER_ENGINE));
    auto getOptions
        = reinterpret_cast<VncViewerDll_GetOptionsFn>(library.resolve("VncViewerDll_GetOptions"));
    auto setOptions
        = reinterpret_cast<VncViewerDll_SetOptionsFn>(library.resolve("VncViewerDll_SetOptions"));
    auto connect = reinterpret_cast<VncViewerDll_NewConnectionFn>(
        library.resolve("VncViewerDll_NewConnection"));
    auto close = reinterpret_cast<VncViewerDll_CloseConnectionFn>(
        library.resolve("VncViewerDll_CloseConnection"));
    // resolve() loads the library on first use and gives null when the library or the symbol is
    // missing, so this one check covers both.
    ASSERT_TRUE(getOptions && setOptions && connect && close);
    // The first row shows that the port still accepts a viewer; without it, the two refusals could
    // come from a dead server. The wrong password has 7 characters like the real one, so its
    // length does not give it away.
    const struct
    {
        const char *name;
        QString password;
        bool connects;
    } rows[] = {
        { "the session's password", password, true },
        { "a wrong password", QStringLiteral("Wrong12"), false },
        { "no password", QString(), false },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> options(kxvnc::ViewerOptionsSize, 0);
        // The block starts from the engine's own options, and only the password and the repeater
        // switch are changed. It has to be handed back before connecting, since the connect call
        // takes just a host and a port.
        getOptions(options.data());
        kxvnc::setText(options.data(), kxvnc::viewer::Password, kxvnc::viewer::PasswordField,
            row.password.toStdString());
        kxvnc::setByte(options.data(), kxvnc::viewer::UseRepeater, 0);
        setOptions(options.data());
        void *viewer = connect("127.0.0.1", port);
        EXPECT_EQ(viewer != nullptr, row.connects);
        if (viewer) {
            EXPECT_EQ(close(viewer), 0);
        }
    }

    // Bob stops sharing: his port refuses.
    EXPECT_FALSE(bob->call(command("vnc.stop")).value("running").toBool(true));
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    EXPECT_FALSE(probe.waitForConnected(10000));
    // A refusal, not a timeout: the machine answers, but nothing listens on the port any more.
    EXPECT_EQ(probe.error(), QAbstractSocket::ConnectionRefusedError);
    expectNoPasswordLogged();
}

TEST_F(VncEnginesTest, throughTheRepeaterWithTheDirectPortClosed)
{
    ASSERT_FALSE(HasFatalFailure());
    bobAsksForHelp();
    ASSERT_FALSE(HasFatalFailure());
    // Listening on port 0 lets the system pick a free port; once closed, its number is one that
    // refuses. Bob's own port is left alone, only alice's probe is pointed elsewhere.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const int closedPort = closed.serverPort();
    closed.close();
    openViewer(closedPort);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(dialog->isProbeConnected());
    // Bob's side got the link message and linked its server to the repeater.
    EXPECT_FALSE(
        bob->waitFor([](const QJsonObject &l) { return l.value("vncSignal").toInt() == 12; }, 20000)
            .isEmpty());
    expectPattern("repeater");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(';').toStdString();
    dialog->close();
    EXPECT_FALSE(bob->call(command("vnc.stop")).value("running").toBool(true));
    expectNoPasswordLogged();
}
