/*
 * Pins the fixed texts, colours and numbers that KxClient gives out, so a change to one of them
 * has to be made here too. The two text templates are checked raw, by length and for the sheet
 * also by text, and then with their Qt place markers filled in. The remaining tests check the ends
 * of the colour lists, a path join, a scale step and two names. No state is shared between the
 * tests.
 */
#include "foundation/ClientGlobals.h"

#include <gtest/gtest.h>

TEST(ClientGlobals, PageTemplateMakesACompletePage)
{
    const QString page = KxClient::pageTemplate();
    // The length is that of the raw template: 74 characters of markup plus the three markers %1,
    // %2 and %3 of two characters each make 80.
    EXPECT_EQ(page.size(), 80);
    // The three texts go in through one arg() call, which fills all markers in a single pass, so a
    // percent sign inside the body text is not taken for a marker. The order is style sheet,
    // background, body.
    EXPECT_EQ(page.arg(QString(), QStringLiteral("#ffffff"), QStringLiteral("<p>hi</p>")),
        QStringLiteral("<html><head><style></style></head><body style='background:#ffffff'>"
                       "<p>hi</p></body></html>"));
}

TEST(ClientGlobals, BaseStyleSheetIsTheMessageViewsOwn)
{
    const QString sheet = KxClient::baseStyleSheet();
    EXPECT_EQ(sheet.size(), 717);
    EXPECT_EQ(sheet,
        QStringLiteral(
            "::-webkit-scrollbar {background: %1;width: 10px;}::-webkit-scrollbar-button {border: "
            "2px rgba(0,0,0,0);background: rgba(0,0,0,0);height: 0px;}::-webkit-scrollbar-thumb "
            "{border-radius:4px;background: %2;min-height: 20px;margin: 2px 0 2px "
            "0;}.datetime_separator {clear:both;}.history_separator "
            "{clear:both;text-align:center;vertical-align:middle;}.loadmore_separator "
            "{clear:both;text-align:center;vertical-align:middle;}.viewhistory_separator "
            "{clear:both;text-align:center;vertical-align:middle;}.img-vcenter{vertical-align:"
            "middle;}table{border-spacing:0px;}table td{padding:0px 1px;}a{ outline:none; "
            "text-decoration:none; color:#333; blr:expression(this.onFocus = this.blur()); "
            "}.margin_none{ margin: 0px !important; }"));
    // The track and thumb colours go where the view puts them.
    const QString filled = sheet.arg(QStringLiteral("#f3f4f5"), QStringLiteral("rgba(1,2,3,4)"));
    EXPECT_TRUE(filled.startsWith(QStringLiteral("::-webkit-scrollbar {background: #f3f4f5;")));
    EXPECT_TRUE(filled.contains(QStringLiteral("{border-radius:4px;background: rgba(1,2,3,4);")));
}

TEST(ClientGlobals, Palettes)
{
    const QVector<QColor> &picker = KxClient::colorPickerPalette();
    // A wrong size ends the test here, because first(), at() and last() below must not run on a
    // shorter list.
    ASSERT_EQ(picker.size(), 18);
    EXPECT_EQ(picker.first(), QColor(22, 154, 218));
    EXPECT_EQ(picker.at(8), QColor(48, 116, 193));
    EXPECT_EQ(picker.last(), QColor(145, 165, 226));
    const QVector<QColor> &capture = KxClient::screenCapturePalette();
    ASSERT_EQ(capture.size(), 16);
    EXPECT_EQ(capture.first(), QColor(0, 0, 0));
    EXPECT_EQ(capture.at(8), QColor(255, 255, 255));
    EXPECT_EQ(capture.last(), QColor(22, 220, 220));
    for (const QColor &c : picker + capture)
        EXPECT_EQ(c.alpha(), 255);
    for (const QColor &c : KxClient::screenCaptureToolColors())
        EXPECT_EQ(c, QColor(0, 0, 0));
}

TEST(ClientGlobals, SkinPathsAndScale)
{
    EXPECT_EQ(KxClient::skinPath(QStringLiteral(":/Login"), QStringLiteral("/login/bg.png")),
        QStringLiteral(":/Login/skin/login/bg.png"));
    // The step lies right above 1200. Both factors are exact in binary, so comparing doubles with
    // EXPECT_EQ holds.
    EXPECT_EQ(KxClient::uiFactorForScreenHeight(1200), 1.0);
    EXPECT_EQ(KxClient::uiFactorForScreenHeight(1201), 1.5);
    // Compares the characters, not the addresses of the two strings.
    EXPECT_STREQ(KxClient::NotifyAppQuit, "notify_app_quit");
    EXPECT_STREQ(KxClient::NotifyCheckUpdate, "notify_check_update");
}
