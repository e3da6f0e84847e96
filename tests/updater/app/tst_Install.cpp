// The installation: the installer is checked, a forced update's client is told to quit, and the
// installer starts once, with its switch, as an argument vector.
#include "EngineTest.h"
#include "KxTestLoop.h"

#include "platform/CWindowMessages.h"

#include <QDir>
#include <QProcess>

using kxtest::EngineTest;
using kxtest::RecordingWindow;

namespace {

// One call of the engine's starter. quitsBefore takes the size of received at that moment, so it
// shows whether the client had its message before the installer was launched.
struct Start
{
    QString program;
    QStringList arguments;
    int quitsBefore = 0;
};

// The client's login window as a real window of this process, recording what it is sent.
class InstallTest : public EngineTest
{
protected:
    // The endpoint's handler writes into received, so each message sent to the client's window
    // ends up there in order of arrival. The id must not be 0, because prepare takes 0 to mean
    // that no client window is known.
    void SetUp() override
    {
        EngineTest::SetUp();
        client = windows.openEndpoint(
            QStringLiteral("VelkaConnect login"), [this](const WindowMessage &m) {
                received.push_back(m);
                return qint64(0);
            });
        ASSERT_NE(client->windowId(), 0u);
    }
    // The endpoint goes first. Its handler captures this fixture, and received is declared after
    // client, so without the reset the vector would be destroyed while the endpoint could still
    // call into it.
    void TearDown() override
    {
        client.reset();
        EngineTest::TearDown();
    }

