/*
 * Reads the idle time over an X connection of its own, opened by open() and closed by the
 * destructor; without KX_HAVE_XSS, open() yields null.
 */
#include "platform/XScreenSaverIdle_linux.h"

#ifdef KX_HAVE_XSS
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

XScreenSaverIdle *XScreenSaverIdle::open()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    XScreenSaverInfo *info = nullptr;
    // The info block is allocated only once the extension is known to exist, so on either failure
    // the display is all there is to release.
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)
        || !(info = XScreenSaverAllocInfo())) {
        XCloseDisplay(display);
        return nullptr;
    }
    auto *idle = new XScreenSaverIdle;
    idle->m_display = display;
    idle->m_info = info;
    return idle;
}

XScreenSaverIdle::~XScreenSaverIdle()
{
    if (m_info)
        XFree(m_info);
    if (m_display)
        XCloseDisplay(static_cast<Display *>(m_display));
}

qint64 XScreenSaverIdle::idleMs() const
{
    Display *display = static_cast<Display *>(m_display);
    auto *info = static_cast<XScreenSaverInfo *>(m_info);
    // The query overwrites the block shared by all calls on this object, even though the method is
    // const. A failed query reads as "not idle".
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
        return 0;
    return qint64(info->idle);
}

#else

XScreenSaverIdle *XScreenSaverIdle::open()
{
    return nullptr;
}

XScreenSaverIdle::~XScreenSaverIdle() = default;

qint64 XScreenSaverIdle::idleMs() const
{
    return 0;
}

#endif
