// The first half of the start-up in process: one instance, the settings, the language chosen.
#include "UpdaterAppTest.h"

#include "updater/app/CUpdateSettings.h"
#include "updater/app/UpdaterLog.h"

#include "platform/CSingleInstanceLock.h"

using kxtest::UpdaterAppTest;

namespace {

// Adds language profiles to the common fixture and clears the log's list of secrets after each
// test.
class StartTest : public UpdaterAppTest
{
protected:
    // The secrets belong to UpdaterLog and not to the fixture, so without this call they would
    // outlive the test and mask text in the next one.
    void TearDown() override
    {
        UpdaterLog::clearSecrets();
        UpdaterAppTest::TearDown();
    }
    // A profile per code whose language name is the code itself.
    void addLanguages(const QStringList &codes)
    {
        // The code appears both as the language's name and in the title, as in "Update ja", so a
        // test can tell from two separate texts which profile was loaded.
        for (const QString &code : codes) {
            addProfile(code, QStringLiteral("common.xaml"),
                { QStringLiteral("LanguageName"), code, QStringLiteral("ml_Main_Title"),
                    QStringLiteral("Update ") + code });
        }
    }
};

} // namespace

TEST_F(StartTest, TheLanguageSwitchChoosesTheProfiles)
{
    addLanguages({ "en-US", "zh-CN", "zh-TW", "ja" });
    // Locale and switch disagree on purpose: "/chs" runs on an English system and "/enu" on a
    // Chinese one, so a result taken from the wrong source would show. A switch that is not known,
    // and that includes one in the wrong case, gives English whatever the locale is. Only an empty
    // switch lets the locale decide.
    const struct
    {
        const char *row;
        const char *language;
        quint32 locale;
        const char *loaded;
    } rows[] = {
        { "/chs", "/chs", 0x0409, "zh-CN" },
        { "/ja", "/ja", 0x0409, "ja" },
        { "/enu", "/enu", 0x0804, "en-US" },
        { "/CHS is not /chs", "/CHS", 0x0804, "en-US" },
        { "any other switch", "/deu", 0x0804, "en-US" },
        { "an empty switch keeps a Chinese locale", "", 0x0804, "zh-CN" },
        { "an empty switch with a German locale", "", 0x0407, "zh-TW" },
        { "an empty switch with an English locale", "", 0x0809, "en-US" },
    };
    for (const auto &row : rows) {
        // The locale has to be set before InitInstance, which reads it. It also decides
        // GetCurrentLanguage: the row "/ja" loads ja but reports en-US, the default for 0x0409.
        os->localeId = row.locale;
        // A fresh application for each row is destroyed at the end of the pass and gives up its
        // instance lock there, so the next row does not count as a second instance.
        CMainApp started;
        started.SetProgramDir(programDir());
        started.SetArguments(arguments(QLatin1String(row.language)));
        EXPECT_FALSE(started.InitInstance()) << row.row; // ends after the profiles, for now
        EXPECT_EQ(started.LanguageName(), QLatin1String(row.loaded)) << row.row;
        EXPECT_EQ(started.GetLanguageString(QStringLiteral("ml_Main_Title")),
            QStringLiteral("Update ") + QLatin1String(row.loaded))
            << row.row;
        // The kit is told the settings' own language, whatever was loaded.
        EXPECT_EQ(
            started.GetCurrentLanguage(), CUpdateSettings::DefaultLanguageFromLocale(row.locale))
            << row.row;
        started.ExitInstance();
    }
    // Each profile the rows ask for exists, so the user must not have been told of a missing one.
    EXPECT_TRUE(boxes->shown().isEmpty());
}

TEST_F(StartTest, FallsBackToEnglishAndTellsTheUserWhenThatIsMissingToo)
{
    addLanguages({ "en-US" });
    // Only the English profile exists, so asking for Japanese falls back to it without a message.
    app->SetArguments(arguments(QStringLiteral("/ja")));
    EXPECT_FALSE(app->InitInstance());
    EXPECT_EQ(app->LanguageName(), QStringLiteral("en-US"));
    EXPECT_TRUE(boxes->shown().isEmpty());
    app->ExitInstance();
    // Without this the application below would find the lock taken and end before it looked for
    // any language.
    app.reset(); // its lock goes with it

    // With the whole folder gone the English fallback fails too, which is the one case that brings
    // up a message.
    QDir(programDir() + QStringLiteral("lang")).removeRecursively();
    CMainApp bare;
    bare.SetProgramDir(programDir());
    bare.SetArguments(arguments(QStringLiteral("/chs")));
    EXPECT_FALSE(bare.InitInstance());
    // This has to be an ASSERT because front() on an empty list is undefined.
    ASSERT_EQ(boxes->shown().size(), 1);
    EXPECT_EQ(boxes->shown().front().text, QStringLiteral("Failed to find language resource!"));
    EXPECT_EQ(boxes->shown().front().title, QStringLiteral("Liftgate"));
    EXPECT_EQ(boxes->shown().front().style, IMessageBox::Ok | IMessageBox::IconWarning);
    EXPECT_EQ(boxes->shown().front().parent, nullptr);
}

