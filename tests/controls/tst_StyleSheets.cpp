// The library's look settings and the style-sheet texts its controls build, byte for byte: the
// client and its skins rely on the exact text, blanks and tabs included.
#include "ControlsTestUtil.h"

#include "controls/CKXFrame.h"
#include "controls/CKxButton.h"
#include "controls/CKxCheckBox.h"
#include "controls/CKxComboBox.h"
#include "controls/CKxControls.h"
#include "controls/CKxDialog.h"
#include "controls/CKxLabel.h"
#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxRadioButton.h"
#include "controls/CKxToolButton.h"

#include <functional>

namespace {

// Reaches the fragments a button's setters store.
struct ButtonProbe : CKxButton
{
    // The selector name goes to the base class, which puts it in front of each state block. The
    // using lines below make its fragment members public here.
    ButtonProbe()
        : CKxButton(QStringLiteral("QPushButton"))
    {
    }
    using CKxButton::m_strAlign;
    using CKxButton::m_strBG;
    using CKxButton::m_strBGImage;
    using CKxButton::m_strBorder;
    using CKxButton::m_strImage;
    using CKxButton::m_strPadding;
    using CKxButton::m_strText;
};

struct SheetCase
{
    const char *name;
    // Run by expectCases, not when the table is built, so the controls are created under that
    // case's settings guard. `expected`, by contrast, is evaluated while the table is being
    // filled.
    std::function<QString()> make;
    QString expected;
};

void expectCases(const std::vector<SheetCase> &cases)
{
    for (const SheetCase &c : cases) {
        // The look settings are shared by all controls. A guard for each case keeps a font or
        // factor set in one case from reaching the next, and it has to live until make() has
        // returned.
        kxtest::LookSettingsGuard guard;
        EXPECT_EQ(c.make(), c.expected) << c.name;
    }
}

// The background a button state has until something replaces it. The blank at the end is part of
// the text and shows up in every composed sheet.
const QString kClearBg = QStringLiteral("background-color: rgba(0,0,0,0); ");

} // namespace

TEST(LookSettings, DefaultsAndSetters)
{
    // The setters below change static values that outlive this test, so they are put under a
    // guard.
    kxtest::LookSettingsGuard guard;
    EXPECT_EQ(CKxControls::getFontName(), QStringLiteral("Arial"));
    EXPECT_EQ(CKxControls::getFontSize(), 12);
    EXPECT_EQ(CKxControls::getUIFactor(), 1.0);
    EXPECT_EQ(CKxControls::getTreeNameSignMargin(), 2);

    CKxControls::setFontName(QStringLiteral("Noto Sans"));
    CKxControls::setFontSize(14);
    CKxControls::setUIFactor(1.5);
    CKxControls::setTreeNameSignMargin(4);
    EXPECT_EQ(CKxControls::getFontName(), QStringLiteral("Noto Sans"));
    // The setters are checked once through the getters and once through the public static members,
    // which must show the same values. Comparing 1.5 exactly is fine, as a double holds it without
    // rounding.
    EXPECT_EQ(CKxControls::m_nFontSize, 14);
    EXPECT_EQ(CKxControls::m_dUIFactor, 1.5);
    EXPECT_EQ(CKxControls::getTreeNameSignMargin(), 4);
}

TEST(LookSettings, StateSuffixes)
{
    // The position in the list is the button state's number: 0 is normal and has no suffix, 4 is
    // checked.
    const QStringList expected { QString(), ":hover", ":pressed", ":disabled", ":checked" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CKxControls::stateSuffix(i), expected[i]) << i;
    // Numbers outside 0 to 4 give an empty string, the same as the normal state. A caller cannot
    // tell the two apart by the result.
    EXPECT_TRUE(CKxControls::stateSuffix(5).isEmpty());
    EXPECT_TRUE(CKxControls::stateSuffix(-1).isEmpty());
}

TEST(LookSettings, FontChangeReachesOnlyFragmentsBuiltLater)
{
    kxtest::LookSettingsGuard guard;
    CKxLabel label;
    // The setter builds the complete fragment at once, with the font name valid at that moment.
    // The change to Courier therefore does not touch the stored text until the setter is called
    // again.
    label.SetTextColorAndSize(QStringLiteral("red"), 12, false);
    CKxControls::setFontName(QStringLiteral("Courier"));
    EXPECT_EQ(label.storedStyleSheet(),
        QStringLiteral("QLabel{color:red;  font-size:12px; font-family:Arial;}"));
    label.SetTextColorAndSize(QStringLiteral("red"), 12, false);
    EXPECT_EQ(label.storedStyleSheet(),
        QStringLiteral("QLabel{color:red;  font-size:12px; font-family:Courier;}"));
}