    // An engine that knows version 1.0.3 for a client window (0: none), the installer and
    // its signature in place (tampered when asked), and a starter that records and starts.
    void prepare(quint32 clientWindow, bool forced, bool tampered = false, bool startFails = false)
    {
        ASSERT_TRUE(start(QStringLiteral("/enu"), QStringLiteral("1.0.2"),
            QLatin1String(kxtest::UpdateServer::kToken), clientWindow));
        app->m_pMainWnd = &mainWindow;
        ASSERT_TRUE(engine->ParseReply(
            R"({"data":{"latestVersion":{"version":"1.0.3","bundle":"https://127.0.0.1:1/i.exe"}}})"));
        // Asked for after the reply is parsed, because the version from the reply is part of the
        // installer's name.
        const QString path = engine->InstallerPath();
        // One test calls prepare several times. Removing the whole folder also removes the
        // .started record of the previous round, which would otherwise satisfy the wait for the
        // next installer at once.
        QDir(engine->DownloadDir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(engine->DownloadDir()));
        ASSERT_TRUE(kxtest::writeFile(path, CLocalUpdateService::defaultScript()));
        // Without the execute bit here, the mode 0700 seen after Install proves that the engine
        // set it.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QString error;
        ASSERT_TRUE(keys->sign(QStringLiteral("publisher"), path, engine->SignaturePath(), &error))
            << qPrintable(error);
        // The content is replaced after signing, so the signature on disk is a real one of the
        // publisher but belongs to other bytes.
        if (tampered) {
            ASSERT_TRUE(
                kxtest::writeFile(path, CLocalUpdateService::defaultScript() + "rm -rf ~\n"));
        }
        app->Settings()->SetForceUpdate(forced);
        // The records are emptied after the engine has started, so that messages from the start or
        // from an earlier round are not counted.
        received.clear();
        starts.clear();
        mainWindow.messages.clear();
        // The attempt is recorded before the outcome is known. With startFails the && stops early:
        // no process is launched and the engine is told false. startFails is captured by value
        // because the starter is called after prepare has returned.
        engine->SetStarter([this, startFails](const QString &program, const QStringList &args) {
            starts.push_back({ program, args, int(received.size()) });
            return !startFails && QProcess::startDetached(program, args);
        });
    }
    // The started script leaves its arguments in this file beside the installer, which lets a test
    // see what a detached process was given.
    QString startedRecord() const { return engine->InstallerPath() + QStringLiteral(".started"); }
    // Counts by name, so another message to the client would not pass for a quit.
    int quits() const
    {
        int n = 0;
        for (const WindowMessage &m : received)
            n += m.name == QLatin1String("notify_app_quit") ? 1 : 0;
        return n;
    }

    CWindowMessages windows { runtimeDir() + QStringLiteral("/windows") };
    // Puts the fixture's own windows in place of the platform's, so that the engine's message
    // reaches the endpoint opened in SetUp. The shared pointer's deleter does nothing because
    // windows is a plain member. This override is declared after windows and is therefore undone
    // before windows is destroyed.
    KxPlatform::ScopedOverride<IWindowMessages> m_realWindows { KxPlatform::setWindowMessages,
        std::shared_ptr<IWindowMessages>(&windows, [](IWindowMessages *) {}) };
    std::unique_ptr<IWindowEndpoint> client;
    std::vector<WindowMessage> received;
    std::vector<Start> starts;
    RecordingWindow mainWindow;
};

} // namespace

// A quit needs both a forced update and a known client window; if either is missing the installer
// still starts, without a message.
TEST_F(InstallTest, AForcedUpdateTellsTheClientToQuitBeforeTheInstallerStarts)
{
    const struct
    {
        const char *row;
        bool forced;
        bool clientKnown;
        int quits;
    } rows[] = {
        { "forced, with the client's window", true, true, 1 },
        { "not forced", false, true, 0 },
        { "forced, without a client window", true, false, 0 },
    };
    for (const auto &row : rows) {
        prepare(row.clientKnown ? client->windowId() : 0, row.forced);
        engine->Install();
        EXPECT_EQ(quits(), row.quits) << row.row;
        if (row.quits) {
            // The message must be sent and not posted: a sent one has been handled when the call
            // returns, which is why quitsBefore can already be 1 in the starter.
            EXPECT_EQ(received.front().kind, WindowMessage::Sent) << row.row;
            EXPECT_EQ(received.front().wParam, 0u) << row.row;
            EXPECT_EQ(received.front().lParam, 0) << row.row;
        }
        ASSERT_EQ(starts.size(), 1u) << row.row;
        EXPECT_EQ(starts.front().quitsBefore, row.quits) << row.row; // the quit came first
        EXPECT_EQ(starts.front().program, engine->InstallerPath()) << row.row;
        EXPECT_EQ(starts.front().arguments, QStringList { QStringLiteral("/silent-update") })
            << row.row;
        EXPECT_TRUE(engine->InstallerStarted()) << row.row;
        // Runnable by its owner alone, and only now.
        EXPECT_EQ(kxtest::fileMode(engine->InstallerPath()), 0700u) << row.row;
        // The installer ran with its one argument.
        EXPECT_TRUE(kxtest::waitUntil(
            [&] { return kxtest::readFile(startedRecord()) == "/silent-update\n"; }, 30000))
            << row.row << kxtest::readFile(startedRecord()).constData();
        // The updater is told to close.
        EXPECT_TRUE(kxtest::waitUntil([&] { return mainWindow.count(WM_COMMAND) == 1; }))
            << row.row;
        EXPECT_EQ(mainWindow.messages.front().wParam, quint64(ID_CLOSE_UPDATER)) << row.row;
    }
}

// The update is forced and the client is known, so a quit would be due; the refusal has to come
// before it. The installer and its signature are both deleted.
TEST_F(InstallTest, ARefusedInstallerLeavesTheClientRunning)
{
    prepare(client->windowId(), true, true);
    engine->Install();
    EXPECT_EQ(quits(), 0);
    EXPECT_TRUE(starts.empty());
    EXPECT_FALSE(engine->InstallerExists());
    EXPECT_FALSE(QFile::exists(engine->SignaturePath()));
    EXPECT_FALSE(engine->InstallerStarted());
    // A close command would be posted, so pending events are run before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(mainWindow.messages.isEmpty());
}

// After the first successful start, neither a second Install nor a direct RunInstaller launches
// anything, and the client is not told to quit again.
TEST_F(InstallTest, TheInstallerStartsAtMostOncePerRun)
{
    prepare(client->windowId(), true);
    engine->Install();
    engine->Install();
    EXPECT_FALSE(engine->RunInstaller());
    EXPECT_EQ(quits(), 1);
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_TRUE(kxtest::waitUntil([&] { return mainWindow.count(WM_COMMAND) == 1; }));
}

TEST_F(InstallTest, AnInstallerThatCannotStartKeepsTheUpdaterOpen)
{
    prepare(client->windowId(), false, false, true);
    engine->Install();
    // The starter counts attempts, so this is 1 although no process was launched.
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_FALSE(engine->InstallerStarted());
    QCoreApplication::processEvents();
    EXPECT_EQ(mainWindow.count(WM_COMMAND), 0);
    // It is still there for another attempt.
    EXPECT_TRUE(engine->InstallerExists());
}
