/*
 * Checks the colours, the style sheet and the fonts that CSkinStyle provides. The SkinColors tests
 * call its static colour functions alone, while the SkinStyleTest ones need an installation with a
 * started hub, as the skin colour comes from the signed-in user's settings. From that colour come
 * the item tints, which go into the style sheet and are at last compared with the pixels of a real
 * list. The application's style sheet and the UI factor are global, so they are reset after each
 * test.
 */
#include "KxClientTestSupport.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "models/hub/CIMModels.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

namespace {

class SkinStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-prepared installation.
        ASSERT_TRUE(m_installation.isReady());
        ASSERT_TRUE(m_installation.startHub());
    }
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        KxClient::setUIFactor(1.0);
    }
    // Signing in is part of choosing a skin: until then getSkinColor keeps to the default,
    // whatever colour is set.
    void signInWithSkin(const QString &color)
    {
        m_installation.signIn();
        CIMModels::GetInstance()->getUserAccount()->getUserSettings()->setSkinColor(color);
    }

    kxclienttest::ClientInstallation m_installation;
};

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(SkinColors, Arithmetic)
{
    // A positive shift darkens and a negative one lightens, each channel being held within 0 to
    // 255: 10 - 20 gives 0 and 250 + 20 gives 255.
    EXPECT_EQ(CSkinStyle::shiftColor(QColor(10, 250, 128), 20), QColor(0, 230, 108));
    EXPECT_EQ(CSkinStyle::shiftColor(QColor(10, 250, 128), -20), QColor(30, 255, 148));
    // The result is opaque whatever alpha went in, even for a shift of 0.
    EXPECT_EQ(CSkinStyle::shiftColor(QColor(10, 250, 128, 7), 0).alpha(), 255);
    // The item tints of the default skin, channel by channel: (b (255 - a) + t a) / 255.
    EXPECT_EQ(CSkinStyle::blendColors(QColor(47, 154, 245), QColor(255, 247, 244, 232)),
        QColor(236, 238, 244));
    // An alpha of 205 leaves 50 for the base. Green is (154 x 50 + 237 x 205) / 255 = 56285 / 255
    // = 220.7, and the fraction is dropped, giving 220; rounding would give 221.
    EXPECT_EQ(CSkinStyle::blendColors(QColor(47, 154, 245), QColor(255, 237, 230, 205)),
        QColor(214, 220, 232));
    // With alpha 0 the tint has no effect and the base comes back.
    EXPECT_EQ(CSkinStyle::blendColors(QColor(1, 2, 3), QColor(9, 9, 9, 0)), QColor(1, 2, 3));
    // Both strings move by 20: 2F is 47, so darker is 27 or 1B and lighter 67 or 43. F5 is 245,
    // and 265 is held at FF.
    EXPECT_EQ(CSkinStyle::darkenColorString(QStringLiteral("#2F9AF5")), QStringLiteral("#1B86E1"));
    EXPECT_EQ(CSkinStyle::lightenColorString(QStringLiteral("#2F9AF5")), QStringLiteral("#43AEFF"));
}

TEST(SkinColors, StringsReadAndWritten)
{
    struct Row
    {
        const char *text;
        QColor color;
    };
    // Hex digits may be of either case. Text that is too short or has a wrong digit gives black
    // instead of an error, so a caller can't tell it from a real #000000.
    const Row rows[] = {
        { "#2F9AF5", QColor(47, 154, 245) },
        { "#2f9af5", QColor(47, 154, 245) },
        // Whatever the first character is, the six after it are read.
        { "x0A0B0C", QColor(10, 11, 12) },
        { "#0A0B0", QColor(0, 0, 0) },
        { "", QColor(0, 0, 0) },
        { "#ZZ0000", QColor(0, 0, 0) },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CSkinStyle::parseColor(QLatin1String(row.text)), row.color);
    }
    // The alpha of 3 is lost in this form, and the digits are upper case. The rgba form below
    // keeps the alpha, as a number up to 255.
    EXPECT_EQ(CSkinStyle::toColorString(QColor(10, 11, 255, 3)), QStringLiteral("#0A0BFF"));
    EXPECT_EQ(
        CSkinStyle::toRgbaString(QColor(1, 22, 133, 240)), QStringLiteral("rgba(1,22,133,240)"));

    // "#2F9AF5" is dark: (6 x 154 + 3 x 47 + 245) / 10 = 131.
    EXPECT_TRUE(CSkinStyle::isDarkColor(QStringLiteral("#2F9AF5")));
    // 167 is dark, 168 is not: (6 x 168 + 3 x 168 + 168) / 10 = 168.
    EXPECT_TRUE(CSkinStyle::isDarkColor(QStringLiteral("#A7A7A7")));
    EXPECT_FALSE(CSkinStyle::isDarkColor(QStringLiteral("#A8A8A8")));
}