TEST(StyleSheets, ButtonFragments)
{
    // The fragment arrays are indexed by state: 0 normal, 1 hover, 2 pressed, 3 disabled, 4
    // checked. Each case sets one state and reads the matching element.
    expectCases({
        { "image",
            [] {
                ButtonProbe b;
                b.SetButtonImage(VL_BTN_HOVER, QStringLiteral("a.png"));
                return b.m_strImage[1];
            },
            QStringLiteral("image:url(a.png); ") },
        { "background image",
            [] {
                ButtonProbe b;
                b.SetButtonBGImage(VL_BTN_PRESSED, QStringLiteral("b.png"), 3);
                return b.m_strBGImage[2];
            },
            QStringLiteral("border-image:url(b.png); border-width:3px; ") },
        { "background border image, QRect as four widths",
            [] {
                ButtonProbe b;
                // The corner points make left 1, top 2, right 3 and bottom 4, and the text lists
                // them in that order. The constructor with a width and height would give other
                // values for right() and bottom().
                b.SetButtonBGBorderImage(
                    VL_BTN_NORMAL, QStringLiteral("c.png"), QRect(QPoint(1, 2), QPoint(3, 4)));
                return b.m_strBGImage[0];
            },
            QStringLiteral("border-image:url(c.png); border-left-width:1px;border-top-width:2px;"
                           "border-right-width:3px;border-bottom-width:4px; ") },
        { "colour without radius",
            [] {
                ButtonProbe b;
                // A radius of 0 leaves the border-radius part out altogether instead of writing
                // 0px.
                b.SetButtonBGColor(VL_BTN_NORMAL, QStringLiteral("red"), 0);
                return b.m_strBG[0];
            },
            QStringLiteral("background-color:red;") },
        { "colour with radius",
            [] {
                ButtonProbe b;
                b.SetButtonBGColor(VL_BTN_DISABLED, QStringLiteral("red"), 4);
                return b.m_strBG[3];
            },
            QStringLiteral("background-color:red;border-radius:4px;") },
        { "colour with four radii from x, y, width, height",
            [] {
                ButtonProbe b;
                // Here the rectangle is read as x, y, width and height, clockwise from the top
                // left corner. Reading edges instead would show at the last radius: bottom() is 2
                // + 4 - 1 = 5, not 4.
                b.SetButtonBGColorEx(VL_BTN_CHECKED, QStringLiteral("#fff"), QRect(1, 2, 3, 4));
                return b.m_strBG[4];
            },
            QStringLiteral(
                "background-color:#fff;border-top-left-radius:1px;border-top-right-radius:"
                "2px;border-bottom-right-radius:3px;border-bottom-left-radius:4px;") },
        { "free background sheet",
            [] {
                ButtonProbe b;
                // The text is stored as given, with nothing added, so the caller supplies the
                // closing semicolon.
                b.SetButtonBGStyleSheet(VL_BTN_HOVER, QStringLiteral("background:blue;"));
                return b.m_strBG[1];
            },
            QStringLiteral("background:blue;") },
        { "border width before colour",
            [] {
                ButtonProbe b;
                b.SetButtonBorderColor(VL_BTN_NORMAL, QStringLiteral("blue"), 2);
                return b.m_strBorder[0];
            },
            QStringLiteral("border-style:solid;border-width:2px;border-color:blue;") },
        { "text",
            [] {
                ButtonProbe b;
                // The two blanks after the colour belong to the expected text and must survive any
                // tidying of the format string.
                b.SetTextColorAndSize(VL_BTN_NORMAL, QStringLiteral("#333"), 14, false);
                return b.m_strText[0];
            },
            QStringLiteral("color:#333;  font-size:14px; font-family:Arial;") },
        { "bold text in the current font",
            [] {
                // The font is set before the fragment is built, since a later change would not
                // reach it.
                CKxControls::setFontName(QStringLiteral("Noto Sans"));
                ButtonProbe b;
                b.SetTextColorAndSize(VL_BTN_NORMAL, QStringLiteral("#333"), 14, true);
                return b.m_strText[0];
            },
            QStringLiteral(
                "color:#333;  font-size:14px; font-family:Noto Sans;font-weight: bold;") },
        { "alignment left",
            [] {
                ButtonProbe b;
                b.SetTextAlign(VL_BTN_TEXT_LEFT);
                return b.m_strAlign;
            },
            QStringLiteral("text-align:left; ") },
        { "alignment right",
            [] {
                ButtonProbe b;
                b.SetTextAlign(VL_BTN_TEXT_RIGHT);
                return b.m_strAlign;
            },
            QStringLiteral("text-align:right; ") },
        { "an unknown alignment keeps the one before",
            [] {
                ButtonProbe b;
                b.SetTextAlign(VL_BTN_TEXT_CENTER);
                // 7 is no known alignment. The call leaves the fragment alone rather than clearing
                // it.
                b.SetTextAlign(static_cast<VL_BTN_TEXT_ALIGN>(7));
                return b.m_strAlign;
            },
            QStringLiteral("text-align:center; ") },
        { "icon padding in pixels",
            [] {
                ButtonProbe b;
                // The number overload wraps the value as "padding:5px; ". The text overload in the
                // next case stores its argument unchanged.
                b.SetIconPadding(5);
                return b.m_strPadding;
            },
            QStringLiteral("padding:5px; ") },
        { "icon padding as text",
            [] {
                ButtonProbe b;
                b.SetIconPadding(QStringLiteral("padding-left:3px;"));
                return b.m_strPadding;
            },
            QStringLiteral("padding-left:3px;") },
        { "a path holding %2 stays as it is",
            [] {
                ButtonProbe b;
                // Filling the path and the width in with chained QString::arg calls would go wrong
                // here. After the path is in place, the second call would also replace the %2
                // inside it with 3.
                b.SetButtonBGImage(VL_BTN_NORMAL, QStringLiteral("/skin/a%2b%201.png"), 3);
                return b.m_strBGImage[0];
            },
            QStringLiteral("border-image:url(/skin/a%2b%201.png); border-width:3px; ") },
    });
}

