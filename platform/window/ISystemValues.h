#pragma once

#include "platform/draw/CDrawGdiFont.h"
#include "platform/draw/DrawTypes.h"

#include <QRect>
#include <QSize>

// The values of the desktop that the calling code reads from the system: keyboard repeat, caret
// blink, the screen and its work area, the status-bar font and the colours of tooltips. One
// provider serves the process; tests install their own (KxWindowLayer::setSystemValues).
class ISystemValues
{
public:
    virtual ~ISystemValues() = default;
    // The wait before a held key repeats, 0 (about 250 ms) to 3 (about 1 s).
    virtual int keyboardDelay() = 0;
    // The repeat speed, 0 (about 2.5 a second) to 31 (about 30 a second).
    virtual int keyboardSpeed() = 0;
    // Milliseconds between two blinks of a text caret.
    virtual int caretBlinkTime() = 0;
    // The primary screen's area without panels and docks, and its whole size.
    virtual QRect workArea() = 0;
    virtual QSize screenSize() = 0;
    // The status-bar font of the window decorations; false when it cannot be read.
    virtual bool statusFont(DrawLogFont *font) = 0;
    // An opaque system colour by its COLOR_ index (COLOR_INFOBK, COLOR_INFOTEXT, ...).
    virtual Draw::Argb sysColor(int index) = 0;
};