TEST_F(SkinStyleTest, SkinColourFollowsTheSignedInUser)
{
    // One object serves before and after the sign-in, so the colour must be read at each call and
    // not kept from construction.
    CSkinStyle style;
    // Before login the default, whatever the settings say.
    CIMModels::GetInstance()->getUserAccount()->getUserSettings()->setSkinColor(
        QStringLiteral("#E8E8E8"));
    EXPECT_EQ(style.getSkinColor(), QStringLiteral("#2F9AF5"));
    EXPECT_EQ(style.getHoverMaskString(), QStringLiteral("rgba(255,255,255,66)"));
    EXPECT_EQ(style.getLightSkinColorString(), QStringLiteral("rgba(242,249,254,255)"));

    signInWithSkin(QStringLiteral("#E8E8E8"));
    EXPECT_EQ(style.getSkinColor(), QStringLiteral("#E8E8E8"));
    // The mask turns from white over the dark default skin to grey over this light one, with the
    // same alpha of 66.
    EXPECT_EQ(style.getHoverMaskString(), QStringLiteral("rgba(128,128,128,66)"));
    QString lighter, darker;
    style.getItemColorStrings(lighter, darker);
    // The lighter tint is blended over the user's colour as over the default: red is (232 x 23 +
    // 255 x 232) / 255 = 252.9, so 252.
    EXPECT_EQ(lighter,
        CSkinStyle::toRgbaString(
            CSkinStyle::blendColors(QColor(0xE8, 0xE8, 0xE8), QColor(255, 247, 244, 232))));
    EXPECT_EQ(style.getBackgroundColor(), QStringLiteral("#f3f4f5"));
}

TEST_F(SkinStyleTest, StyleSheetText)
{
    // Nobody is signed in, so the sheet is built from the default skin, and its two tints are
    // those worked out in the Arithmetic test.
    CSkinStyle style;
    const QString sheet = style.buildStyleSheet();
    // The rules the skin decides: the bars' tints and sizes and the edit fields' colours; the
    // pictures of how they look are the list test's.
    const struct
    {
        const char *name;
        QString rule;
    } rules[] = {
        { "vertical track: the lighter tint, 10 px",
            "QScrollBar:vertical {border: 0px rgba(0,0,0,0);background: rgba(236,238,244,255);"
            "width: 10px;" },
        { "vertical handle: the darker tint",
            "QScrollBar::handle:vertical {border-radius:4px;background: rgba(214,220,232,255);" },
        { "horizontal track: the lighter tint, 11 px",
            "QScrollBar:horizontal {border: 0px rgba(0,0,0,0);background: rgba(236,238,244,255);"
            "height: 11px;" },
        { "horizontal handle: the darker tint",
            "QScrollBar::handle:horizontal {border-radius:4px;background: rgba(214,220,232,255);" },
        { "no arrows",
            "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {border: 0px "
            "rgba(0,0,0,0);width: 0px; height: 0px;" },
        { "edit field",
            "QLineEdit {background-color: rgb(235,235,235); border: 1px solid #262626; "
            "color: rgb(67,67,67);}" },
        { "focused edit field",
            "QLineEdit:focus {background-color: rgb(245,245,245); border: 1px "
            "solid #262626; color: rgb(37,37,37);}" },
    };
    for (const auto &r : rules)
        EXPECT_TRUE(sheet.contains(r.rule)) << r.name;
    // Building the style applied it.
    EXPECT_EQ(qApp->styleSheet(), sheet);
}