TEST(StyleSheets, ButtonSettersRefuseStatesAboveFour)
{
    ButtonProbe b;
    // The first number past the last state, 4. The setters write into arrays with one element per
    // state, so they must refuse it before storing anything.
    const VL_BTN_STATE five = static_cast<VL_BTN_STATE>(5);
    EXPECT_FALSE(b.SetButtonImage(five, QStringLiteral("a.png")));
    EXPECT_FALSE(b.SetButtonBGImage(five, QStringLiteral("a.png"), 1));
    EXPECT_FALSE(b.SetButtonBGBorderImage(five, QStringLiteral("a.png"), QRect()));
    EXPECT_FALSE(b.SetButtonBGColor(five, QStringLiteral("red"), 1));
    EXPECT_FALSE(b.SetButtonBGColorEx(five, QStringLiteral("red"), QRect()));
    EXPECT_FALSE(b.SetButtonBGStyleSheet(five, QString()));
    EXPECT_FALSE(b.SetButtonBorderColor(five, QStringLiteral("red"), 1));
    EXPECT_FALSE(b.SetTextColorAndSize(five, QStringLiteral("red"), 1, true));
    // Negative numbers are refused too, whether the enum is compared as signed or unsigned.
    EXPECT_FALSE(b.SetButtonImage(static_cast<VL_BTN_STATE>(-1), QStringLiteral("a.png")));
    // The attached text belongs to no state, so there is nothing to refuse and the call returns
    // true.
    EXPECT_TRUE(b.SetAttatchSheet(QStringLiteral("x")));
    b.SetStyleToControl();
    // Nothing but the defaults and the attached text.
    EXPECT_FALSE(b.composedStyleSheet().contains(QStringLiteral("a.png")));
}

