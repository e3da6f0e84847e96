// What the skin gets from its hooks before an application answers them.
#include "updater/skin/SkinHooks.h"

#include <gtest/gtest.h>

namespace {

// Checks that an unset skin hook gives back a plain answer, and that Install replaces the whole
// set, so a table holding only translateText leaves the file path hook at its default.
QString upper(const QString &text)
{
    return text.toUpper();
}

} // namespace

TEST(SkinHooks, AnswerPlainlyUntilInstalled)
{
    SkinHooks::Install(SkinHooks());
    EXPECT_EQ(GetSkinFilePath(QStringLiteral("Main/bg.png")), QStringLiteral("Main/bg.png"));
    EXPECT_EQ(TranslateText(QStringLiteral("ml_Main_Title")), QStringLiteral("ml_Main_Title"));
    EXPECT_TRUE(LookupLanguageString(QStringLiteral("x"), true).isEmpty());
    EXPECT_EQ(GetCurrentLanguage(), QStringLiteral("en-US"));

    SkinHooks hooks;
    hooks.translateText = upper;
    SkinHooks::Install(hooks);
    EXPECT_EQ(TranslateText(QStringLiteral("ml_a")), QStringLiteral("ML_A"));
    EXPECT_EQ(GetSkinFilePath(QStringLiteral("a")), QStringLiteral("a")); // not installed
    // The free functions read one shared set of hooks, so upper is taken out again before another
    // test runs.
    SkinHooks::Install(SkinHooks());
    EXPECT_EQ(TranslateText(QStringLiteral("ml_a")), QStringLiteral("ml_a"));
}
