/*
 * Asks an X11 window to close over a display connection opened and closed within the one call, and
 * hands out key symbols as plain functions, so callers need no Xlib header.
 */
#include "X11CloseRequest.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

bool requestClose(unsigned long window)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the server delivers the event to the client that created the window. The
    // true returned below means it was sent, not that the window closed.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

namespace keys {
unsigned long a() { return XK_a; }
unsigned long one() { return XK_1; }
unsigned long shift() { return XK_Shift_L; }
unsigned long enter() { return XK_Return; }
unsigned long escape() { return XK_Escape; }
unsigned long tab() { return XK_Tab; }
unsigned long backspace() { return XK_BackSpace; }
unsigned long left() { return XK_Left; }
unsigned long del() { return XK_Delete; }
unsigned long f5() { return XK_F5; }
unsigned long minus() { return XK_minus; }
} // namespace keys
