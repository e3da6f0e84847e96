/*
 * Extends the button element to check boxes and radio buttons. Each level lets its base try a name
 * first and looks at its own names only when the base answers 0, so a name is applied once, by the
 * most basic level that knows it. Each level also remembers the control under its own type, to
 * reach it without a cast.
 */
#include "updater/skin/CCmlCheckbox.h"

#include "updater/skin/CxSkinCheckbox.h"
#include "updater/skin/SkinHooks.h"

#include <new>

void CCmlCheckbox::CreateSkinControl()
{
    m_checkbox = new (std::nothrow) CxSkinCheckbox();
    adopt(m_checkbox);
}

CxSkinCheckbox *CCmlCheckbox::checkbox() const
{
    CxSkinButton2 *control = button();
    // The remembered pointer is used only while it is still the element's control; otherwise the
    // cast decides.
    if (m_checkbox && control == m_checkbox)
        return m_checkbox;
    return dynamic_cast<CxSkinCheckbox *>(control);
}

int CCmlCheckbox::setOwnAttribute(const QString &name, const QString &value)
{
    if (const int taken = CCmlButton::setOwnAttribute(name, value))
        return taken;
    CxSkinCheckbox *box = checkbox();
    if (!box)
        return 0;
    if (name == QLatin1String("Image.Uncheck.Normal"))
        box->SetUncheckNormalSkin(GetSkinFilePath(value));
    else if (name == QLatin1String("Image.Uncheck.MouseOver"))
        box->SetUncheckOverSkin(GetSkinFilePath(value));
    else if (name == QLatin1String("Image.Check.Normal"))
        box->SetCheckNormalSkin(GetSkinFilePath(value));
    else if (name == QLatin1String("Image.Check.MouseOver"))
        box->SetCheckOverSkin(GetSkinFilePath(value));
    else
        return 0;
    return 1;
}

void CCmlRadioButton::CreateSkinControl()
{
    // The one control is recorded at all three levels, so the radio button, check box and button
    // code each find it as their own type. Without the second assignment checkbox() would fall
    // back to the cast for each attribute.
    m_radio = new (std::nothrow) CxSkinRadioButton();
    m_checkbox = m_radio;
    adopt(m_radio);
}

int CCmlRadioButton::setOwnAttribute(const QString &name, const QString &value)
{
    if (const int taken = CCmlCheckbox::setOwnAttribute(name, value))
        return taken;
    CxSkinButton2 *control = button();
    auto *radio
        = m_radio && control == m_radio ? m_radio : dynamic_cast<CxSkinRadioButton *>(control);
    // With no radio button behind the element its own names are reported as unknown.
    if (!radio)
        return 0;
    // Repeat click is on only for exactly "True"; any other value, "true" included, turns it off.
    if (name == QLatin1String("GroupName"))
        radio->SetGroupName(value);
    else if (name == QLatin1String("RepeatClick"))
        radio->SetRepeatClick(value == QLatin1String("True"));
    else
        return 0;
    return 1;
}
