// The language table filled from the profiles of one language, and the skin's hooks.
#include "UpdaterAppTest.h"

#include "updater/skin/SkinHooks.h"

using kxtest::UpdaterAppTest;

namespace {

class LanguagesTest : public UpdaterAppTest
{
protected:
    // The arguments are set, then parsed, and the paths worked out from them, all before a test
    // loads a language. No settings are loaded, which the hooks test relies on.
    void SetUp() override
    {
        UpdaterAppTest::SetUp();
        app->SetArguments(arguments(QStringLiteral("/enu")));
        app->ParseCommandLine();
        app->InitPaths();
    }
    // Ends with a slash, so a file name can be appended directly.
    QString folder() const { return programDir() + QStringLiteral("lang/en-US/"); }
};

} // namespace

// Each later file overwrites the keys of the ones before it, and common.xaml is read at both ends
// of the sequence.
TEST_F(LanguagesTest, LaterFilesWinInNameOrder)
{
    // The list alternates key and text, so this profile has three entries.
    addProfile("en-US", "common.xaml",
        { "LanguageName", "English", "ml_A", "common", "ml_Common", "kept" });
    // b.xaml is written before a.xaml, so reading in order of creation would let "from a" win for
    // ml_B and fail the test.
    addProfile("en-US", "b.xaml", { "ml_A", "from b", "ml_B", "from b" });
    addProfile("en-US", "a.xaml", { "ml_B", "from a", "ml_C", "from a", "ml_C", "twice in a" });
    // Not profiles: a hidden file, a folder, another extension.
    addProfile("en-US", ".hidden.xaml", { "ml_A", "hidden" });
    // A folder whose name ends like a profile must be passed over and not opened.
    ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("folder.xaml")));
    addProfile("en-US", "notes.txt", { "ml_A", "text file" });

    EXPECT_TRUE(app->LoadLanguage(QStringLiteral("en-US")));
    // common first, then a, b and common again: "b" beats "a", and common's own key is common's
    // once more; a key twice in a file keeps the later text.
    EXPECT_EQ(app->GetLanguageString(QStringLiteral("ml_A")), QStringLiteral("common"));
    EXPECT_EQ(app->GetLanguageString(QStringLiteral("ml_B")), QStringLiteral("from b"));
    EXPECT_EQ(app->GetLanguageString(QStringLiteral("ml_C")), QStringLiteral("twice in a"));
    EXPECT_EQ(app->GetLanguageString(QStringLiteral("ml_Common")), QStringLiteral("kept"));
    EXPECT_EQ(app->GetLanguageTable()->size(), 5u); // LanguageName, ml_A, ml_B, ml_C, ml_Common

    // A second language empties the table first.
    addProfile("zh-CN", "common.xaml", { "ml_A", "中文" });
    EXPECT_TRUE(app->LoadLanguage(QStringLiteral("zh-CN")));
    // Had the table been kept, the four other keys of en-US would still be counted here.
    EXPECT_EQ(app->GetLanguageTable()->size(), 1u);
    EXPECT_EQ(app->GetLanguageString(QStringLiteral("ml_A")), QStringLiteral("中文"));
    // A language without a folder fails, and the texts of the previous one are gone by then. The
    // table itself still exists and is empty, unlike before the first load, when the pointer is
    // null.
    EXPECT_FALSE(app->LoadLanguage(QStringLiteral("fr-FR")));
    EXPECT_TRUE(app->GetLanguageTable()->empty());
}

// An entry counts if its element is sys:String, x:Key is its first attribute, and neither key nor
// text is empty.
TEST_F(LanguagesTest, TakesOnlyWellFormedEntries)
{
    ASSERT_TRUE(kxtest::writeFile(folder() + QStringLiteral("common.xaml"),
        "<Root>\n"
        "  <sys:String x:Key=\"LanguageDescription\">before any name</sys:String>\n"
        "  <sys:String x:Key=\"ml_NoText\"></sys:String>\n"
        "  <sys:String x:Key=\"ml_Empty\"/>\n"
        "  <sys:String Other=\"1\" x:Key=\"ml_Second\">key second</sys:String>\n"
        "  <sys:String x:Key=\"\">empty key</sys:String>\n"
        "  <String x:Key=\"ml_Name\">another element</String>\n"
        "  <sys:String x:Key=\"ml_Entities\">Tom &amp; Jerry</sys:String>\n"
        "  <sys:String x:Key=\"ml_Blank\"> </sys:String>\n"
        "  <sys:String x:Key=\"LanguageName\">English</sys:String>\n"
        "  <sys:String x:Key=\"LanguageDescription\">English (US)</sys:String>\n"
        "</Root>\n"));
    ASSERT_TRUE(app->LoadLanguage(QStringLiteral("en-US")));
    // LanguageDescription is stored under the language name known at that point, not under its own
    // key. The first one comes before LanguageName and lands under the empty key; the second comes
    // after it and lands under "English". The element with an empty x:Key is dropped, or its text
    // would have replaced the one under the empty key. A single blank counts as text.
    const LanguageTable expected = {
        { QString(), QStringLiteral("before any name") },
        { QStringLiteral("English"), QStringLiteral("English (US)") },
        { QStringLiteral("LanguageName"), QStringLiteral("English") },
        { QStringLiteral("ml_Blank"), QStringLiteral(" ") },
        { QStringLiteral("ml_Entities"), QStringLiteral("Tom & Jerry") },
    };
    EXPECT_EQ(*app->GetLanguageTable(), expected);
    EXPECT_EQ(app->LanguageName(), QStringLiteral("English"));
}

