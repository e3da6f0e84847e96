/*
 * Turns a button element's markup attributes into calls on a button control. CreateSkinControl
 * makes the control and adopt records it; SetAttribute then offers each name to the common set
 * first and to setOwnAttribute after that. Derived elements override those two virtual steps and
 * keep the rest, including the handling of exceptions. The control has to exist before the
 * button's own names can be applied. A non-zero result means the attribute was taken.
 */
#include "updater/skin/CCmlButton.h"

#include "updater/skin/CxSkinButton2.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinRepeatButton.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinStrings.h"
#include "updater/skin/SkinValues.h"

#include <new>

void CCmlButton::CreateSkinControl()
{
    adopt(new (std::nothrow) CxSkinButton2());
}

void CCmlButton::adopt(CxSkinButton2 *made)
{
    // Null means that memory ran out; the element then stays as it was and claims no control.
    if (!made)
        return;
    m_skinObject = made;
    m_made = made;
    m_ownsControl = true;
}

CxSkinButton2 *CCmlButton::button() const
{
    // The remembered pointer counts only while m_skinObject is still that same control; for
    // another one the cast decides, and gives null if it is no button.
    if (m_made && m_skinObject == m_made)
        return m_made;
    return dynamic_cast<CxSkinButton2 *>(m_skinObject);
}

int CCmlButton::SetAttribute(const QString &name, const QString &value)
{
    try {
        if (const int taken = CCmlObject::SetAttribute(name, value))
            return taken;
        // Without a button or a value the name is reported as not taken, so setOwnAttribute can
        // rely on button() being non-null and on a value that is not empty.
        if (!button() || value.isEmpty())
            return 0;
        return setOwnAttribute(name, value);
    } catch (const CxSkinControlsException &e) {
        qWarning("markup: %s", e.what());
        // A picture that failed still counts as taken: the name was known, only its value could
        // not be used.
        return 1;
    }
}

int CCmlButton::setOwnAttribute(const QString &name, const QString &value)
{
    // Names are compared exactly, case included. The two TextLighting values may be written as
    // fractions but are cut to whole numbers, so 1.9 becomes 1.
    CxSkinButton2 *target = button();
    if (name == QLatin1String("Image.Normal"))
        target->SetNormalSkin(GetSkinFilePath(value));
    else if (name == QLatin1String("Image.MouseOver"))
        target->SetOverSkin(GetSkinFilePath(value));
    else if (name == QLatin1String("Image.MouseDown"))
        target->SetDownSkin(GetSkinFilePath(value));
    else if (name == QLatin1String("Image.Disable"))
        target->SetDisableSkin(GetSkinFilePath(value));
    else if (name == QLatin1String("Image.Selected"))
        target->SetPowerSkin(GetSkinFilePath(value), QString(), QString(), QString());
    else if (name == QLatin1String("Image.Content.Normal"))
        target->SetContentSkin(GetSkinFilePath(value));
    else if (name == QLatin1String("Image.Content.MouseDown"))
        target->SetContentDownSkin(GetSkinFilePath(value));
    else if (name == QLatin1String("Image.Content.MouseOver"))
        target->SetContentOverSkin(GetSkinFilePath(value));
    else if (name == QLatin1String("Image.Content.Selected"))
        target->SetContentSelectedSkin(GetSkinFilePath(value));
    else if (name == QLatin1String("Tooltip.Check"))
        target->SetCheckToolTip(TranslateText(value));
    else if (name == QLatin1String("Foreground.Selected"))
        target->SetSelectedForeground(ParseColor(value));
    else if (name == QLatin1String("Foreground.MouseOver"))
        target->SetOverForeground(ParseColor(value));
    else if (name == QLatin1String("Foreground.MouseDown"))
        target->SetDownForeground(ParseColor(value));
    else if (name == QLatin1String("TextPosition")) {
        // Another word leaves the position as it is, yet the attribute still counts as taken.
        if (value == QLatin1String("IN"))
            target->SetTextPosition(1);
        else if (value == QLatin1String("LEFT"))
            target->SetTextPosition(2);
        else if (value == QLatin1String("RIGHT"))
            target->SetTextPosition(3);
    } else if (name == QLatin1String("TextLighting.MouseOver"))
        target->SetOverTextLighting(int(WideToDouble(value)));
    else if (name == QLatin1String("TextLighting.MouseDown"))
        target->SetDownTextLighting(int(WideToDouble(value)));
    else if (name == QLatin1String("TextOffsetX"))
        target->SetTextOffsetX(WideToInt(value));
    else if (name == QLatin1String("TextOffsetY"))
        target->SetTextOffsetY(WideToInt(value));
    else
        return 0;
    return 1;
}

void CCmlRepeatButton::CreateSkinControl()
{
    // The repeat button is adopted as a CxSkinButton2, so the button's attribute table works on it
    // unchanged.
    adopt(new (std::nothrow) CxSkinRepeatButton());
}
