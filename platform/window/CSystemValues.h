#pragma once

#include "platform/window/ISystemValues.h"

// The desktop's values as Qt reports them: the style hints, the primary screen, the general
// system font and the tooltip palette.
class CSystemValues : public ISystemValues
{
public:
    int keyboardDelay() override;
    int keyboardSpeed() override;
    int caretBlinkTime() override;
    QRect workArea() override;
    QSize screenSize() override;
    bool statusFont(DrawLogFont *font) override;
    Draw::Argb sysColor(int index) override;
};
