// The remote-help engine binding against the recording engine: the blocks it hands over, the
// order of its calls, its failure boxes, the restart road of a failed direct connection, the
// stop and the input switch.
#include "VncBindingTest.h"

#include "KxTestSupport.h"
#include "tools/VncUdpPunch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace kxvnctest;
using namespace kxvnc;

namespace {

// The fields the binding sets, by offset; every other byte keeps the engine's value.
struct Field
{
    int offset;
    int width; // 1, 2 or 4 bytes, or the text field's size
    uint32_t value;
    // Used instead of value when it is not empty or when the field is wider than four bytes.
    std::string text;
};

// Checks a whole block, not just the fields a test cares about. Listed fields must hold their
// expected values, and each remaining byte must equal the one the fake engine put there first. A
// write to a wrong offset, or a block cleared instead of read from the engine, therefore fails.
void expectBlock(const QByteArray &block, const std::vector<Field> &fields, const char *what)
{
    const QByteArray start = fakevnc::startBlock(block.size());
    std::vector<bool> listed(size_t(block.size()), false);
    for (const Field &f : fields) {
        // The full width is marked, so the bytes of a text field behind its terminator are not
        // compared with the engine's.
        for (int i = 0; i < f.width; ++i)
            listed[size_t(f.offset + i)] = true;
        // The width test sends a text field with an empty expected text down this branch as well.
        // Numeric fields are at most four bytes wide.
        if (!f.text.empty() || f.width > 4) {
            EXPECT_EQ(kxvnc::text(block.constData(), f.offset, f.width), f.text)
                << what << " text at " << f.offset;
            // The last byte must be zero, which leaves width - 1 characters for the text: seven in
            // a field of eight.
            EXPECT_EQ(block.at(f.offset + f.width - 1), '\0') << what << " ends at " << f.offset;
        } else if (f.width == 4) {
            EXPECT_EQ(word(block.constData(), f.offset), f.value)
                << what << " word at " << f.offset;
        } else if (f.width == 2) {
            EXPECT_EQ(half(block.constData(), f.offset), f.value)
                << what << " half at " << f.offset;
        } else {
            EXPECT_EQ(byte(block.constData(), f.offset), f.value)
                << what << " byte at " << f.offset;
        }
    }
    for (int i = 0; i < block.size(); ++i) {
        if (!listed[size_t(i)]) {
            EXPECT_EQ(block.at(i), start.at(i)) << what << ": byte " << i << " is the engine's";
        }
    }
}

// The viewer options both roads set, with the password and the road's own fields.
std::vector<Field> viewerFields(const std::string &password, std::vector<Field> road)
{
    // The password comes from the caller; the other offsets are the same on both roads. 789 is
    // odd, so that two-byte field is not aligned and has to be read by its bytes' position in the
    // block.
    std::vector<Field> fields { { viewer::Password, viewer::PasswordField, 0, password },
        { 789, 2, 256, {} }, { 792, 1, 1, {} }, { 794, 1, 0, {} }, { 829, 1, 1, {} },
        { 860, 4, 1, {} } };
    // What differs between direct and repeater connections is appended, and expectBlock then
    // treats those bytes as listed too.
    fields.insert(fields.end(), road.begin(), road.end());
    return fields;
}

} // namespace