TEST(StyleSheets, ComposedButtonSheets)
{
    expectCases({
        { "a new push button: five state blocks, then the alignment",
            [] {
                CKxPushButton b;
                // The setters and the constructor only prepare fragments. The widget's own style
                // sheet is filled by this call.
                b.SetStyleToControl();
                return b.styleSheet();
            },
            "QPushButton{" + kClearBg + "}QPushButton:hover{" + kClearBg + "}QPushButton:pressed{"
                + kClearBg + "}QPushButton:disabled{" + kClearBg + "}QPushButton:checked{"
                + kClearBg + "}QPushButton{text-align:center; }" },
        { "a new tool button: no alignment",
            [] {
                // Same five blocks as the push button under another selector, but no alignment
                // block, since a tool button starts without an alignment.
                CKxToolButton b;
                b.SetStyleToControl();
                return b.styleSheet();
            },
            "QToolButton{" + kClearBg + "}QToolButton:hover{" + kClearBg + "}QToolButton:pressed{"
                + kClearBg + "}QToolButton:disabled{" + kClearBg + "}QToolButton:checked{"
                + kClearBg + "}" },
        { "a state with empty backgrounds drops out, whatever else it has",
            [] {
                CKxPushButton b;
                // Clears the default background of states 1 to 4. State 0 is left out and keeps
                // its transparent one, so its block stays in the sheet.
                for (int s = 1; s < 5; ++s)
                    b.SetButtonBGStyleSheet(static_cast<VL_BTN_STATE>(s), QString());
                // The hover state now has text but neither a background nor a background image, so
                // its whole block is left out and the red text never takes effect.
                b.SetTextColorAndSize(VL_BTN_HOVER, QStringLiteral("red"), 12, false);
                // A background image counts as a background. The checked state keeps its block
                // although its colour fragment is empty.
                b.SetButtonBGImage(VL_BTN_CHECKED, QStringLiteral("c.png"), 2);
                b.SetStyleToControl();
                return b.styleSheet();
            },
            "QPushButton{" + kClearBg
                + "}QPushButton:checked{border-image:url(c.png); border-width:2px; }"
                  "QPushButton{text-align:center; }" },
        { "fragment order in a block, attached sheet last, padding before alignment",
            [] {
                CKxPushButton b;
                for (int s = 1; s < 5; ++s)
                    b.SetButtonBGStyleSheet(static_cast<VL_BTN_STATE>(s), QString());
                // The setters run in an order unlike the one expected: background image, image,
                // background, border, text, attached text. The order in the sheet is fixed by the
                // composing code, not by the calls.
                b.SetTextColorAndSize(VL_BTN_NORMAL, QStringLiteral("red"), 12, false);
                b.SetButtonBorderColor(VL_BTN_NORMAL, QStringLiteral("blue"), 1);
                b.SetButtonBGColor(VL_BTN_NORMAL, QStringLiteral("white"), 0);
                b.SetButtonImage(VL_BTN_NORMAL, QStringLiteral("i.png"));
                b.SetButtonBGImage(VL_BTN_NORMAL, QStringLiteral("bg.png"), 1);
                b.SetAttatchSheet(QStringLiteral("margin:1px;"));
                // Padding and alignment each get a block of their own behind the state blocks,
                // under the plain selector. Of rules with equal weight, the later one wins in a
                // style sheet.
                b.SetIconPadding(3);
                b.SetTextAlign(VL_BTN_TEXT_LEFT);
                b.SetStyleToControl();
                return b.styleSheet();
            },
            QStringLiteral(
                "QPushButton{border-image:url(bg.png); border-width:1px; image:url(i.png); "
                "background-color:white;border-style:solid;border-width:1px;border-color:"
                "blue;color:red;  font-size:12px; font-family:Arial;margin:1px;}"
                "QPushButton{padding:3px; }QPushButton{text-align:left; }") },
    });
}

TEST(StyleSheets, ButtonCopyTakesTheStyle)
{
    ButtonProbe a;
    a.SetButtonImage(VL_BTN_NORMAL, QStringLiteral("a.png"));
    a.SetTextAlign(VL_BTN_TEXT_RIGHT);
    a.SetStyleToControl();
    ButtonProbe b;
    // CKxButton can be copied because it is only a holder of style fragments; a QObject could not
    // be. Assignment must carry over every fragment, or the composed sheets would differ.
    b = a;
    EXPECT_EQ(b.m_strImage[0], a.m_strImage[0]);
    EXPECT_EQ(b.m_strAlign, a.m_strAlign);
    EXPECT_EQ(b.composedStyleSheet(), a.composedStyleSheet());
    // The copy is a plain CKxButton made from the probe. It still composes the same text, so the
    // selector name is copied as well.
    const CKxButton c(a);
    EXPECT_EQ(c.composedStyleSheet(), a.composedStyleSheet());
}

