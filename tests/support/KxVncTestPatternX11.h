#pragma once

// Include it after the Qt headers: Xlib's macros (None, Bool, Type...) clash with them.

#include "KxVncTestPattern.h"

#include <QSize>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kxtest {

// Shows the test pattern as the background of the display's root window, over its whole
// screen; the background stays while the connection is open. Returns the size shown.
inline QSize showVncTestPattern(Display *display)
{
    const int screen = DefaultScreen(display);
    const QSize size(DisplayWidth(display, screen), DisplayHeight(display, screen));
    QImage pattern = vncTestPattern(size);
    const Window root = RootWindow(display, screen);
    const Pixmap pixmap = XCreatePixmap(display, root, unsigned(size.width()),
        unsigned(size.height()), unsigned(DefaultDepth(display, screen)));
    XImage *image = XCreateImage(display, DefaultVisual(display, screen),
        unsigned(DefaultDepth(display, screen)), ZPixmap, 0,
        reinterpret_cast<char *>(pattern.bits()), unsigned(size.width()), unsigned(size.height()),
        32, int(pattern.bytesPerLine()));
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(
        display, pixmap, gc, image, 0, 0, 0, 0, unsigned(size.width()), unsigned(size.height()));
    image->data = nullptr; // the picture's own memory
    XDestroyImage(image);
    XFreeGC(display, gc);
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XFreePixmap(display, pixmap);
    XSync(display, False);
    return size;
}

} // namespace kxtest