TEST_F(VncBindingTest, sharingFillsTheServerBlocksWithAFreshPasswordAndInputOff)
{
    // The port has to be set before the start, since it is written into the properties block on
    // the way to running the server.
    settings->setVNCServerPort(5917);
    engine()->startServer(QStringLiteral("10.0.0.1"), false);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(';').toStdString();
    ASSERT_TRUE(engine()->isServerRunning());
    // The order matters: the engine is initialised and the server created before its properties
    // are touched, each block is fetched before it is written back so that the engine's other
    // values survive, and the server runs only once both blocks are set.
    EXPECT_EQ(fakevnc::callNames(),
        QStringList({ "WinVNCDll_Init", "WinVNCDll_CreateServer", "WinVNCDll_GetProperties",
            "WinVNCDll_SetProperties", "WinVNCDll_GetPollProperties", "WinVNCDll_SetPollProperties",
            "WinVNCDll_RunServer" }));
    // The engine receives the address of the application object, which the recording engine notes
    // in hexadecimal.
    EXPECT_EQ(fakevnc::callsOf("WinVNCDll_Init").at(0).args.at(0),
        QString::number(quintptr(QCoreApplication::instance()), 16));

    const QString password = engine()->serverPassword();
    // Seven characters and the closing zero fill the engine's eight-byte password field exactly.
    EXPECT_EQ(password.size(), 7);
    // Both password fields get the same session password, and remote input starts at 0, so a
    // viewer can watch but not control until allowRemoteInput is called.
    expectBlock(blockOf("WinVNCDll_SetProperties"),
        { { 0, 4, 1, {} }, { 12, 4, 0, {} }, { 16, 4, 1, {} }, { 64, 4, 1, {} }, { 92, 4, 1, {} },
            { server::Port, 4, 5917, {} }, { server::RemoteInput, 4, 0, {} }, { 164, 4, 2, {} },
            { 180, 4, 1, {} }, { 184, 4, 1, {} }, { 188, 4, 0, {} }, { 192, 4, 1, {} },
            { server::Password, 8, 0, password.toStdString() },
            { server::SecondPassword, 8, 0, password.toStdString() } },
        "server properties");
    expectBlock(blockOf("WinVNCDll_SetPollProperties"),
        { { 0, 4, 1, {} }, { 24, 4, 80, {} }, { 28, 4, 0, {} }, { 32, 4, 1, {} } },
        "poll properties");

    // Running: another start, another address, the repeater: nothing.
    const int calls = fakevnc::calls().size();
    engine()->startServer(QStringLiteral("192.168.1.10"), true);
    EXPECT_EQ(fakevnc::calls().size(), calls);

    // The stop the engine never had: the port closes, the next session has a new password.
    engine()->stopServer();
    EXPECT_EQ(fakevnc::count("WinVNCDll_DestroyServer"), 1);
    EXPECT_FALSE(engine()->isServerRunning());
    EXPECT_TRUE(engine()->serverPassword().isEmpty());
    engine()->startServer(QStringLiteral("10.0.0.1"), false);
    ASSERT_TRUE(engine()->isServerRunning());
    // A password from an ended session must not open the next one.
    EXPECT_NE(engine()->serverPassword(), password);
    EXPECT_EQ(fakevnc::count("WinVNCDll_Init"), 2) << "each start of a stopped server binds again";
}

TEST_F(VncBindingTest, throughTheRepeaterTheServerLinksOutUnderTheOwnConnectionId)
{
    // The test's own repeater picks the port, so the expected address is put together at run time.
    const QString repeater = QStringLiteral("127.0.0.1:%1").arg(servers->vncRepeater()->port());
    engine()->startServer(QStringLiteral("10.0.0.1"), true);
    ASSERT_TRUE(engine()->isServerRunning());
    ASSERT_EQ(fakevnc::count("WinVNCDll_ListenForClient"), 1);
    // The ID is the address as one number: 10 * 16777216 + 1 = 167772161 for 10.0.0.1.
    EXPECT_EQ(fakevnc::callsOf("WinVNCDll_ListenForClient").at(0).args,
        QStringList({ repeater, "ID:167772161" }));

    // A restart (the viewer's direct road failed) goes to the repeater with the same password.
    const QString password = engine()->serverPassword();
    engine()->restartServer(QStringLiteral("10.0.0.1"));
    EXPECT_EQ(fakevnc::count("WinVNCDll_DestroyServer"), 1);
    EXPECT_EQ(fakevnc::count("WinVNCDll_ListenForClient"), 2);
    // The viewer that asked for the restart already holds this password, so a new one would lock
    // it out. Only stopServer followed by a start changes it.
    EXPECT_EQ(engine()->serverPassword(), password);
    EXPECT_EQ(kxvnc::text(blockOf("WinVNCDll_SetProperties").constData(), server::Password, 8),
        password.toStdString());

    // The link message of a viewer: only while the server runs, and written to the log.
    kxtest::MessageCapture capture;
    engine()->listenForClient(QStringLiteral("127.0.0.1"), QStringLiteral("ID:2130706433"));
    capture.stop();
    EXPECT_EQ(fakevnc::callsOf("WinVNCDll_ListenForClient").last().args,
        QStringList({ repeater, "ID:2130706433" }));
    EXPECT_TRUE(capture.text().contains("pWinVNCDll_ListenForClient:0"))
        << capture.text().toStdString();

    engine()->stopServer();
    kxtest::MessageCapture quiet;
    engine()->listenForClient(QStringLiteral("127.0.0.1"), QStringLiteral("ID:1"));
    quiet.stop();
    // The three calls are the start, the restart and the one link message while running. The
    // message after the stop adds none, and its log stays without the line.
    EXPECT_EQ(fakevnc::count("WinVNCDll_ListenForClient"), 3);
    EXPECT_FALSE(quiet.text().contains("pWinVNCDll_ListenForClient")) << quiet.text().toStdString();
}

