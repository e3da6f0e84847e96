#pragma once

#include "updater/skin/CCmlObject.h"

class CxSkinTextBox;

// The markup's "TextBox": the common set, then the text box's own names. A control exception
// travels on to the loader, which then reports the load as failed.
class CCmlTextbox : public CCmlObject
{
public:
    int SetAttribute(const QString &name, const QString &value) override;
    void CreateSkinControl() override;

private:
    CxSkinTextBox *textBox() const;
};
