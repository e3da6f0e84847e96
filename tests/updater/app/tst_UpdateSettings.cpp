// The settings file: read from the program folder, written to the per-user data folder.
#include "UpdaterAppTest.h"

#include "updater/app/CUpdateSettings.h"
#include "updater/app/UpdaterLog.h"

using kxtest::UpdaterAppTest;

TEST(UpdateSettings, TheLocaleGivesTheDefaultLanguage)
{
    // The choice has three outcomes. 0x0804 alone gives zh-CN. The two English locales give en-US;
    // they share the low byte 0x09, the part that names the language. The other rows get zh-TW,
    // among them German, Japanese and the locale 0, so English is not the general fallback.
    const struct
    {
        quint32 locale;
        const char *language;
    } rows[] = {
        { 0x0804, "zh-CN" }, // Chinese, China
        { 0x0404, "zh-TW" }, // Chinese, Taiwan
        { 0x0c04, "zh-TW" }, // Chinese, Hong Kong
        { 0x1004, "zh-TW" }, // Chinese, Singapore
        { 0x1404, "zh-TW" }, // Chinese, Macao
        { 0x0409, "en-US" },
        { 0x0809, "en-US" },
        { 0x0407, "zh-TW" }, // German
        { 0x0411, "zh-TW" }, // Japanese
        { 0, "zh-TW" },
    };
    for (const auto &row : rows) {
        // A failing row prints its locale in hexadecimal, as it is written in the table.
        EXPECT_EQ(
            CUpdateSettings::DefaultLanguageFromLocale(row.locale), QLatin1String(row.language))
            << std::hex << row.locale;
    }
    // Through the platform: the system's locale as the system numbers it.
    FakeOsFacts *os = new FakeOsFacts;
    // The plain pointer is kept only to set the locale. The shared_ptr made in the next statement
    // takes ownership, so the test must not delete the object.
    os->localeId = 0x0407;
    KxPlatform::ScopedOverride<IOsFacts> fake(
        KxPlatform::setOsFacts, std::shared_ptr<IOsFacts>(os));
    // Called without an argument, the function asks the platform for the locale. 0x0407 shows that
    // the fake answered, whatever system the test runs on.
    EXPECT_EQ(CUpdateSettings::DefaultLanguageFromLocale(), QStringLiteral("zh-TW"));
}

TEST_F(UpdaterAppTest, ReadsTheSettingsFileAsTheSystemDoes)
{
    const QString exeDir = programDir();
    const QString dataDir = root() + QStringLiteral("/data/");
    const QString file = exeDir + QStringLiteral("update.ini");
    // Only keys inside [Setting] count, not those before the first section or in another one.
    // Section and key names match in any case, and blanks and quotes around a value are dropped
    // while the blank inside "Deep Blue" stays. A value of 300 characters comes back as its first
    // 254, and an empty Skin falls back to "Liftgate".
    const struct
    {
        const char *row;
        // A null array means that no file is written at all, which is not the same as an empty
        // file.
        QByteArray content;
        QString fileServer;
        QString skin;
        QString serverIp;
    } rows[] = {
        { "no file", QByteArray(), "", "Liftgate", "" },
        { "no section", "FileServer=a\n[Other]\nSkin=b\n", "", "Liftgate", "" },
        { "every key", "[Setting]\nFileServer=fs\nSkin=Blue\nServerIP=10.1.1.1\n", "fs", "Blue",
            "10.1.1.1" },
        { "an empty value keeps the default", "[Setting]\nSkin=\n", "", "Liftgate", "" },
        { "quotes and blanks", "[setting]\n skin = \"Deep Blue\" \n", "", "Deep Blue", "" },
        { "255 characters read", "[Setting]\nFileServer=" + QByteArray(300, 'f') + "\n",
            QString(254, QLatin1Char('f')), "Liftgate", "" },
    };
    for (const auto &row : rows) {
        // The file of the row before has to go, so that each row sees its own content or none.
        QFile::remove(file);
        if (!row.content.isNull()) {
            ASSERT_TRUE(kxtest::writeFile(file, row.content));
        }
        // The file is read in the constructor, so it must be written before this line.
        CUpdateSettings settings(exeDir, dataDir);
        EXPECT_EQ(settings.FileServer(), row.fileServer) << row.row;
        EXPECT_EQ(settings.Skin(), row.skin) << row.row;
        EXPECT_EQ(settings.ServerIP(), row.serverIp) << row.row;
        // No row names a key for these two, so they keep their defaults throughout.
        EXPECT_EQ(settings.Transparency(), 0) << row.row;
        EXPECT_FALSE(settings.ForceUpdate()) << row.row;
    }
}

