// The start of the updater: its command line, the token on standard input, the gates of the
// user's setting and of the automatic starts, and the updater outliving a client it ended.
#include "KxClientCoreTest.h"
#include "KxTestFiles.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "platform/IWindowMessages.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "shell/CAppInstance.h"
#include "shell/CHiddenWindow.h"
#include "shell/FormLogin.h"
#include "store/CUserAccount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

using kxtest::waitUntil;

// Checks how CAppInstance starts the updater, in two stages. The first test calls the static
// helpers that choose the language switch, the mode and the path and build the argument list. The
// fixture tests then call startUpdater with a shell script in the updater's place, which writes
// what it receives to files beside itself. That process runs on its own, so the tests poll for
// those files, and the fixture stops it at the end.
TEST(UpdaterCommandLine, LanguageSwitchModeAndArguments)
{
    struct Row
    {
        const char *name;
        int language;
        const char *expected;
    };
    // Only simplified Chinese and Japanese have a switch of their own here; traditional Chinese
    // shares /enu with English.
    const Row languages[] = {
        { "simplified Chinese", Localizer::SimplifiedChinese, "/chs" },
        { "Japanese", Localizer::Japanese, "/ja" },
        { "traditional Chinese", Localizer::TraditionalChinese, "/enu" },
        { "English", Localizer::English, "/enu" },
    };
    for (const Row &row : languages) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CAppInstance::updaterLanguageSwitch(row.language), QLatin1String(row.expected));
    }
    // Mode 0 is the user's own request, 1 the start after login and 2 neither of them, which is
    // what a timed start sends. The launch tests find this digit as the sixth argument.
    EXPECT_EQ(CAppInstance::updaterMode(false, true), 0);
    EXPECT_EQ(CAppInstance::updaterMode(true, false), 1);
    EXPECT_EQ(CAppInstance::updaterMode(false, false), 2);
    EXPECT_EQ(CAppInstance::updaterPath(QStringLiteral("/opt/vc")),
        QStringLiteral("/opt/vc/Liftgate/Liftgate"));
    // An empty server address stays an argument of its own; the token is never one.
    EXPECT_EQ(CAppInstance::updaterArguments(
                  QStringLiteral("1.0.2"), QStringLiteral("/chs"), 4711, 0, QString()),
        QStringList({ "VelkaConnectUpdate", "Velka", "1.0.2", "/chs", "4711", "0", "", "-" }));
}