TEST(StyleSheets, CheckBoxAndRadioButton)
{
    expectCases({
        { "a fresh check box gets the transparent background only",
            [] {
                // With no setter called, the sheet consists of the background block alone.
                // Indicator size, images and text add their blocks only once they are set.
                CKxCheckBox c;
                c.SetStyleToControl();
                return c.styleSheet();
            },
            QStringLiteral("QCheckBox {background-color: rgba(0,0,0,0);}") },
        { "check box: background, size, then image and text of each state in order",
            [] {
                CKxCheckBox c;
                c.SetCheckBoxBGColor(QStringLiteral("white"));
                // The checked state is set before the unchecked one, yet its image comes second in
                // the sheet. Blocks follow the state numbers, not the order of the calls.
                c.SetTextColorAndSize(VL_CHECKBOX_CHECKED, QStringLiteral("red"), 13);
                c.SetCheckBoxBGImage(VL_CHECKBOX_CHECKED, QStringLiteral("on.png"), 0);
                c.SetCheckBoxBGImage(VL_CHECKBOX_UNCHECKED, QStringLiteral("off.png"), 1);
                // The size is set last but stands right behind the background, before the images
                // of the states.
                c.SetCheckBoxIndicatorSize(QSize(16, 18));
                return c.composedStyleSheet();
            },
            QStringLiteral(
                "QCheckBox {background-color: white;}"
                "QCheckBox::indicator {width: 16px;height: 18px;}"
                "QCheckBox::indicator:unchecked{border-image:url(off.png); border-width:1px;} "
                "QCheckBox::indicator:checked {border-image:url(on.png); border-width:0px;} "
                "QCheckBox{color:red;  font-size:13px; font-family:Arial;}") },
        { "check box selectors of the eight states",
            [] {
                CKxCheckBox c;
                // The state number serves as image name and border width alike, so each block in
                // the expected text shows which state it came from.
                for (int s = 0; s < 8; ++s)
                    c.SetCheckBoxBGImage(static_cast<VL_CHECKBOX_STATE>(s), QString::number(s), s);
                return c.composedStyleSheet();
            },
            QStringLiteral(
                "QCheckBox {background-color: rgba(0,0,0,0);}"
                "QCheckBox::indicator:unchecked{border-image:url(0); border-width:0px;} "
                "QCheckBox::indicator:unchecked:pressed{border-image:url(1); border-width:1px;} "
                "QCheckBox::indicator:unchecked:disabled{border-image:url(2); border-width:2px;} "
                "QCheckBox::indicator:unchecked:hover{border-image:url(3); border-width:3px;} "
                "QCheckBox::indicator:checked {border-image:url(4); border-width:4px;} "
                "QCheckBox::indicator:checked:pressed{border-image:url(5); border-width:5px;} "
                "QCheckBox::indicator:unchecked:disabled{border-image:url(6); border-width:6px;} "
                "QCheckBox::indicator:checked:hover{border-image:url(7); border-width:7px;} ") },
        { "radio button selectors: the disabled states carry no disabled state",
            [] {
                CKxRadioButton r;
                // The same scheme as for the check box: the number in url() and in the width
                // identifies the state behind each block.
                for (int s = 0; s < 8; ++s)
                    r.SetRadioButtonBGImage(
                        static_cast<VL_RADIOBUTTON_STATE>(s), QString::number(s), s);
                return r.composedStyleSheet();
            },
            QStringLiteral(
                "QRadioButton {background-color: rgba(0,0,0,0);}"
                "QRadioButton::indicator:unchecked{border-image:url(0); border-width:0px;} "
                "QRadioButton::indicator:unchecked:pressed{border-image:url(1); border-width:1px;} "
                "QRadioButton::indicator:unchecked {border-image:url(2); border-width:2px;} "
                "QRadioButton::indicator:unchecked:hover{border-image:url(3); border-width:3px;} "
                "QRadioButton::indicator:checked {border-image:url(4); border-width:4px;} "
                "QRadioButton::indicator:checked:pressed{border-image:url(5); border-width:5px;} "
                "QRadioButton::indicator:unchecked {border-image:url(6); border-width:6px;} "
                "QRadioButton::indicator:checked:hover{border-image:url(7); border-width:7px;} ") },
        { "radio button background, size and text",
            [] {
                CKxRadioButton r;
                r.SetRadioButtonBGColor(QStringLiteral("blue"));
                r.SetRadioButtonIndicatorSize(QSize(12, 12));
                // The text goes into a plain QRadioButton block without a state in its selector,
                // so it applies to the button whatever its state is.
                r.SetTextColorAndSize(VL_RADIOBUTTON_UNCHECKED, QStringLiteral("#111"), 12);
                r.SetStyleToControl();
                return r.styleSheet();
            },
            QStringLiteral("QRadioButton {background-color: blue;}"
                           "QRadioButton::indicator {width: 12px;height: 12px;}"
                           "QRadioButton{color:#111;  font-size:12px; font-family:Arial;}") },
    });
}

TEST(StyleSheets, IndicatorSettersRefuseStatesAboveSeven)
{
    CKxCheckBox c;
    // Taken before the refused calls, so the comparison below shows that they left nothing behind.
    const QString before = c.composedStyleSheet();
    // The indicator has eight states, 0 to 7, so 8 is the first number to be refused.
    EXPECT_FALSE(c.SetCheckBoxBGImage(static_cast<VL_CHECKBOX_STATE>(8), "x.png", 1));
    EXPECT_FALSE(c.SetTextColorAndSize(static_cast<VL_CHECKBOX_STATE>(8), "red", 1));
    EXPECT_EQ(c.composedStyleSheet(), before);
    CKxRadioButton r;
    EXPECT_FALSE(r.SetRadioButtonBGImage(static_cast<VL_RADIOBUTTON_STATE>(8), "x.png", 1));
    // An accepted state returns true, so the refusals above are not simply the setter's usual
    // answer.
    EXPECT_TRUE(r.SetRadioButtonBGImage(VL_RADIOBUTTON_CHECKED_HOVER, "x.png", 1));
}