TEST_F(StartTest, ASecondInstanceAsksTheFirstToComeForwardAndEnds)
{
    addLanguages({ "en-US" });
    // The test plays the first instance by taking the lock itself. Name and folder must be those
    // the application uses, or it would start as if it were alone.
    CSingleInstanceLock running(
        QStringLiteral("VelkaConnectUpdate"), runtimeDir() + QStringLiteral("/velkaconnect"));
    ASSERT_EQ(running.tryLock(), CSingleInstanceLock::Held);

    app->SetArguments(arguments(QStringLiteral("/enu")));
    EXPECT_FALSE(app->InitInstance());
    ASSERT_EQ(windows->calls().size(), 1);
    const FakeWindowMessages::Call &call = windows->calls().front();
    EXPECT_EQ(call.what, QStringLiteral("post"));
    EXPECT_EQ(call.window, IWindowMessages::Broadcast);
    EXPECT_EQ(call.name, QStringLiteral("Liftgate_self_activated"));
    EXPECT_EQ(call.wParam, 0u);
    EXPECT_EQ(call.lParam, 0);
    // It read no settings and loaded no texts, so it leaves nothing behind.
    EXPECT_EQ(app->Settings(), nullptr);
    EXPECT_EQ(app->GetLanguageTable(), nullptr);
    // Settings are written at exit, so only after this call does the missing file show that the
    // second instance had none to write.
    app->ExitInstance();
    EXPECT_FALSE(QFileInfo::exists(app->DataDir() + QStringLiteral("update.ini")));

    // Another update name is another lock.
    CMainApp other;
    other.SetProgramDir(programDir());
    other.SetArguments(arguments(QStringLiteral("/enu"), QStringLiteral("OtherUpdate")));
    EXPECT_FALSE(other.InitInstance());
    // The count covers the whole test, so an unchanged 1 means this start sent no message and ran
    // beside the held lock.
    EXPECT_EQ(windows->calls().size(), 1);
    EXPECT_EQ(other.LanguageName(), QStringLiteral("en-US"));

    // Once the first has ended, the next start runs.
    running.unlock();
    // The application above still exists here, but its lock has another name and does not stand in
    // the way of this one.
    CMainApp next;
    next.SetProgramDir(programDir());
    next.SetArguments(arguments(QStringLiteral("/enu")));
    EXPECT_FALSE(next.InitInstance());
    EXPECT_EQ(windows->calls().size(), 1);
    EXPECT_EQ(next.LanguageName(), QStringLiteral("en-US"));
}

TEST_F(StartTest, WritesItsSettingsToTheDataFolderAtExit)
{
    addLanguages({ "en-US" });
    // ServerIP is present but empty, so the file written at exit can show that such a key is
    // dropped.
    ASSERT_TRUE(kxtest::writeFile(programDir() + QStringLiteral("update.ini"),
        "[Setting]\nFileServer=files.example\nSkin=Blue\nServerIP=\n"));
    app->SetArguments(arguments(QStringLiteral("/enu")));
    EXPECT_FALSE(app->InitInstance());
    ASSERT_NE(app->Settings(), nullptr);
    EXPECT_EQ(app->Settings()->Skin(), QStringLiteral("Blue"));
    const QString written = app->DataDir() + QStringLiteral("update.ini");
    // InitInstance has read the settings but written nothing; the file appears only with
    // ExitInstance.
    EXPECT_FALSE(QFileInfo::exists(written));
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_EQ(
        kxtest::readFile(written), QByteArray("[Setting]\nFileServer=files.example\nSkin=Blue\n"));
    // ExitInstance also releases the settings, so a pointer taken from Settings() must not be used
    // after it.
    EXPECT_EQ(app->Settings(), nullptr);
}
