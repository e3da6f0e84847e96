// The skinned control wrappers: the style sheets of the push buttons by colour type on a dark
// and a light skin, and the fixed looks of check box, radio button, combo box and label.
#include "KxClientWindows.h"
#include "controls/CKxControls.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"

#include <QAbstractItemView>
#include <QListView>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The declarations of one selector's block in a composed sheet ("" when there is none).
QString block(const QString &sheet, const QString &selector)
{
    // The brace is part of the search, so "QPushButton" does not match the block
    // "QPushButton:hover{". Only the first match is read. The sheets of the push buttons end with
    // a second QPushButton block for the alignment, which the tests therefore check with endsWith.
    const QString open = selector + QLatin1Char('{');
    const int at = sheet.indexOf(open);
    if (at < 0)
        return QString();
    const int start = at + open.size();
    return sheet.mid(start, sheet.indexOf(QLatin1Char('}'), start) - start);
}

// One radius serves the four corners, because arg() replaces every occurrence of the lowest
// numbered marker: the colour fills %1, then r fills each %2. The result is compared as text, so
// the order of the properties and the missing spaces count.
QString background(const QString &color, int r)
{
    return QStringLiteral("background-color:%1;border-top-left-radius:%2px;border-top-right-radius:"
                          "%2px;border-bottom-right-radius:%2px;border-bottom-left-radius:%2px;")
        .arg(color)
        .arg(r);
}

// The two spaces after the colour are part of the expected text. An empty colour gives "color:;",
// which the unknown type below relies on. The font name is asked for at run time, so the
// expectation holds whichever font is chosen.
QString text(const QString &color, int size)
{
    return QStringLiteral("color:%1;  font-size:%2px; font-family:%3;")
        .arg(color)
        .arg(size)
        .arg(CKxControls::getFontName());
}

// In the normal state this stands between the background and the text declarations; the hover and
// pressed blocks are expected without it, even for bordered types.
const char kBorder[] = "border-style:solid;border-width:1px;border-color:#BDD0DE;";

class SkinnedControlsTest : public kxclienttest::WindowTest
{
};

} // namespace

TEST_F(SkinnedControlsTest, PushButtonColoursByTypeOnDarkAndLightSkins)
{
    struct Row
    {
        const char *name;
        const char *skin;
        int type;
        const char *normal;
        // For type 0 this is the skin with 20 taken from each channel, not below 0: #2F9AF5 is 47,
        // 154, 245, which gives 27, 134, 225 or #1B86E1. Type 3 uses the white mix instead: (47 *
        // 15 + 255 * 240) / 255 is 242.76, cut to 242.
        const char *hover;
        // For type 0 this is the skin with 20 added to each channel, not above 255: 47, 154, 245
        // becomes 67, 174, 255 or #43AEFF.
        const char *pressed;
        bool border;
        // Only type 0 lets the skin decide the text colour. Type 4 keeps white text even on the
        // light skin #F0BC59, where type 0 turns dark.
        const char *text;
    };
    // The light skin under white of alpha 240: (b 15 + 255 240) / 255 per channel.
    const Row rows[] = {
        { "type 0, the default skin: white text", "#2F9AF5", 0, "#2F9AF5", "#1B86E1", "#43AEFF",
            false, "#FFFFFF" },
        { "type 0, a light skin: dark text", "#F0BC59", 0, "#F0BC59", "#DCA845", "#FFD06D", false,
            "#303030" },
        { "type 0 clamps at 0 and 255", "#0A14FA", 0, "#0A14FA", "#0000E6", "#1E28FF", false,
            "#FFFFFF" },
        { "type 1", "#2F9AF5", 1, "#D7E3EC", "#F7F3FC", "#BDD0DE", true, "#303030" },
        { "type 2", "#2F9AF5", 2, "#FFFFFF", "#D7E3EC", "#BDD0DE", true, "#303030" },
        { "type 3", "#2F9AF5", 3, "#FFFFFF", "rgba(242,249,254,255)", "rgba(242,249,254,255)",
            false, "#303030" },
        { "type 4", "#F0BC59", 4, "#F65C44", "#F65C44", "#F65C44", false, "#FFFFFF" },
    };
    signIn();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        setSkinColor(QString::fromLatin1(row.skin));
        // The button is built after the skin is set, so its first sheet already has the row's
        // colours. The rectangle is no position here: its four numbers are the corner radii.
        CUIPushButton button(nullptr, row.type, 13, QRect(5, 5, 5, 5));
        const QString sheet = button.composedStyleSheet();
        EXPECT_EQ(block(sheet, QStringLiteral("QPushButton")),
            background(QString::fromLatin1(row.normal), 5)
                + (row.border ? QString::fromLatin1(kBorder) : QString())
                + text(QString::fromLatin1(row.text), 13));
        EXPECT_EQ(block(sheet, QStringLiteral("QPushButton:hover")),
            background(QString::fromLatin1(row.hover), 5));
        EXPECT_EQ(block(sheet, QStringLiteral("QPushButton:pressed")),
            background(QString::fromLatin1(row.pressed), 5));
        // The alignment comes last as a block of its own, after the states.
        EXPECT_TRUE(sheet.endsWith(QStringLiteral("QPushButton{text-align:center; }")));
        // The composed sheet must also be the one set on the widget, not just a computed string.
        EXPECT_EQ(button.styleSheet(), sheet);
    }
}