TEST_F(UpdaterAppTest, WritesOnlyWhatIsNotEmpty)
{
    const QString exeDir = programDir();
    const QString dataDir = root() + QStringLiteral("/data/");
    ASSERT_TRUE(kxtest::writeFile(exeDir + QStringLiteral("update.ini"), "[Setting]\nSkin=Blue\n"));
    // An old value the program folder's file does not hold stays as it was.
    ASSERT_TRUE(kxtest::writeFile(
        dataDir + QStringLiteral("update.ini"), "[Setting]\nServerIP=10.0.0.9\nSkin=Old\n"));
    CUpdateSettings settings(exeDir, dataDir);
    // Save works on the file that is already there: Skin has a value and replaces "Old", while
    // ServerIP is empty in these settings, so its line is left alone and not blanked.
    EXPECT_TRUE(settings.Save());
    EXPECT_EQ(kxtest::readFile(dataDir + QStringLiteral("update.ini")),
        QByteArray("[Setting]\nServerIP=10.0.0.9\nSkin=Blue\n"));
    // What is written is not read back from there: the program folder's file counts.
    CUpdateSettings again(exeDir, dataDir);
    EXPECT_TRUE(again.ServerIP().isEmpty());

    // A data folder that cannot take the file: the failure is told.
    const QString blocked = root() + QStringLiteral("/blocked/");
    // A folder that bears the file's name stands in the way. Unlike missing write permission, this
    // stops a process run as root too.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("update.ini")));
    CUpdateSettings failing(exeDir, blocked);
    EXPECT_FALSE(failing.Save());
    // With no data folder given there is nowhere to write, and Save reports that as a failure as
    // well.
    CUpdateSettings nowhere(exeDir, QString());
    EXPECT_FALSE(nowhere.Save());
}

TEST_F(UpdaterAppTest, TheInstallationsKeysAreReadAsPathsAndNeverWrittenBack)
{
    const QString exeDir = programDir();
    const QString dataDir = root() + QStringLiteral("/data/");
    // The folder is made here so that a failing Save cannot be put down to a missing path.
    ASSERT_TRUE(QDir().mkpath(dataDir));
    // An absolute path is taken as it stands and a relative one is joined to the program folder
    // and tidied up: "keys/../publisher.pem" becomes publisher.pem directly in that folder. A
    // missing key gives an empty path.
    const struct
    {
        const char *row;
        QByteArray content;
        QString key;
        QString ca;
    } rows[] = {
        { "none", "[Setting]\nSkin=Blue\n", QString(), QString() },
        { "absolute",
            "[Setting]\nPublisherKey=/etc/velka/publisher.pem\nCACertificates=/etc/ca.pem\n",
            QStringLiteral("/etc/velka/publisher.pem"), QStringLiteral("/etc/ca.pem") },
        { "relative to the program folder", "[Setting]\nPublisherKey=keys/../publisher.pem\n",
            exeDir + QStringLiteral("publisher.pem"), QString() },
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(kxtest::writeFile(exeDir + QStringLiteral("update.ini"), row.content));
        // Save keeps lines it finds in an existing file, so one left from an earlier row would
        // blur what this row has written.
        QFile::remove(dataDir + QStringLiteral("update.ini"));
        CUpdateSettings settings(exeDir, dataDir);
        EXPECT_EQ(settings.PublisherKey(), row.key) << row.row;
        EXPECT_EQ(settings.CaCertificates(), row.ca) << row.row;
        EXPECT_TRUE(settings.Save()) << row.row;
        const QByteArray written = kxtest::readFile(dataDir + QStringLiteral("update.ini"));
        // The search is for the keys' names, so even a line with an empty value would be noticed.
        EXPECT_FALSE(written.contains("PublisherKey")) << row.row;
        EXPECT_FALSE(written.contains("CACertificates")) << row.row;
    }
}