// A list styled by the application style sheet shows the skin's tints where the sheet puts
// them: the track in the lighter one, the handle in the darker one.
TEST_F(SkinStyleTest, ListShowsTheSkinsColours)
{
    // An ASSERT in a lambda leaves only the lambda, so after a fatal failure with the first skin
    // the second is still tried.
    const auto check = [](const CSkinStyle &style) {
        QColor lighter, darker;
        style.getItemColors(lighter, darker);
        // The sheet holds the tints of the moment it was made, so it is applied again for each
        // skin before the list is created.
        style.applyStyleSheet();
        QListWidget list;
        // Sixty rows can't fit into a height of 160, which makes the vertical bar appear with a
        // handle shorter than its track.
        for (int i = 0; i < 60; ++i)
            list.addItem(QStringLiteral("row %1").arg(i));
        list.resize(200, 160);
        list.show();
        QScrollBar *bar = list.verticalScrollBar();
        ASSERT_TRUE(kxtest::waitUntil([&] { return bar->isVisible(); }));
        EXPECT_EQ(bar->width(), 10);
        // QScrollBar's own initStyleOption is protected, so the option is filled by hand. It must
        // match the bar's range, position and page step, or the rectangle computed from it would
        // not be where the handle is drawn.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const QRect handle = bar->style()->subControlRect(
            QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        ASSERT_TRUE(handle.isValid());
        const QImage shot = bar->grab().toImage();
        // The centre keeps clear of the handle's rounded corners, where the track would show
        // through.
        const QPoint inHandle = handle.center();
        // Halfway between the handle's end and the bar's end: with a handle ending at 40 in a bar
        // 160 high, y is 100. This works because the list is at its top, leaving free track below
        // the handle.
        const QPoint inTrack(bar->width() / 2, (handle.bottom() + bar->height()) / 2);
        ASSERT_GT(inTrack.y(), handle.bottom());
        EXPECT_EQ(QColor(shot.pixel(inHandle)), darker);
        EXPECT_EQ(QColor(shot.pixel(inTrack)), lighter);

        // Never shown, so it has no focus and takes the plain background of 235, not the 245 of a
        // focused field. The pixel read is its middle, away from the border.
        QLineEdit edit;
        edit.resize(120, 24);
        const QImage field = edit.grab().toImage();
        EXPECT_EQ(QColor(field.pixel(60, 12)), QColor(235, 235, 235));
    };
    CSkinStyle style;
    check(style);
    signInWithSkin(QStringLiteral("#F2E6C8"));
    // Here (6 x 230 + 3 x 242 + 200) / 10 gives 230, well above the limit of 168, so the second
    // run covers a light skin after the dark default.
    ASSERT_FALSE(CSkinStyle::isDarkColor(style.getSkinColor()));
    check(style);
}

TEST_F(SkinStyleTest, FontsByLanguage)
{
    CSkinStyle style;
    struct Row
    {
        int language;
        QString font;
    };
    // Both 0 and -1 take the first font. The name is asked of the same object after each change,
    // so it must follow the system settings at once.
    const Row rows[] = {
        { 0, utf8("微软雅黑") },
        { -1, utf8("微软雅黑") },
        { 1, QStringLiteral("Calibri") },
        { 2, QStringLiteral("Calibri") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.language);
        CIMModels::GetInstance()->getSystemSettings()->setLanguage(row.language);
        EXPECT_EQ(style.getFontName(), row.font);
    }
    EXPECT_EQ(style.getFontSize(), 12);
    // The size is 12 times the UI factor: 12 x 1.5 = 18 and 12 x 1.25 = 15. TearDown puts the
    // factor back to 1.0.
    KxClient::setUIFactor(1.5);
    EXPECT_EQ(style.getFontSize(), 18);
    KxClient::setUIFactor(1.25);
    EXPECT_EQ(style.getFontSize(), 15);
}