TEST_F(SkinnedControlsTest, PushButtonSquareCornersAnUnknownTypeAndAStableSheet)
{
    // Without a rectangle the radius is 0, and the four corner declarations are still written out.
    CUIPushButton square(nullptr, 0, 12);
    EXPECT_TRUE(block(square.composedStyleSheet(), QStringLiteral("QPushButton"))
                    .startsWith(background(QStringLiteral("#2F9AF5"), 0)));
    const QString first = square.composedStyleSheet();
    // Applying the same skin again must rebuild the sheet rather than append to it, or it would
    // grow with each skin change.
    square.ApplySkinColors();
    EXPECT_EQ(square.composedStyleSheet(), first);

    // Type 9: the library's transparent backgrounds, no text colour, still centred.
    CUIPushButton odd(nullptr, 9, 12, QRect(3, 3, 3, 3));
    const QString sheet = odd.composedStyleSheet();
    // The empty colour leaves "color:;" in the expected text, while size and font are still given.
    EXPECT_EQ(block(sheet, QStringLiteral("QPushButton")),
        QStringLiteral("background-color: rgba(0,0,0,0); ") + text(QString(), 12));
    EXPECT_EQ(block(sheet, QStringLiteral("QPushButton:hover")),
        QStringLiteral("background-color: rgba(0,0,0,0); "));
    EXPECT_TRUE(sheet.endsWith(QStringLiteral("QPushButton{text-align:center; }")));
}

