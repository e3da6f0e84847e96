#pragma once

#include <QtGlobal>

// The X server's idle counter (screen-saver extension). Kept apart from Qt code because the X
// headers define macros such as KeyPress.
class XScreenSaverIdle
{
public:
    // Null when there is no display or no extension (or the build has no libXss).
    static XScreenSaverIdle *open();
    ~XScreenSaverIdle();
    qint64 idleMs() const;

private:
    XScreenSaverIdle() = default;
    void *m_display = nullptr;
    void *m_info = nullptr;
};