class UpdaterLaunchTest : public kxclienttest::ClientCoreTest
{
protected:
    // Opens every gate a start must pass: the program exists, the token is set and the user's
    // check is on. Each test then closes the one it is about.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        startClient(kxclienttest::kClientFixture, "alice", "alice-pass");
        if (HasFatalFailure())
            return;
        // The fake updater records its arguments and its standard input, then waits for a
        // line that never comes unless a test writes one.
        const QString program = CAppInstance::updaterPath(m_dir.path());
        ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/Liftgate")));
        // The arguments are written under another name and then renamed, so a polling test never
        // sees half a file. They come before cat, which ends only when the client closes its end
        // of the input. The final exec keeps the pid, so killing the process ends the sleep as
        // well.
        const QByteArray script = "#!/bin/sh\n"
                                  "out=\"$(dirname \"$0\")\"\n"
                                  "printf '%s\\n' \"$@\" > \"$out/args.tmp\"\n"
                                  "mv \"$out/args.tmp\" \"$out/args\"\n"
                                  "cat > \"$out/stdin\"\n"
                                  "exec sleep 600\n";
        ASSERT_TRUE(kxtest::writeProgram(program, script));
        app()->setUpdaterProgramDir(m_dir.path());
        app()->setUpdaterWindowId(4711);
        settings->setMapAccessToken(QStringLiteral("secret-token"));
        settings->setMapServerUrl(QStringLiteral("https://127.0.0.1:1/mam-api/"));
        userSettings()->setCheckUpdateOnStartup(true);
    }
    // The first kill covers the updater the application still holds, the second the one it let go
    // of at quit, which only the test can delete. Both go before the hidden window, the client
    // core and the CAppInstance singleton are taken down.
    void TearDown() override
    {
        if (QProcess *process = app()->updaterProcess()) {
            process->kill();
            process->waitForFinished(5000);
        }
        if (m_leftRunning) {
            m_leftRunning->kill();
            m_leftRunning->waitForFinished(5000);
            delete m_leftRunning;
        }
        m_hidden.reset();
        kxclienttest::ClientCoreTest::TearDown();
        CAppInstance::Release();
    }
    static CAppInstance *app() { return CAppInstance::GetInstance(); }
    CUserSettings *userSettings() { return hub()->getUserAccount()->getUserSettings(); }
    // A file not written yet reads as empty, so waits can poll it from the start.
    QString recorded(const char *name) const
    {
        QFile file(m_dir.path() + QStringLiteral("/Liftgate/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool waitForArguments()
    {
        return waitUntil([this] { return !recorded("args").isEmpty(); }, 10000);
    }
    // Needed before a second start in one test; otherwise waitForArguments() would return at once
    // with the first run's record.
    void clearRecords()
    {
        QFile::remove(m_dir.path() + QStringLiteral("/Liftgate/args"));
        QFile::remove(m_dir.path() + QStringLiteral("/Liftgate/stdin"));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CHiddenWindow> m_hidden;
    // Set only by the quit test, which takes the process over from the application; null
    // elsewhere.
    QProcess *m_leftRunning = nullptr;
};

TEST_F(UpdaterLaunchTest, TheUserAsksInChineseAndTheTokenTravelsOnStandardInput)
{
    Localizer::GetInstance()->SetLanguage(Localizer::SimplifiedChinese);
    app()->startUpdater(false, true, false);
    ASSERT_NE(app()->updaterProcess(), nullptr);
    ASSERT_TRUE(waitForArguments());
    EXPECT_EQ(recorded("args"),
        QStringLiteral("VelkaConnectUpdate\nVelka\n1.0.2\n/chs\n4711\n0\n"
                       "https://127.0.0.1:1/mam-api/\n-\n"));
    // Waited for separately, because the script records its arguments before it has read its
    // input.
    ASSERT_TRUE(waitUntil([this] { return recorded("stdin") == "secret-token\n"; }));
    EXPECT_FALSE(recorded("args").contains(QStringLiteral("secret-token")));
}

TEST_F(UpdaterLaunchTest, TheGatesOfTheSettingTheTokenAndTheAutomaticStarts)
{
    // The user's check switched off: the automatic starts do nothing, the user's still runs.
    userSettings()->setCheckUpdateOnStartup(false);
    // The flags mean, in order, after login, asked by the user, and timed.
    app()->startUpdater(true, false, false);
    app()->startUpdater(false, false, true);
    EXPECT_EQ(app()->updaterProcess(), nullptr);
    app()->startUpdater(false, true, false);
    ASSERT_NE(app()->updaterProcess(), nullptr);
    ASSERT_TRUE(waitForArguments());
    // The surrounding line breaks make this match a whole argument, not a digit inside "1.0.2".
    EXPECT_TRUE(recorded("args").contains(QStringLiteral("\n0\n")));

    // A new start replaces the running updater.
    QPointer<QProcess> first = app()->updaterProcess();
    // The timed start below is subject to this setting, unlike the user's own.
    userSettings()->setCheckUpdateOnStartup(true);
    clearRecords();
    app()->startUpdater(false, false, true);
    // QPointer turns null when its object is deleted, so the old process object was gone before
    // startUpdater returned.
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(waitForArguments());
    EXPECT_TRUE(recorded("args").contains(QStringLiteral("\n2\n")));

    // After an automatic start, the after-login one does nothing.
    QProcess *timed = app()->updaterProcess();
    app()->startUpdater(true, false, false);
    EXPECT_EQ(app()->updaterProcess(), timed);

    // No token: nothing starts.
    settings->setMapAccessToken(QString());
    // Even the user's request is turned down, and before the running updater is replaced: the same
    // process object is still there.
    app()->startUpdater(false, true, false);
    EXPECT_EQ(app()->updaterProcess(), timed);
}

TEST_F(UpdaterLaunchTest, NoUpdaterProgramStartsNothing)
{
    // The token and the setting would allow a start; only the program is missing from this folder.
    app()->setUpdaterProgramDir(m_dir.path() + QStringLiteral("/elsewhere"));
    app()->startUpdater(false, true, false);
    EXPECT_EQ(app()->updaterProcess(), nullptr);
}

TEST_F(UpdaterLaunchTest, AppQuitLetsTheUpdaterOutliveTheClient)
{
    m_hidden = std::make_unique<CHiddenWindow>();
    app()->startUpdater(false, true, false);
    ASSERT_TRUE(waitForArguments());
    // Taken before the quit, since updaterProcess() gives null afterwards.
    m_leftRunning = app()->updaterProcess();
    ASSERT_NE(m_leftRunning, nullptr);
    ASSERT_TRUE(waitUntil([this] { return m_leftRunning->state() == QProcess::Running; }));
    WindowMessage quit;
    quit.kind = WindowMessage::Sent;
    quit.name = QStringLiteral("notify_app_quit");
    m_hidden->loginForm()->handleWindowMessage(quit);
    // The application must let go of the QProcess, as destroying a running one kills its program.
    EXPECT_EQ(app()->updaterProcess(), nullptr);
    // Still running a few passes of the event loop later: nothing stopped it with the client.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(m_leftRunning->state(), QProcess::Running);
}

} // namespace
