/*
 * Checks how the Localizer singleton picks, saves and serves the interface language. Each test
 * starts without an instance, with empty settings and a US English system, so the first
 * GetInstance resolves the language from the stored value or the system locale. SetLanguage
 * changes and saves it, while texts are available only after InitApplication has loaded a file;
 * after a later language change the tests call ReloadTranslate. The instance and the locale source
 * are shared by the whole process, so both are reset around each test.
 */
#include "KxClientTestSupport.h"
#include "KxTestModels.h"
#include "foundation/Localizer.h"

#include <QApplication>
#include <QLocale>
#include <QSettings>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("Setting/Language_Idx");

// The program folder of a temporary installation, the application's settings emptied, the
// system language chosen by the test.
class LocalizerTest : public ::testing::Test
{
protected:
    LocalizerTest()
    {
        // Release writes the current language to the settings, so it must come before the clear;
        // the other way round, an instance left over could put its language back. The members are
        // already constructed here, so the private settings are in force.
        Localizer::Release();
        QSettings().clear();
        setSystemLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    ~LocalizerTest() override
    {
        // The same order as in the constructor: the save made by Release is wiped by the clear
        // that follows, and the members are destroyed only after this body.
        Localizer::Release();
        Localizer::SetSystemLocaleSource({});
        QSettings().clear();
    }

    // The source is called later, whenever the Localizer asks for the system language, so the
    // lambda keeps its own copy of the locale.
    static void setSystemLocale(const QLocale &locale)
    {
        Localizer::SetSystemLocaleSource([locale] { return locale; });
    }
    QString programDir() const { return m_installation.folders()->applicationDir(); }
    // Gives an invalid QVariant when the key is absent, which the tests use to tell "never saved"
    // from a saved 0.
    static QVariant stored() { return QSettings().value(kKey); }

    kxtest::PrivateSettings m_settings;
    kxtest::TempInstallation m_installation;
};

} // namespace