TEST(StyleSheets, ComboBox)
{
    expectCases({
        { "field without hover image",
            [] {
                CKxComboBox c;
                // An empty hover image drops the hover, pressed and open blocks entirely. The tabs
                // and blanks inside the field's block are part of the compared text.
                c.setBgImage(QStringLiteral("n.png"), QString(), 12);
                return c.composedStyleSheet();
            },
            QStringLiteral(
                "QComboBox {\tborder: 1px;\tborder-image: url(n.png);\tpadding: 1px 4px 1px "
                "4px;\tfont-size:12px;\t}") },
        { "field with hover image for hover, pressed and open",
            [] {
                CKxComboBox c;
                // One hover image feeds three blocks, so the field looks the same while hovered,
                // pressed and open.
                c.setBgImage(QStringLiteral("n.png"), QStringLiteral("h.png"), 13);
                return c.composedStyleSheet();
            },
            QStringLiteral(
                "QComboBox {\tborder: 1px;\tborder-image: url(n.png);\tpadding: 1px 4px 1px "
                "4px;\tfont-size:13px;\t}QComboBox:hover {\t\tborder-image: url(h.png);\t\t}"
                "QComboBox:pressed {\t\tborder-image: url(h.png);\t\t}"
                "QComboBox:on {\t\tborder-image: url(h.png);\t\t}") },
        { "arrow with pressed image",
            [] {
                CKxComboBox c;
                // The arguments are the normal, pressed and open image. Without an open image the
                // sheet gets the :pressed block and no :on block.
                c.setArrowImage(QStringLiteral("d.png"), QStringLiteral("p.png"), QString());
                return c.composedStyleSheet();
            },
            QStringLiteral("QComboBox::drop-down {    subcontrol-origin: padding;    "
                           "subcontrol-position: center  right;\tmargin: 2px 2px 2px 2px; width: "
                           "16px;height: 16px; \tborder-image: url(d.png);\t}"
                           "QComboBox::drop-down:pressed {\t\tborder-image: url(p.png);\t\t}") },
        { "an open image replaces the pressed one; none pressed makes none",
            [] {
                CKxComboBox c;
                // With only an open image there is an :on block and no :pressed one. At most one
                // state block follows the arrow in these cases.
                c.setArrowImage(QStringLiteral("d.png"), QString(), QStringLiteral("u.png"));
                return c.composedStyleSheet();
            },
            QStringLiteral("QComboBox::drop-down {    subcontrol-origin: padding;    "
                           "subcontrol-position: center  right;\tmargin: 2px 2px 2px 2px; width: "
                           "16px;height: 16px; \tborder-image: url(d.png);\t}"
                           "QComboBox::drop-down:on {\t\tborder-image: url(u.png);\t\t}") },
        { "pop-up at 12 pixels: items 20 high",
            [] {
                CKxComboBox c;
                // The item height depends on the font size: 12 gives 20 and 13 in the next case
                // gives 21, 8 pixels more than the font each time.
                c.setPopupBgImage(QStringLiteral("l.png"), 12);
                return c.composedStyleSheet();
            },
            QStringLiteral(
                "QComboBox QAbstractItemView { border-image: url(l.png);border-width:2px;"
                "selection-background-color:rgba(0,147,240,255);font-size:12px;}"
                "QComboBox QAbstractItemView::item {height:20px;}") },
        { "pop-up at 13 pixels: items 21 high",
            [] {
                CKxComboBox c;
                c.setPopupBgImage(QStringLiteral("l.png"), 13);
                // section() drops everything up to the first closing brace, which is the block of
                // the list itself. What remains is the item block with the height.
                return c.composedStyleSheet().section(QLatin1Char('}'), 1);
            },
            QStringLiteral("QComboBox QAbstractItemView::item {height:21px;}") },
        { "order: field, pop-up, item padding, arrow, arrow state",
            [] {
                CKxComboBox c;
                // The four setters run in the reverse of the expected order, so the result shows
                // the fixed order of the blocks and not that of the calls.
                c.setArrowImage(QStringLiteral("d"), QStringLiteral("p"), QString());
                c.setPopupListItemPadding(4);
                c.setPopupBgImage(QStringLiteral("l"), 12);
                c.setBgImage(QStringLiteral("n"), QString(), 12);
                c.SetStyleToControl();
                QString shape = c.styleSheet();
                // Only the order of the blocks matters here.
                QStringList heads;
                // Cutting at each closing brace leaves one piece per block, and the part before
                // the opening brace is its selector. SkipEmptyParts drops the empty piece behind
                // the last brace.
                for (const QString &block : shape.split(QLatin1Char('}'), Qt::SkipEmptyParts))
                    heads << block.section(QLatin1Char('{'), 0, 0).trimmed();
                // Joined into one string because a case compares texts. The item selector appears
                // twice: first for the height, then for the padding.
                return heads.join(QLatin1Char('|'));
            },
            QStringLiteral(
                "QComboBox|QComboBox QAbstractItemView|QComboBox QAbstractItemView::item|"
                "QComboBox QAbstractItemView::item|QComboBox::drop-down|"
                "QComboBox::drop-down:pressed") },
        { "item padding",
            [] {
                CKxComboBox c;
                c.setPopupListItemPadding(4);
                return c.composedStyleSheet();
            },
            QStringLiteral("QComboBox QAbstractItemView::item {padding:4px;}") },
    });
}