// The icon button keeps a transparent background in its normal state. Type 0 takes its hover and
// pressed colours from the skin, type 1 has fixed ones, and only type 1 repeats the text
// declarations on hover, in another colour.
TEST_F(SkinnedControlsTest, IconPushButtonHoverTextOnlyForTypeOne)
{
    signIn(QStringLiteral("#2F9AF5"));
    CUIPushButtonEx skin(nullptr, 0, 12);
    QString sheet = skin.composedStyleSheet();
    EXPECT_EQ(block(sheet, QStringLiteral("QPushButton")),
        QStringLiteral("background-color: rgba(0,0,0,0); border-style:none;")
            + text(QStringLiteral("#FFFFFF"), 12));
    EXPECT_EQ(block(sheet, QStringLiteral("QPushButton:hover")),
        QStringLiteral("background-color:#1B86E1;"));
    EXPECT_EQ(block(sheet, QStringLiteral("QPushButton:pressed")),
        QStringLiteral("background-color:#43AEFF;"));

    CUIPushButtonEx light(nullptr, 1, 14);
    sheet = light.composedStyleSheet();
    EXPECT_EQ(block(sheet, QStringLiteral("QPushButton")),
        QStringLiteral("background-color: rgba(0,0,0,0); border-style:none;")
            + text(QStringLiteral("#303030"), 14));
    // The hover text repeats size and font along with the new colour, so the whole text() string
    // is expected after the background.
    EXPECT_EQ(block(sheet, QStringLiteral("QPushButton:hover")),
        QStringLiteral("background-color:#C2DAF1;") + text(QStringLiteral("#0093f0"), 14));
    EXPECT_EQ(block(sheet, QStringLiteral("QPushButton:pressed")),
        QStringLiteral("background-color:#B2CAE1;"));

    // A skin change reaches the button when its owner re-applies the colours.
    setSkinColor(QStringLiteral("#F0BC59"));
    // The constructor read the old skin, so the sheet has to be composed again. Hover becomes 240
    // - 20, 188 - 20, 89 - 20, which is #DCA845, and the text turns from white to dark.
    skin.ApplySkinColors();
    EXPECT_EQ(block(skin.composedStyleSheet(), QStringLiteral("QPushButton:hover")),
        QStringLiteral("background-color:#DCA845;"));
    EXPECT_TRUE(block(skin.composedStyleSheet(), QStringLiteral("QPushButton"))
                    .contains(QStringLiteral("color:#303030;")));
}

TEST_F(SkinnedControlsTest, CheckRadioComboAndLabelAtTheScreensFactor)
{
    // The side of the indicator goes through the same scaling as the font size, so the expected
    // pixels follow the screen instead of a fixed 13.
    const int side = f(13);
    CUICheckBox check(nullptr, QStringLiteral("#112233"), f(12));
    const QString checkSheet = check.composedStyleSheet();
    // The file name is streamed into the failure message, since a bare EXPECT_TRUE in a loop would
    // not tell which picture is absent.
    for (const char *file : { "uncheck.png", "check.png", "disabled.png" })
        EXPECT_TRUE(checkSheet.contains(
            QStringLiteral(":/Checkbox/skin/checkbox/%1").arg(QString::fromLatin1(file))))
            << file;
    EXPECT_TRUE(checkSheet.contains(QStringLiteral("width: %1px").arg(side)))
        << checkSheet.toStdString();
    EXPECT_TRUE(checkSheet.contains(QStringLiteral("#112233")));

    CUIRadioButton radio(nullptr, QStringLiteral("#445566"), f(12));
    const QString radioSheet = radio.composedStyleSheet();
    EXPECT_TRUE(radioSheet.contains(QStringLiteral(":/RadioButton/skin/RadioButton/off.png")));
    EXPECT_TRUE(radioSheet.contains(QStringLiteral(":/RadioButton/skin/RadioButton/on.png")));
    EXPECT_TRUE(radioSheet.contains(QStringLiteral("height: %1px").arg(side)));

    CUIComboBox combo(nullptr);
    EXPECT_EQ(combo.maxVisibleItems(), 6);
    EXPECT_NE(qobject_cast<QListView *>(combo.view()), nullptr);
    const QString comboSheet = combo.composedStyleSheet();
    for (const char *file :
        { "mainBg.png", "mainBg2.png", "downarrow.png", "uparrow.png", "popup.png" })
        EXPECT_TRUE(comboSheet.contains(
            QStringLiteral(":/ComboBox/skin/ComboBox/%1").arg(QString::fromLatin1(file))))
            << file;
    // The combo box is given no font size, so the one expected is the size the skin style reports
    // at run time.
    EXPECT_TRUE(
        comboSheet.contains(QStringLiteral("%1px").arg(KxClient::skinStyle()->getFontSize())));

    CUILabel label(nullptr, QStringLiteral("#778899"), 15, true);
    // The last argument adds a second QLabel block for the bold weight instead of extending the
    // first. The size 15 appears as passed in, without scaling.
    EXPECT_EQ(label.styleSheet(),
        QStringLiteral("QLabel{color:#778899;  font-size:15px; font-family:%1;}QLabel{font-weight: "
                       "bold;}")
            .arg(CKxControls::getFontName()));
}