TEST_F(VncBindingTest, theEnginesAreTakenFromTheProgramsFolderByTheirFullPath)
{
    CTestVNCDlg::Release();
    const QString folder = QCoreApplication::applicationDirPath();
    for (const QString &file : { engine()->serverEngineFile(), engine()->viewerEngineFile() }) {
        // A bare library name would leave the choice of file to the loader's search path; an
        // absolute path in the program's folder names exactly one.
        EXPECT_TRUE(QFileInfo(file).isAbsolute()) << file.toStdString();
        EXPECT_EQ(QFileInfo(file).absolutePath(), folder) << file.toStdString();
    }
    EXPECT_EQ(QFileInfo(engine()->serverEngineFile()).fileName(), "libKxVncServerEngine.so");
    EXPECT_EQ(QFileInfo(engine()->viewerEngineFile()).fileName(), "libKxVncViewerEngine.so");
}

TEST_F(VncBindingTest, connectionIdsFollowTheOneRule)
{
    const struct
    {
        const char *address;
        const char *id;
    } cases[] = {
        { "10.0.0.1", "ID:167772161" },
        { "192.168.1.10", "ID:-1062731510" },
        { "127.255.255.255", "ID:2147483647" },
        { "128.0.0.0", "ID:-2147483648" },
        { "bad", "ID:-1" },
        { "", "ID:-1" },
    };
    for (const auto &c : cases) {
        const QString id = CTestVNCDlg::connectionId(QString::fromLatin1(c.address));
        EXPECT_EQ(id, QString::fromLatin1(c.id)) << c.address;
        EXPECT_LE(id.size(), kxvnc::ConnectionIdMax) << c.address;
    }
}

TEST_F(VncBindingTest, sessionPasswordsComeFromTheSecureSourceAndFitTheEngines)
{
    QStringList seen;
    // Twenty draws are enough to catch a constant or a generator seeded anew for each call, while
    // a chance repeat among seven-character passwords is very unlikely.
    for (int i = 0; i < 20; ++i) {
        const QString password = CTestVNCDlg::newSessionPassword();
        EXPECT_EQ(password.size(), 7);
        // isLetterOrNumber also accepts letters outside ASCII, which could take more than one byte
        // in the engine's field, so the code point is limited as well.
        for (const QChar c : password)
            EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 0x80) << password.toStdString();
        EXPECT_FALSE(seen.contains(password));
        seen << password;
    }
}

