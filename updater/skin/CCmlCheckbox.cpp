#include "updater/skin/CCmlCheckbox.h"

#include "updater/skin/CxSkinCheckbox.h"
#include "updater/skin/SkinHooks.h"

#include <new>

void CCmlCheckbox::CreateSkinControl()
{
    adopt(new (std::nothrow) CxSkinCheckbox());
}

int CCmlCheckbox::setOwnAttribute(const QString &name, const QString &value)
{
    if (const int taken = CCmlButton::setOwnAttribute(name, value))
        return taken;
    auto *box = dynamic_cast<CxSkinCheckbox *>(button());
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
    adopt(new (std::nothrow) CxSkinRadioButton());
}

int CCmlRadioButton::setOwnAttribute(const QString &name, const QString &value)
{
    if (const int taken = CCmlCheckbox::setOwnAttribute(name, value))
        return taken;
    auto *radio = dynamic_cast<CxSkinRadioButton *>(button());
    if (!radio)
        return 0;
    if (name == QLatin1String("GroupName"))
        radio->SetGroupName(value);
    else if (name == QLatin1String("RepeatClick"))
        radio->SetRepeatClick(value == QLatin1String("True"));
    else
        return 0;
    return 1;
}
