/*
 * Stands in for the desktop's settings in tests: the overrides answer from public fields, so a
 * change to a field shows at the next call.
 */
#pragma once

#include "platform/window/ISystemValues.h"
#include "platform/window/WindowTypes.h"

#include <map>

// System values set by the test; the status-bar font can be made unreadable.
class FakeSystemValues : public ISystemValues
{
public:
    FakeSystemValues()
    {
        font.height = -12;
        font.weight = 400;
        font.faceName = QStringLiteral("DejaVu Sans");
        colours[COLOR_INFOBK] = 0xFFFFFFE1;
        colours[COLOR_INFOTEXT] = 0xFF000000;
        colours[COLOR_WINDOW] = 0xFFFFFFFF;
        colours[COLOR_WINDOWTEXT] = 0xFF000000;
    }

    int delay = 1;
    int speed = 31;
    int blink = 530;
    // Independent of the screen size: a test that changes one must set the other itself if they
    // are to agree.
    QRect work = QRect(0, 0, 1280, 1024);
    QSize screen = QSize(1280, 1024);
    DrawLogFont font;
    bool fontReadable = true;
    std::map<int, Draw::Argb> colours;
    int fontReads = 0;

    int keyboardDelay() override { return delay; }
    int keyboardSpeed() override { return speed; }
    int caretBlinkTime() override { return blink; }
    QRect workArea() override { return work; }
    QSize screenSize() override { return screen; }
    bool statusFont(DrawLogFont *out) override
    {
        // Counted before the check, so failed reads count too; a failure leaves the caller's font
        // untouched.
        ++fontReads;
        if (!fontReadable || !out)
            return false;
        *out = font;
        return true;
    }
    Draw::Argb sysColor(int index) override
    {
        // Looked up with find so that asking for an unset index adds no entry; it answers opaque
        // black.
        const auto it = colours.find(index);
        return it == colours.end() ? 0xFF000000 : it->second;
    }
};