TEST_F(VncBindingTest, failuresShowTheirBoxAndLeaveTheStateAsListed)
{
    const QString missing = QStringLiteral("/nonexistent/libKxVncMissing.so");
    const QString fake = QStringLiteral(KX_VNC_FAKE_ENGINE);
    const QString incomplete = QStringLiteral(KX_VNC_FAKE_INCOMPLETE);
    const struct
    {
        const char *name;
        QString serverFile;
        QString viewerFile;
        const char *failing; // an entry point answering 1
        bool viewer;
        // The list is compared exactly, so an empty one means that the failure is silent: a server
        // that is not created, or a library without one of its entry points, leaves no box.
        QStringList boxes;
        bool running;
        bool connected;
    } cases[] = {
        { "server library does not load", missing, fake, nullptr, false,
            { "load vncserver DLL failed!" }, false, false },
        { "a bare file name is not looked for", QStringLiteral("libKxVncFakeEngine.so"), fake,
            nullptr, false, { "load vncserver DLL failed!" }, false, false },
        { "server does not initialise", fake, fake, "WinVNCDll_Init", false,
            { "Failed to load server" }, false, false },
        { "server is not created", fake, fake, "WinVNCDll_CreateServer", false, {}, false, false },
        { "server does not run", fake, fake, "WinVNCDll_RunServer", false,
            { "Failed to run server" }, false, false },
        { "server lacks an entry point", incomplete, fake, nullptr, false, {}, false, false },
        { "viewer library does not load", fake, missing, nullptr, true,
            { "load vncviewer DLL failed!" }, false, false },
        { "viewer does not initialise", fake, fake, "VncViewerDll_Init", true,
            { "Failed to load viewer" }, false, false },
        { "viewer lacks an entry point", fake, incomplete, nullptr, true, {}, false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs fresh engines with its own two files: the boxes are compared as a whole
        // and the calls are expected to be zero.
        restartEngines(c.serverFile, c.viewerFile);
        // The result is forced after the restart and before the start, so that it is in place when
        // the binding first calls the engine.
        if (c.failing)
            fakevnc::setResult(QString::fromLatin1(c.failing), 1);
        if (c.viewer) {
            engine()->setPeer(QStringLiteral("127.0.0.1"), QStringLiteral("bob"));
            engine()->startViewer(QString(), QString(), false);
        } else {
            engine()->startServer(QStringLiteral("10.0.0.1"), false);
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(engine()->isServerRunning(), c.running);
        EXPECT_EQ(engine()->isViewerConnected(), c.connected);
        // No failure in the table may get as far as opening a connection.
        EXPECT_EQ(fakevnc::count("VncViewerDll_NewConnection"), 0);
        // When the viewer's Init fails, the binding must stop there and not hand the engine a
        // callback.
        if (c.failing && QString::fromLatin1(c.failing).startsWith("VncViewer")) {
            EXPECT_EQ(fakevnc::count("VncViewerDll_SetWindowSizedCallback"), 0);
        }
    }
    // A failing link to the repeater is silent.
    restartEngines();
    // The link to the repeater is made after the server runs, so its failure neither stops the
    // server nor shows a box.
    fakevnc::setResult(QStringLiteral("WinVNCDll_ListenForClient"), -3);
    engine()->startServer(QStringLiteral("10.0.0.1"), true);
    EXPECT_TRUE(engine()->isServerRunning());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(VncBindingTest, aDirectViewerIsFilledRehomedAndSized)
{
    settings->setVNCServerPort(5917);
    // The password given here belongs to the session with the peer, and it is what the viewer must
    // present in its options.
    sessionWithBob(QStringLiteral("Ab3dE6g"));
    fakevnc::setDesktopSize(QSize(640, 400));
    engine()->setHostWindow(host.get());
    engine()->setPeer(QStringLiteral("127.0.0.1"), QStringLiteral("bob"));
    // Both texts are decoys: on the direct road the binding must connect to the peer's address and
    // the port from the settings, which the recorded arguments confirm.
    engine()->startViewer(QStringLiteral("ignored"), QStringLiteral("ID:1"), false);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(';').toStdString();
    // Only the first five calls are pinned. The callback is set before the connection is opened,
    // so the engine can already report the window's size while connecting.
    EXPECT_EQ(fakevnc::callNames().mid(0, 5),
        QStringList({ "VncViewerDll_Init", "VncViewerDll_SetWindowSizedCallback",
            "VncViewerDll_GetOptions", "VncViewerDll_SetOptions", "VncViewerDll_NewConnection" }));
    ASSERT_EQ(fakevnc::count("VncViewerDll_NewConnection"), 1);
    const fakevnc::Call connection = fakevnc::callsOf("VncViewerDll_NewConnection").at(0);
    EXPECT_EQ(connection.args, QStringList({ "127.0.0.1", "5917" }));
    // The block comes from the connection call itself, so it shows the options in force at the
    // moment of connecting.
    expectBlock(connection.block, viewerFields("Ab3dE6g", { { viewer::UseRepeater, 1, 0, {} } }),
        "direct viewer options");

    // Re-parented into the host window; the window-sized callback grew both by 5 pixels.
    ASSERT_TRUE(engine()->isViewerConnected());
    QWidget *window = engine()->viewerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), host.get());
    // 640 + 5 = 645 and 400 + 5 = 405. Window, host and the stored size must all agree.
    EXPECT_EQ(window->size(), QSize(645, 405));
    EXPECT_EQ(host->size(), QSize(645, 405));
    EXPECT_EQ(engine()->viewerWidth(), 645);
    EXPECT_EQ(engine()->viewerHeight(), 405);
    EXPECT_TRUE(signalsSent(RC_RESTART_SERVER).isEmpty());

    // Without a password from the peer the viewer presents the access password setting.
    engine()->stopViewer();
    // Removing the session takes away the password the peer had sent, so the next start has to
    // fall back to the setting.
    vnc()->RemoveVNC(QStringLiteral("{s-bob}"));
    settings->setVNCAccessPassword(QStringLiteral("Set7pwd"));
    engine()->startViewer(QString(), QString(), false);
    EXPECT_EQ(kxvnc::text(blockOf("VncViewerDll_NewConnection").constData(), viewer::Password,
                  viewer::PasswordField),
        "Set7pwd");
}

TEST_F(VncBindingTest, aFailedDirectConnectionAsksForOneRestartAndTriesOnce)
{
    sessionWithBob(QString());
    const struct
    {
        const char *name;
        // The answers of successive connection attempts, in order.
        QList<bool> answers;
        bool connected;
        QStringList boxes;
    } cases[] = {
        { "the retry connects", { false, true }, true, {} },
        { "both fail", { false, false }, false, { "Failed to connect server" } },
    };
    // The signals of all cases pile up on the test server, so the expected number runs on across
    // the loop and is not reset with the engines.
    int restarts = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restartEngines();
        fakevnc::setConnectAnswers(c.answers);
        engine()->setHostWindow(host.get());
        engine()->setPeer(QStringLiteral("127.0.0.1"), QStringLiteral("bob"));
        engine()->startViewer(QString(), QString(), false);
        // One attempt and one retry, whatever the retry's outcome: a second failure must not start
        // another round.
        EXPECT_EQ(fakevnc::count("VncViewerDll_NewConnection"), 2);
        EXPECT_EQ(engine()->isViewerConnected(), c.connected);
        EXPECT_EQ(boxes, c.boxes);
        ++restarts;
        // The request travels to the test server and back, so it has to be awaited. It is sent
        // once in each case, even when the retry connects.
        ASSERT_TRUE(
            kxtest::waitUntil([&] { return signalsSent(RC_RESTART_SERVER).size() == restarts; }));
        const QJsonObject restart = signalsSent(RC_RESTART_SERVER).last();
        EXPECT_EQ(restart.value(QStringLiteral("toId")).toString(), QStringLiteral("bob"));
        // The request must name the session as well as the peer.
        EXPECT_TRUE(QJsonDocument(restart).toJson().contains("{s-bob}"));
    }

    // Through the repeater there is no retry and no restart request.
    restartEngines();
    // A second attempt would succeed, so a retry made by mistake would show up as a connected
    // viewer and not only in the call count.
    fakevnc::setConnectAnswers({ false, true });
    engine()->setPeer(QStringLiteral("127.0.0.1"), QStringLiteral("bob"));
    engine()->startViewer(QStringLiteral("127.0.0.1"), QStringLiteral("ID:2130706433"), true);
    ASSERT_EQ(fakevnc::count("VncViewerDll_NewConnection"), 1);
    const fakevnc::Call connection = fakevnc::callsOf("VncViewerDll_NewConnection").at(0);
    // Through the repeater the ID takes the place of the host and the port argument is a fixed
    // 5900; the repeater's real address and port travel in the options block.
    EXPECT_EQ(connection.args, QStringList({ "ID:2130706433", "5900" }));
    expectBlock(connection.block,
        viewerFields("",
            { { viewer::RepeaterHost, viewer::RepeaterHostField, 0, "127.0.0.1" },
                { viewer::RepeaterPort, 4, servers->vncRepeater()->port(), {} },
                { viewer::UseRepeater, 1, 1, {} } }),
        "repeater viewer options");
    EXPECT_EQ(boxes, QStringList({ "Failed to connect server" }));
    EXPECT_FALSE(engine()->isViewerConnected());
    // Signals reach the server in order: once a later one is there, a restart would be too.
    vnc()->PauseRemoteControl(QStringLiteral("bob"), QStringLiteral("{marker}"));
    // A signal that was never sent cannot be waited for, so a later signal with a recognisable
    // session ID is awaited instead. The list is tested for being empty first, because last()
    // needs an element.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return !signalsSent(RC_PAUSE_CONTROL).isEmpty()
            && signalsSent(RC_PAUSE_CONTROL)
                   .last()
                   .value(QStringLiteral("body"))
                   .toObject()
                   .value(QStringLiteral("sessionid"))
            == QStringLiteral("{marker}");
    }));
    // The count is still that of the two direct cases, one each.
    EXPECT_EQ(signalsSent(RC_RESTART_SERVER).size(), restarts);
}