TEST(StyleSheets, LabelAndMenu)
{
    expectCases({
        { "label",
            [] {
                CKxLabel l;
                l.SetTextColorAndSize(QStringLiteral("red"), 12, false);
                // Copies the stored sheet to the widget. The bold case reads storedStyleSheet()
                // and needs no such call.
                l.SetStyleToControl();
                return l.styleSheet();
            },
            QStringLiteral("QLabel{color:red;  font-size:12px; font-family:Arial;}") },
        { "bold label",
            [] {
                CKxLabel l;
                // For a label, bold is a second QLabel block. The buttons append the font weight
                // to the text fragment itself.
                l.SetTextColorAndSize(QStringLiteral("red"), 12, true);
                return l.storedStyleSheet();
            },
            QStringLiteral("QLabel{color:red;  font-size:12px; font-family:Arial;}"
                           "QLabel{font-weight: bold;}") },
        { "menu at factor 1",
            [] {
                // With false as second argument the constructor applies the sheet itself, so it
                // can be read straight away.
                CKxMenu m(nullptr, false);
                return m.styleSheet();
            },
            QStringLiteral("QMenu{background:rgba(243, 244, 245, 0);font-size:13px;}QMenu::item { "
                           "background-color: transparent;}QMenu::item:selected {background-color: "
                           "rgba(75,175,255,225);}") },
        { "menu at factor 1.5",
            [] {
                // The factor must be set before the menu is built, because the constructor
                // composes the sheet. 13 x 1.5 = 19.5 is rounded to 20.
                CKxControls::setUIFactor(1.5);
                CKxMenu m(nullptr, false);
                // Keeps only the first block, without its closing brace, since that is where the
                // scaled font size stands.
                return m.styleSheet().section(QLatin1Char('}'), 0, 0);
            },
            QStringLiteral("QMenu{background:rgba(243, 244, 245, 0);font-size:20px;") },
        { "menu font at factor 1.5",
            [] {
                CKxControls::setUIFactor(1.5);
                CKxMenu m(nullptr, false);
                // Makes Qt resolve the style sheet into the widget's font without showing the
                // menu. This checks that 20px is really understood, beyond the text being right.
                m.ensurePolished();
                return QString::number(m.font().pixelSize());
            },
            QStringLiteral("20") },
        { "menu item padding",
            [] {
                CKxMenu m(nullptr, false);
                m.setActiomHeight(4);
                // Cutting off as many characters as the composed sheet has leaves what was added
                // behind it. The padding is appended to the widget's sheet and is missing from the
                // composed one.
                return m.styleSheet().mid(m.composedStyleSheet().size());
            },
            QStringLiteral("QMenu::item{ padding:4px ;}") },
        { "menu item padding is not kept",
            [] {
                CKxMenu m(nullptr, false);
                m.setActiomHeight(4);
                // Applying the style again rebuilds the sheet from the composed text and so loses
                // the padding. Code that needs both has to call setActiomHeight after this.
                m.setStyleSheetToControl();
                return m.styleSheet();
            },
            CKxMenu(nullptr, false).styleSheet() },
        { "plain menu",
            [] {
                // With true the menu takes no sheet of its own, and even an explicit request to
                // apply the style leaves it empty.
                CKxMenu m(nullptr, true);
                m.setStyleSheetToControl();
                return m.styleSheet();
            },
            QString() },
    });
}

namespace {

// Reaches the dialog's style application.
struct SkinnedDialog : CKxDialog
{
    using CKxDialog::CKxDialog;
    using CKxDialog::setAllStyleSheet;
    // Finds a frame by its object name, which the selectors in the sheets use too. An unknown name
    // gives nullptr, and the tests use the result without checking.
    CKXFrame *frame(const char *name) { return findChild<CKXFrame *>(QLatin1String(name)); }
};

} // namespace

