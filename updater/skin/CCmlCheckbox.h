#pragma once

#include "updater/skin/CCmlButton.h"

class CxSkinCheckbox;
class CxSkinRadioButton;

// The markup's "CheckBox": every "Button" attribute, and the check box's images.
class CCmlCheckbox : public CCmlButton
{
public:
    void CreateSkinControl() override;

protected:
    int setOwnAttribute(const QString &name, const QString &value) override;
    // The control as a check box, or null.
    CxSkinCheckbox *checkbox() const;

    // The control CreateSkinControl made, found without dynamic_cast.
    CxSkinCheckbox *m_checkbox = nullptr;
};

// The markup's "RadioButton": every "CheckBox" attribute, its group and repeat click.
class CCmlRadioButton : public CCmlCheckbox
{
public:
    void CreateSkinControl() override;

protected:
    int setOwnAttribute(const QString &name, const QString &value) override;

private:
    CxSkinRadioButton *m_radio = nullptr;
};