// One unreadable profile does not make the whole language fail; its entries are simply absent.
TEST_F(LanguagesTest, ABrokenProfileIsSkippedAndOnlyCommonIsReadTwice)
{
    addProfile("en-US", "common.xaml", { "ml_A", "a" });
    // The sys:String element is not closed. ml_B comes before the error, yet it must not reach the
    // table.
    ASSERT_TRUE(kxtest::writeFile(
        folder() + QStringLiteral("broken.xaml"), "<Root><sys:String x:Key=\"ml_B\">b</Root>"));
    EXPECT_TRUE(app->LoadLanguage(QStringLiteral("en-US")));
    EXPECT_EQ(app->GetLanguageString(QStringLiteral("ml_A")), QStringLiteral("a"));
    EXPECT_TRUE(app->GetLanguageString(QStringLiteral("ml_B")).isEmpty());

    // Only common.xaml: read twice, with the same result.
    QFile::remove(folder() + QStringLiteral("broken.xaml"));
    EXPECT_TRUE(app->LoadLanguage(QStringLiteral("en-US")));
    EXPECT_EQ(*app->GetLanguageTable(), (LanguageTable { { QStringLiteral("ml_A"), "a" } }));

    // Profiles without any text give no language.
    addProfile("ja", "common.xaml", {});
    // The profile is readable but holds no entry. An empty table counts as failure, so a caller
    // can tell that there is nothing to show.
    EXPECT_FALSE(app->LoadLanguage(QStringLiteral("ja")));
}

TEST_F(LanguagesTest, TranslatesOnlyMlKeysAndLooksTextsUp)
{
    // Before any profile: every key comes back as it is.
    EXPECT_EQ(app->TranslateText(QStringLiteral("ml_A")), QStringLiteral("ml_A"));
    EXPECT_TRUE(app->GetLanguageString(QStringLiteral("ml_A")).isEmpty());
    // There is no table to put the text into yet, and setting a text does not create one.
    app->SetLanguageString(QStringLiteral("ml_A"), QStringLiteral("ignored"));
    EXPECT_EQ(app->GetLanguageTable(), nullptr);

    addProfile("en-US", "common.xaml",
        { "ml_A", "Apple", "ml_Z", "Shared", "ml_M", "Shared", "plain", "Plain text" });
    ASSERT_TRUE(app->LoadLanguage(QStringLiteral("en-US")));
    // A text is translated if it starts with lower-case "ml_" and the table has it. "plain" is in
    // the table but lacks the prefix, so it comes back unchanged, as do unknown keys and other
    // spellings of the prefix.
    const struct
    {
        const char *text;
        const char *translated;
    } rows[] = {
        { "ml_A", "Apple" },
        { "ml_Unknown", "ml_Unknown" },
        { "ML_A", "ML_A" },
        { "Ml_A", "Ml_A" },
        { "plain", "plain" },
        { "", "" },
        { "ml_", "ml_" },
    };
    for (const auto &row : rows)
        EXPECT_EQ(app->TranslateText(QLatin1String(row.text)), QLatin1String(row.translated))
            << row.text;

    // Two keys share this text. The profile lists ml_Z first, but ml_M is returned because the
    // search follows key order. The comparison respects case.
    EXPECT_EQ(app->FindLanguageKey(QStringLiteral("Shared")), QStringLiteral("ml_M"));
    EXPECT_TRUE(app->FindLanguageKey(QStringLiteral("shared")).isEmpty());
    // The flag gives the direction: true goes from key to text, false from text to key.
    EXPECT_EQ(app->LookupLanguageString(QStringLiteral("ml_A"), true), QStringLiteral("Apple"));
    EXPECT_EQ(app->LookupLanguageString(QStringLiteral("Apple"), false), QStringLiteral("ml_A"));
    // With a table in place, a key that no profile contained can be added.
    app->SetLanguageString(QStringLiteral("ml_Message_Style"), QStringLiteral("3"));
    EXPECT_EQ(app->GetLanguageString(QStringLiteral("ml_Message_Style")), QStringLiteral("3"));
}

TEST_F(LanguagesTest, TheSkinsHooksAreTheApplications)
{
    addProfile("en-US", "common.xaml", { "ml_A", "Apple" });
    ASSERT_TRUE(app->LoadLanguage(QStringLiteral("en-US")));
    const QString skin = programDir() + QStringLiteral("Skin/Liftgate/");
    // A relative path is placed below the skin's folder, an absolute one is kept, and an empty one
    // stays empty. The path with leading backslashes is not absolute here, so it is joined to the
    // folder like any relative name.
    const struct
    {
        const char *path;
        QString full;
    } rows[] = {
        { "", QString() },
        { "Main/Waiting.gif", skin + QStringLiteral("Main/Waiting.gif") },
        { "/usr/share/pixmaps/x.png", QStringLiteral("/usr/share/pixmaps/x.png") },
        { "\\\\server\\share\\x.png", skin + QStringLiteral("\\\\server\\share\\x.png") },
    };
    for (const auto &row : rows)
        EXPECT_EQ(GetSkinFilePath(QLatin1String(row.path)), row.full) << row.path;
    EXPECT_EQ(TranslateText(QStringLiteral("ml_A")), QStringLiteral("Apple"));
    EXPECT_EQ(LookupLanguageString(QStringLiteral("Apple"), false), QStringLiteral("ml_A"));
    // No settings yet: the kit's default language.
    EXPECT_EQ(GetCurrentLanguage(), QStringLiteral("en-US"));

    // The hooks are free functions that can be called after the application object is gone;
    // TranslateText then returns the key itself.
    app.reset();
    EXPECT_EQ(TranslateText(QStringLiteral("ml_A")), QStringLiteral("ml_A"));
}