TEST_F(LocalizerTest, ResolvesTheLanguageAtStart)
{
    // An invalid storedAfter means that the key must still be absent after the language has been
    // resolved.
    struct Row
    {
        const char *name;
        QVariant stored; // invalid: no stored value
        QLocale system;
        int language;
        QVariant storedAfter;
    };
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QLocale taiwan(QLocale::Chinese, QLocale::Taiwan);
    // A stored value other than -1 wins over the system. With -1 or nothing stored the system
    // decides: Japanese gives 8, which is saved. Korean has no language of its own, so the result
    // is 0 and the settings stay as they were, either -1 or without the key.
    const Row rows[] = {
        { "nothing stored, Japanese system: stored at once", QVariant(), japanese, 8, 8 },
        { "nothing stored, English system: 0 needs no saving", QVariant(), english, 0, QVariant() },
        { "nothing stored, Taiwanese system", QVariant(), taiwan, 2, 2 },
        { "-1 stored is no stored value", -1, japanese, 8, 8 },
        { "-1 stored on a system without texts", -1, korean, 0, -1 },
        { "nothing stored on a system without texts", QVariant(), korean, 0, QVariant() },
        { "a stored choice holds", 1, japanese, 1, 1 },
        { "traditional Chinese stored", 2, english, 2, 2 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The language is resolved when the instance is created, so each row needs a new one.
        // Releasing after the clear could save the language of the row before.
        Localizer::Release();
        QSettings().clear();
        if (row.stored.isValid())
            QSettings().setValue(kKey, row.stored);
        setSystemLocale(row.system);
        EXPECT_EQ(Localizer::GetInstance()->GetLanguage(), row.language);
        EXPECT_EQ(stored(), row.storedAfter);
    }
}

TEST_F(LocalizerTest, SystemLanguageTable)
{
    struct Row
    {
        const char *locale;
        int language;
    };
    // -1 stands for a system language without texts, which GetLanguage turns into 0. German and
    // French give 0 directly, and the Chinese locales split by region: Taiwan, Hong Kong and Macao
    // give 2, mainland China and Singapore 1.
    const Row rows[] = {
        { "ar_EG", 3 },
        { "zh_TW", 2 },
        { "zh_HK", 2 },
        { "zh_MO", 2 },
        { "zh_CN", 1 },
        { "zh_SG", 1 },
        { "ja_JP", 8 },
        { "th_TH", 4 },
        { "da_DK", -1 },
        { "es_ES", -1 },
        { "ko_KR", -1 },
        { "nl_NL", -1 },
        { "pt_BR", -1 },
        { "ru_RU", -1 },
        { "sv_SE", -1 },
        { "tr_TR", -1 },
        { "id_ID", -1 },
        { "en_US", 0 },
        { "de_DE", 0 },
        { "fr_FR", 0 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.locale);
        EXPECT_EQ(Localizer::LanguageOfLocale(QLocale(QLatin1String(row.locale))), row.language);
        // The same locale now goes through the replaceable source, so the direct lookup and the
        // system query must agree.
        setSystemLocale(QLocale(QLatin1String(row.locale)));
        EXPECT_EQ(Localizer::GetSystemLanguage(), row.language);
    }
}

TEST_F(LocalizerTest, SetLanguageFallsBackAndSaves)
{
    Localizer *localizer = Localizer::GetInstance();
    ASSERT_EQ(localizer->GetLanguage(), 0);

    // A negative language asks for the system's: -1 on a Japanese system becomes 8. The instance
    // already exists, so the locale source is read again at the call and not just at the start.
    setSystemLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    localizer->SetLanguage(-1);
    EXPECT_EQ(localizer->GetLanguage(), 8);
    EXPECT_EQ(stored(), 8);

    // Russian is -1 in the system table, so -5 ends at 0. Unlike at the start, this 0 is saved,
    // replacing the 8 stored before.
    setSystemLocale(QLocale(QLocale::Russian, QLocale::Russia));
    localizer->SetLanguage(-5);
    EXPECT_EQ(localizer->GetLanguage(), 0);
    EXPECT_EQ(stored(), 0);

    localizer->SetLanguage(2);
    // Only simplified Chinese, 1, counts as Chinese here; traditional Chinese, 2, does not.
    EXPECT_FALSE(localizer->IsChinese());
    localizer->SetLanguage(1);
    EXPECT_TRUE(localizer->IsChinese());
    EXPECT_EQ(stored(), 1);

    // Release saves again: a value changed behind the localizer's back is put right.
    QSettings().setValue(kKey, 0);
    Localizer::Release();
    EXPECT_EQ(stored(), 1);
}

TEST_F(LocalizerTest, TranslatesFromTheProgramsFiles)
{
    // The files must be in the program folder before InitApplication is called, as that call loads
    // them.
    ASSERT_TRUE(kxclienttest::installTranslations(programDir()));
    Localizer *localizer = Localizer::GetInstance();
    // Nothing is loaded before the application is known.
    EXPECT_FALSE(localizer->ReloadTranslate());
    EXPECT_EQ(localizer->Translate(QStringLiteral("IDS_FILEDIALOG_SELFOLDER")), QString());

    localizer->SetLanguage(Localizer::SimplifiedChinese);
    ASSERT_TRUE(localizer->InitApplication(qApp));
    struct Row
    {
        const char *key;
        const char *defaultText;
        QString expected;
    };
    // The default text is used only when the key has no translation; a known key ignores it. A
    // null QString equals an empty one, so the row without a default accepts either.
    const Row rows[] = {
        { "IDS_FILEDIALOG_SELFOLDER", "", QString::fromUtf8("选择文件夹") },
        { "IDS_FILEDIALOG_SELFOLDER", "fallback", QString::fromUtf8("选择文件夹") },
        { "IDS_NO_SUCH_KEY", "", QString() },
        { "IDS_NO_SUCH_KEY", "fallback", QStringLiteral("fallback") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(localizer->Translate(QLatin1String(row.key), QString::fromUtf8(row.defaultText)),
            row.expected);
    }

    // Each shipped language, with a few texts of the login form, the main window, a chat window
    // and the settings window.
    struct LanguageRow
    {
        int language;
        const char *login;
        const char *tray;
        const char *send;
        const char *settings;
    };
    const LanguageRow languages[] = {
        { Localizer::English, "Sign in", "Sign out", "Send", "Settings" },
        { Localizer::SimplifiedChinese, "登录", "注销", "发送", "设置" },
        { Localizer::TraditionalChinese, "登入", "登出", "傳送", "設定" },
        { Localizer::Japanese, "サインイン", "サインアウト", "送信", "設定" },
    };
    for (const LanguageRow &row : languages) {
        SCOPED_TRACE(row.language);
        localizer->SetLanguage(row.language);
        // Asserted, as the texts checked below would otherwise be those of another language or
        // none.
        ASSERT_TRUE(localizer->ReloadTranslate());
        EXPECT_EQ(localizer->Translate(QStringLiteral("IDS_LOGIN")), QString::fromUtf8(row.login));
        EXPECT_EQ(localizer->Translate(QStringLiteral("IDS_TRAY_LOGOUT")),
            QString::fromUtf8(row.tray));
        EXPECT_EQ(localizer->Translate(QStringLiteral("IDS_CHAT_DIALOG_SEND_SEND")),
            QString::fromUtf8(row.send));
        EXPECT_EQ(localizer->Translate(QStringLiteral("IDS_SETTING_TITLE")),
            QString::fromUtf8(row.settings));
    }

    // A language without a file (Thai) loads nothing, and the texts of the language before are
    // gone too.
    localizer->SetLanguage(4);
    EXPECT_FALSE(localizer->ReloadTranslate());
    EXPECT_EQ(
        localizer->Translate(QStringLiteral("IDS_FILEDIALOG_SELFOLDER"), QStringLiteral("default")),
        QStringLiteral("default"));
}

TEST_F(LocalizerTest, MissingFilesLoadNothing)
{
    // No translations are installed in this test, so InitApplication reports failure and a lookup
    // without a default gives an empty text.
    Localizer *localizer = Localizer::GetInstance();
    localizer->SetLanguage(Localizer::SimplifiedChinese);
    EXPECT_FALSE(localizer->InitApplication(qApp));
    EXPECT_EQ(localizer->Translate(QStringLiteral("IDS_FILEDIALOG_SELFOLDER")), QString());

    // An unreadable file counts as missing.
    ASSERT_TRUE(kxtest::writeFile(programDir() + QStringLiteral("/i18n/i18n_chs.qm"), "garbage"));
    // The language is still simplified Chinese, so the reload meets the damaged file just written
    // for it.
    EXPECT_FALSE(localizer->ReloadTranslate());
}

TEST_F(LocalizerTest, InstallingTellsTheWindows)
{
    ASSERT_TRUE(kxclienttest::installTranslations(programDir()));
    // Counts the LanguageChange events that Qt sends to top-level widgets when a translator is
    // installed, and still passes each event on to QWidget. The window must exist before
    // InitApplication, but need not be shown.
    class Watcher : public QWidget
    {
    public:
        int changes = 0;

    protected:
        void changeEvent(QEvent *event) override
        {
            if (event->type() == QEvent::LanguageChange)
                ++changes;
            QWidget::changeEvent(event);
        }
    } window;
    Localizer::GetInstance()->SetLanguage(Localizer::SimplifiedChinese);
    ASSERT_TRUE(Localizer::GetInstance()->InitApplication(qApp));
    // Qt posts the event to the windows, so it arrives only once events are processed. More than
    // one may come, so any count above 0 will do.
    EXPECT_TRUE(kxtest::waitUntil([&] { return window.changes > 0; }));
}
