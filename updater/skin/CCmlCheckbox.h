#pragma once

#include "updater/skin/CCmlButton.h"

// The markup's "CheckBox": every "Button" attribute, and the check box's images.
class CCmlCheckbox : public CCmlButton
{
public:
    void CreateSkinControl() override;

protected:
    int setOwnAttribute(const QString &name, const QString &value) override;
};

// The markup's "RadioButton": every "CheckBox" attribute, its group and repeat click.
class CCmlRadioButton : public CCmlCheckbox
{
public:
    void CreateSkinControl() override;

protected:
    int setOwnAttribute(const QString &name, const QString &value) override;
};