TEST(StyleSheets, DialogFrames)
{
    SkinnedDialog d(nullptr, 300, 200, true);
    // The four widths are left, right, top and bottom, unlike the left, top, right, bottom of the
    // button's border image. The %2 in the path must come through unchanged, as it does for
    // buttons.
    d.SetDialogBackgroundImage(QStringLiteral("/s/bg%2.png"), 1, 2, 3, 4);
    d.SetDialogBackgroundColor(QStringLiteral("rgb(1,2,3)"));
    d.SetDialogBackgroundAttach(QStringLiteral("border-radius:4px;"));
    d.SetDialogTitleColor(QStringLiteral("#123456"));
    // The setters only store their values; this call writes the sheets to all the frames.
    d.setAllStyleSheet();
    // Image, colour and attached text come as three blocks in this order. Each selector carries
    // the object name, so the rules do not spread to the frames nested inside.
    EXPECT_EQ(d.frame("dialogbackgroundframe")->styleSheet(),
        QStringLiteral("QFrame#dialogbackgroundframe { border-image:url(/s/bg%2.png); "
                       "border-left-width:1px; border-right-width:2px; border-top-width:3px; "
                       "border-bottom-width:4px;}QFrame#dialogbackgroundframe { "
                       "background-color: rgb(1,2,3);}QFrame#dialogbackgroundframe "
                       "{border-radius:4px;}"));
    EXPECT_EQ(d.frame("dialogtitleframe")->styleSheet(),
        QStringLiteral("QFrame#dialogtitleframe { background-color: #123456;}"));
    // Nothing set: transparent, sheet untouched.
    CKXFrame *content = d.frame("dialogcontentframe");
    EXPECT_TRUE(content->styleSheet().isEmpty());
    // A frame without image or colour is made see-through by this attribute, so the dialog's
    // background shows behind the content.
    EXPECT_TRUE(content->testAttribute(Qt::WA_TranslucentBackground));

    // These setters take a single width and use it for all four sides, as the content frame's
    // sheet shows with 5px throughout.
    d.SetDialogClientImage(QStringLiteral("c.png"), 5);
    d.SetDialogTitleImage(QStringLiteral("t.png"), 6);
    d.setAllStyleSheet();
    EXPECT_EQ(content->styleSheet(),
        QStringLiteral("QFrame#dialogcontentframe { border-image:url(c.png); "
                       "border-left-width:5px; border-right-width:5px; border-top-width:5px; "
                       "border-bottom-width:5px;}"));
    // Only the beginning is compared, because the title still has the colour set earlier. The
    // image block comes first.
    EXPECT_TRUE(
        d.frame("dialogtitleframe")
            ->styleSheet()
            .startsWith(QStringLiteral(
                "QFrame#dialogtitleframe { border-image:url(t.png); border-left-width:6px;")));
}

TEST(StyleSheets, DialogTitleLabel)
{
    kxtest::LookSettingsGuard guard;
    // Size and font are set before the dialog exists, because its title label takes them over
    // during construction.
    CKxControls::setFontSize(15);
    CKxControls::setFontName(QStringLiteral("Noto Sans"));
    CKxDialog d(nullptr, 300, 200, true);
    // The labels have no name to search by, so the title is found by its place among the children:
    // the logo is 0, the title 1. A label created before them would shift both. value() gives
    // nullptr when there are too few, which the assertion below catches.
    auto *title = d.findChildren<CKxLabel *>().value(1);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->styleSheet(),
        QStringLiteral("QLabel { color:rgb(255,255,255);  "
                       "font-size:15px;  font-family:Noto Sans;}"));
    // The new format replaces the whole sheet, colour and font included, so nothing of the default
    // white remains.
    d.SetTitleFormat(QStringLiteral("red"), QStringLiteral("Serif"), 14, false);
    EXPECT_EQ(title->styleSheet(),
        QStringLiteral("QLabel {color:red;  font-size:14px;  font-family:Serif;}"));
    // Bold is added inside the same block here, not as a second block as in CKxLabel.
    d.SetTitleFormat(QStringLiteral("red"), QStringLiteral("Serif"), 14, true);
    EXPECT_EQ(title->styleSheet(),
        QStringLiteral("QLabel {color:red;  font-size:14px;  "
                       "font-family:Serif; font-weight: bold;}"));
    auto *logo = d.findChildren<CKxLabel *>().value(0);
    // The logo label keeps its transparent background; formatting the title has not touched it.
    EXPECT_EQ(logo->styleSheet(), QStringLiteral("QLabel { background-color: rgba(0,0,0,0); }"));
}
