/*
 * Turns a colour type into backgrounds, border and text colour for the two push buttons. Both
 * constructors store their settings and then run ApplySkinColors, which reads the current skin
 * colour, fills the base class's settings by type and ends with SetStyleToControl. These classes
 * do not watch for a skin change themselves: whoever learns of it has to call ApplySkinColors
 * again.
 */
#include "foundation/CUIPushButton.h"

#include "foundation/CSkinStyle.h"
#include "foundation/ClientServices.h"

namespace {

// White text on a dark skin, dark grey on a light one. For "#2F9AF5" the brightness is (6 x 154 +
// 3 x 47 + 245) / 10 = 131, below 168, so the text is white.
QString textOnSkin(const QString &skin)
{
    return CSkinStyle::isDarkColor(skin) ? QStringLiteral("#FFFFFF") : QStringLiteral("#303030");
}

} // namespace

CUIPushButton::CUIPushButton(QWidget *parent, int colorType, int fontSize, QRect radii)
    : CKxPushButton(parent)
    , m_nColorType(colorType)
    , m_radii(radii)
    , m_nFontSize(fontSize)
{
    // A virtual call in a constructor reaches this class's version, not an override further down;
    // a derived class has to apply its own colours in its own constructor.
    ApplySkinColors();
}

CUIPushButton::~CUIPushButton() = default;

void CUIPushButton::ApplySkinColors()
{
    CSkinStyle *style = KxClient::skinStyle();
    const QString skin = style->getSkinColor();
    // A null QRect reads as radii 0, 0, 0, 0.
    const QRect radii = m_radii;
    // Sets the three mouse states together, with the same corners. The rectangle carries four
    // radii, not a position: QRect(4, 4, 0, 0) rounds just the two top corners.
    const auto backgrounds
        = [this, radii](const QString &normal, const QString &hover, const QString &pressed) {
              SetButtonBGColorEx(VL_BTN_NORMAL, normal, radii);
              SetButtonBGColorEx(VL_BTN_HOVER, hover, radii);
              SetButtonBGColorEx(VL_BTN_PRESSED, pressed, radii);
          };
    QString text;
    switch (m_nColorType) {
    case 0: {
        const QColor color = CSkinStyle::parseColor(skin);
        // From "#2F9AF5" (47, 154, 245) hover becomes "#1B86E1" and pressed "#43AEFF", where blue
        // stops at 255 instead of reaching 265.
        backgrounds(skin, CSkinStyle::toColorString(CSkinStyle::shiftColor(color, 20)),
            CSkinStyle::toColorString(CSkinStyle::shiftColor(color, -20)));
        text = textOnSkin(skin);
        break;
    }
    case 1:
        backgrounds(
            QStringLiteral("#D7E3EC"), QStringLiteral("#F7F3FC"), QStringLiteral("#BDD0DE"));
        SetButtonBorderColor(VL_BTN_NORMAL, QStringLiteral("#BDD0DE"), 1);
        text = QStringLiteral("#303030");
        break;
    case 2:
        backgrounds(
            QStringLiteral("#FFFFFF"), QStringLiteral("#D7E3EC"), QStringLiteral("#BDD0DE"));
        SetButtonBorderColor(VL_BTN_NORMAL, QStringLiteral("#BDD0DE"), 1);
        text = QStringLiteral("#303030");
        break;
    case 3: {
        // This colour comes as "rgba(r,g,b,a)" and not as "#RRGGBB", so it must not be passed to
        // parseColor, which expects hexadecimal digits.
        const QString light = style->getLightSkinColorString();
        backgrounds(QStringLiteral("#FFFFFF"), light, light);
        text = QStringLiteral("#303030");
        break;
    }
    case 4:
        backgrounds(
            QStringLiteral("#F65C44"), QStringLiteral("#F65C44"), QStringLiteral("#F65C44"));
        text = QStringLiteral("#FFFFFF");
        break;
    default:
        break;
    }
    SetTextColorAndSize(VL_BTN_NORMAL, text, m_nFontSize, false);
    SetTextAlign(VL_BTN_TEXT_CENTER);
    SetStyleToControl();
}

CUIPushButtonEx::CUIPushButtonEx(QWidget *parent, int colorType, int fontSize)
    : CKxPushButtonEx(parent)
    , m_nColorType(colorType)
    , m_nFontSize(fontSize)
{
    ApplySkinColors();
}

CUIPushButtonEx::~CUIPushButtonEx() = default;

// Sets backgrounds for hover and pressed but none for the resting state. The shifts for type 0 are
// the same as in CUIPushButton, so both kinds of button react alike under one skin.
void CUIPushButtonEx::ApplySkinColors()
{
    const QString skin = KxClient::skinStyle()->getSkinColor();
    QString text;
    QString hoverText;
    switch (m_nColorType) {
    case 0: {
        const QColor color = CSkinStyle::parseColor(skin);
        SetButtonBGColor(
            VL_BTN_HOVER, CSkinStyle::toColorString(CSkinStyle::shiftColor(color, 20)), 0);
        SetButtonBGColor(
            VL_BTN_PRESSED, CSkinStyle::toColorString(CSkinStyle::shiftColor(color, -20)), 0);
        text = textOnSkin(skin);
        break;
    }
    case 1:
        SetButtonBGColor(VL_BTN_HOVER, QStringLiteral("#C2DAF1"), 0);
        SetButtonBGColor(VL_BTN_PRESSED, QStringLiteral("#B2CAE1"), 0);
        text = QStringLiteral("#303030");
        hoverText = QStringLiteral("#0093f0");
        break;
    default:
        break;
    }
    // Written straight into the base class's border text for the normal state, whatever the colour
    // type, ahead of the closing SetStyleToControl.
    m_strBorder[VL_BTN_NORMAL] = QStringLiteral("border-style:none;");
    SetTextColorAndSize(VL_BTN_NORMAL, text, m_nFontSize, false);
    // Just type 1 fills hoverText; for other types no hover text colour is set here.
    if (!hoverText.isEmpty())
        SetTextColorAndSize(VL_BTN_HOVER, hoverText, m_nFontSize, false);
    SetStyleToControl();
}