TEST_F(VncBindingTest, stoppingTheViewer)
{
    // No window: nothing.
    engine()->stopViewer();
    // Stopping without a viewer must not reach the engine.
    EXPECT_EQ(fakevnc::count("VncViewerDll_CloseConnection"), 0);
    EXPECT_TRUE(boxes.isEmpty());

    const struct
    {
        const char *name;
        int closeResult;
        bool throws;
        QStringList boxes;
        bool connected;
        // The connected flag and the window do not change together. A refused close shows a box
        // and leaves the viewer marked as connected with its window pointer cleared; an exception
        // clears the flag, keeps the window and shows no box. Callers cannot infer one from the
        // other.
        bool windowKept;
    } cases[] = {
        { "closed", 0, false, {}, false, false },
        { "the engine refuses", 1, false, { "Failed to stop viewer" }, true, false },
        { "the engine throws", 0, true, {}, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restartEngines();
        engine()->setHostWindow(host.get());
        engine()->setPeer(QStringLiteral("127.0.0.1"), QStringLiteral("bob"));
        engine()->startViewer(QString(), QString(), false);
        ASSERT_TRUE(engine()->isViewerConnected());
        // The close result is set only after the viewer is connected, so that it affects nothing
        // but the stop under test.
        fakevnc::setResult(QStringLiteral("VncViewerDll_CloseConnection"), c.closeResult);
        fakevnc::setCloseThrows(c.throws);
        engine()->stopViewer();
        // The engine is asked to close once; neither a refusal nor an exception is followed by
        // another try.
        EXPECT_EQ(fakevnc::count("VncViewerDll_CloseConnection"), 1);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(engine()->isViewerConnected(), c.connected);
        EXPECT_EQ(engine()->viewerWindow() != nullptr, c.windowKept);
    }
}

TEST_F(VncBindingTest, remoteInputIsSwitchedOnlyOnABoundServer)
{
    // With no server bound there are no properties to change, so both switches must return without
    // a call.
    engine()->allowRemoteInput();
    engine()->forbidRemoteInput();
    EXPECT_TRUE(fakevnc::calls().isEmpty());

    engine()->startServer(QStringLiteral("10.0.0.1"), false);
    ASSERT_TRUE(engine()->isServerRunning());
    EXPECT_EQ(word(fakevnc::serverProperties().constData(), server::RemoteInput), 0u);
    // The whole block is kept, since switching input off again has to bring back this exact state.
    const QByteArray before = fakevnc::serverProperties();
    engine()->allowRemoteInput();
    QByteArray expected = before;
    // The expected block is the old one with a single word changed, so a switch that rebuilt the
    // other properties would fail.
    setWord(expected.data(), server::RemoteInput, 1);
    EXPECT_EQ(fakevnc::serverProperties(), expected) << "only the input word changes";
    engine()->forbidRemoteInput();
    EXPECT_EQ(fakevnc::serverProperties(), before);
    // Each switch reads the current block and writes it back, which gives two pairs of calls at
    // the end of the record.
    EXPECT_EQ(fakevnc::callNames().mid(fakevnc::calls().size() - 4),
        QStringList({ "WinVNCDll_GetProperties", "WinVNCDll_SetProperties",
            "WinVNCDll_GetProperties", "WinVNCDll_SetProperties" }));
}

TEST_F(VncBindingTest, theControlFlagStartsClearAndTellsItsChanges)
{
    QList<bool> changes;
    QObject::connect(
        engine(), &CTestVNCDlg::controlChanged, [&changes](bool on) { changes << on; });
    EXPECT_FALSE(engine()->isControlOn());
    // Already off, so this must stay silent, as must the second of the two setControlOn calls:
    // four calls, two signals.
    engine()->setControlOff();
    engine()->setControlOn();
    engine()->setControlOn();
    EXPECT_TRUE(engine()->isControlOn());
    engine()->setControlOff();
    EXPECT_EQ(changes, QList<bool>({ true, false }));
}

TEST(VncUdpPunch, sendsTwelveBytesToTheGivenPort)
{
    QUdpSocket receiver;
    // Port 0 lets the system choose a free one, which is then read back for the sender.
    ASSERT_TRUE(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QString port = QString::number(receiver.localPort());
    // atoi reads the leading digits.
    sendUdpPunch(QStringLiteral("127.0.0.1"), port + QStringLiteral("junk"));
    ASSERT_TRUE(kxtest::waitUntil([&] { return receiver.hasPendingDatagrams(); }));
    // The buffer is larger than the expected twelve bytes, so a datagram that is too long would be
    // seen and not cut to fit.
    QByteArray datagram(64, '\0');
    const qint64 n = receiver.readDatagram(datagram.data(), datagram.size());
    EXPECT_EQ(datagram.left(int(n)), QByteArray::fromHex("670000000000000000000000"));
    EXPECT_EQ(udpPunchDatagram().size(), 12);
}