TEST_F(UpdaterAppTest, TheDownloadersCookieAndLoginAreReadAndNeverShown)
{
    const QString exeDir = programDir();
    const QString dataDir = root() + QStringLiteral("/data/");
    ASSERT_TRUE(QDir().mkpath(dataDir));
    // An empty value has a meaning of its own here: an absent DownloadCookie gives the built-in
    // one, an empty one gives none, unlike Skin, where empty keeps the default. The value starts
    // after the first equals sign, so "site=abc" stays whole. The literal with the control
    // character is split in two because "\x01c" would be read as the single character 0x1c.
    const struct
    {
        const char *row;
        QByteArray content;
        QString cookie;
        QString user;
        QString password;
    } rows[] = {
        { "none: the built-in cookie", "[Setting]\nSkin=Blue\n",
            QLatin1String(DownloadSettings::kDefaultCookie), QString(), QString() },
        { "an empty cookie turns the retry off", "[Setting]\nDownloadCookie=\n", QString(),
            QString(), QString() },
        { "an own cookie and a login",
            "[Setting]\nDownloadCookie=site=abc\nDownloadUser=mirror\nDownloadPassword=pa55\n",
            QStringLiteral("site=abc"), QStringLiteral("mirror"), QStringLiteral("pa55") },
        { "a control character turns the retry off",
            "[Setting]\nDownloadCookie=a=b\x01"
            "c\n",
            QString(), QString(), QString() },
    };
    for (const auto &row : rows) {
        // Secrets known from the row before could do the masking in this one and hide that the
        // settings had not reported theirs.
        UpdaterLog::clearSecrets();
        ASSERT_TRUE(kxtest::writeFile(exeDir + QStringLiteral("update.ini"), row.content));
        QFile::remove(dataDir + QStringLiteral("update.ini"));
        // Building the settings is enough to make the log know the secrets; the test passes none
        // to it itself.
        CUpdateSettings settings(exeDir, dataDir);
        EXPECT_EQ(settings.Downloads().RetryCookie, row.cookie) << row.row;
        EXPECT_EQ(settings.Downloads().User, row.user) << row.row;
        EXPECT_EQ(settings.Downloads().Password, row.password) << row.row;
        // Neither the cookie nor the password reaches a log line, nor the written file.
        if (!row.cookie.isEmpty()) {
            EXPECT_FALSE(UpdaterLog::masked(QStringLiteral("x ") + row.cookie).contains(row.cookie))
                << row.row;
        }
        // The check is skipped for an empty password, because each text contains the empty one and
        // the expectation could not hold.
        if (!row.password.isEmpty()) {
            EXPECT_FALSE(
                UpdaterLog::masked(QStringLiteral("x ") + row.password).contains(row.password))
                << row.row;
        }
        EXPECT_TRUE(settings.Save()) << row.row;
        // The three keys share the beginning "Download", so one search covers the cookie, the user
        // and the password.
        EXPECT_FALSE(kxtest::readFile(dataDir + QStringLiteral("update.ini")).contains("Download"))
            << row.row;
    }
    // This fixture does not clear the list by itself, so the last row's secrets would go on
    // masking text in the tests that follow.
    UpdaterLog::clearSecrets();
}
