/*
 * Drives the X server over a connection of its own, apart from Qt's, faking input through XTest
 * and asking the server about windows, focus and grabs. When the constructor cannot use the server
 * it leaves the connection null, and the public calls then send nothing. Watching the pointer
 * takes several calls: moveOver() only notes the place, and repeated pointerArrived() calls wait
 * for a free pointer, start the move once, and then read the server's reports.
 */
#include "KxX11Input.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>

namespace kxtest {

namespace {
Display *dpy(void *d)
{
    return static_cast<Display *>(d);
}
} // namespace

X11Input::X11Input()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return;
    }
    m_display = display;
    // XInput 2.0, for watching the pointer reach a program that takes its events that way.
    int xiEvent = 0;
    int xiError = 0;
    int xiMajor = 2;
    int xiMinor = 0;
    // The client has to announce its XInput 2 version before it selects such events. An opcode of
    // 0 marks the extension as unusable, and startMove() and unwatch() then use core events alone.
    if (XQueryExtension(display, "XInputExtension", &m_xiOpcode, &xiEvent, &xiError)
        && XIQueryVersion(display, &xiMajor, &xiMinor) != Success)
        m_xiOpcode = 0;
}

X11Input::~X11Input()
{
    if (m_display)
        XCloseDisplay(dpy(m_display));
}

void X11Input::moveTo(QPoint global)
{
    if (!m_display)
        return;
    XTestFakeMotionEvent(dpy(m_display), -1, global.x(), global.y(), CurrentTime);
    // Flushes the request and waits until the server has processed it. False keeps the events
    // already queued, which pointerArrived() still has to read.
    XSync(dpy(m_display), False);
}

void X11Input::press(int button)
{
    if (!m_display)
        return;
    XTestFakeButtonEvent(dpy(m_display), static_cast<unsigned>(button), True, CurrentTime);
    XSync(dpy(m_display), False);
}

void X11Input::release(int button)
{
    if (!m_display)
        return;
    XTestFakeButtonEvent(dpy(m_display), static_cast<unsigned>(button), False, CurrentTime);
    XSync(dpy(m_display), False);
}

QRect X11Input::windowGeometry(unsigned long window) const
{
    if (!m_display || !window)
        return QRect();
    Display *d = dpy(m_display);
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (!XGetGeometry(d, window, &root, &x, &y, &width, &height, &border, &depth))
        return QRect();
    Window child = 0;
    // XGetGeometry gives a position relative to the parent, which may be a window manager's frame,
    // so x and y are replaced by the window's own origin translated to the root.
    if (!XTranslateCoordinates(d, window, root, 0, 0, &x, &y, &child))
        return QRect();
    return QRect(x, y, static_cast<int>(width), static_cast<int>(height));
}

QList<unsigned long> X11Input::stackingOrder() const
{
    QList<unsigned long> order;
    if (!m_display)
        return order;
    Display *d = dpy(m_display);
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    // The server lists the children from bottom to top, which is the order handed on. The array
    // belongs to Xlib and is freed here.
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            order.append(children[i]);
        XFree(children);
    }
    return order;
}

unsigned long X11Input::inputFocus() const
{
    if (!m_display)
        return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy(m_display), &focus, &revert);
    // This can also be PointerRoot, the value 1, which names no particular window.
    return focus;
}

void X11Input::drag(QPoint from, QPoint to, int step)
{
    moveTo(from);
    press();
    const QPoint delta = to - from;
    // The longer axis sets the number of moves: from (0,0) to (40,20) with step 8 gives 40 / 8 = 5
    // moves of (8,4) each. There is at least one move, even when both ends are the same, and the
    // last one lands exactly on `to`. The step must not be 0.
    const int steps = std::max(1, std::max(std::abs(delta.x()), std::abs(delta.y())) / step);
    for (int i = 1; i <= steps; ++i)
        moveTo(from + delta * i / steps);
    release();
}

QString X11Input::windowTitle(unsigned long window) const
{
    if (!m_display || !window)
        return QString();
    Display *d = dpy(m_display);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    QString title;
    // The length of 1024 counts 32-bit units, so at most 4096 bytes of the title are read. The
    // type and format are checked afterwards because a property of another type is reported
    // without its text.
    if (XGetWindowProperty(
            d, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data)
            == Success
        && data) {
        if (type == utf8 && format == 8)
            title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
        XFree(data);
    }
    // Older programs set only WM_NAME, which is read as text in the local encoding.
    if (title.isEmpty()) {
        char *name = nullptr;
        if (XFetchName(d, window, &name) && name) {
            title = QString::fromLocal8Bit(name);
            XFree(name);
        }
    }
    return title;
}

bool X11Input::isViewable(unsigned long window) const
{
    if (!m_display || !window)
        return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(dpy(m_display), window, &attributes)
        && attributes.map_state == IsViewable;
}

unsigned long X11Input::findWindow(const QString &title) const
{
    if (!m_display)
        return 0;
    // Only direct children of the root are looked at, from the bottom up, so of several viewable
    // windows with the same title the lowest is returned.
    for (unsigned long window : stackingOrder()) {
        if (!isViewable(window))
            continue;
        if (windowTitle(window) == title)
            return window;
    }
    return 0;
}

void X11Input::focus(unsigned long window)
{
    if (!m_display || !window)
        return;
    // The window must be viewable by now, or the server answers with a BadMatch error. If it is
    // unmapped later, the focus falls back to its closest viewable ancestor.
    XSetInputFocus(dpy(m_display), window, RevertToParent, CurrentTime);
    XSync(dpy(m_display), False);
}

void X11Input::tapKey(unsigned long keysym, const QList<unsigned long> &modifiers)
{
    if (!m_display)
        return;
    Display *d = dpy(m_display);
    const auto send = [d](unsigned long sym, bool down) {
        // This finds the key but not the shift state it needs, so a capital letter takes the Shift
        // key symbol among the modifiers. A symbol that no key carries is skipped.
        const KeyCode code = XKeysymToKeycode(d, sym);
        if (code)
            XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    };
    for (unsigned long modifier : modifiers)
        send(modifier, true);
    send(keysym, true);
    send(keysym, false);
    // Released in reverse, as fingers would: Control, Shift, key down, then key, Shift, Control
    // up.
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        send(*it, false);
    XSync(d, False);
}

// Sends no motion itself. It drops the previous watch and resets the state, so that the next
// pointerArrived() call starts afresh.
void X11Input::moveOver(QPoint global)
{
    unwatch();
    m_watchedAt = global;
    m_moved = false;
    m_arrived = false;
}

void X11Input::unwatch()
{
    if (!m_display || !m_watched)
        return;
    Display *d = dpy(m_display);
    XSelectInput(d, m_watched, NoEventMask);
    if (m_xiOpcode) {
        // An all-zero mask withdraws the XInput 2 selection that startMove() made on this window;
        // the core selection is separate and is cleared above.
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XIEventMask none { XIAllMasterDevices, int(sizeof bits), bits };
        XISelectEvents(d, m_watched, &none, 1);
    }
    m_watched = 0;
}

// Probes by grabbing: the server refuses while another client holds the pointer. Qt's connection
// in this same program counts as another client. The grab is given back at once, so that the
// coming move reaches the window below. The caller must have checked the connection.
bool X11Input::pointerFree()
{
    Display *d = dpy(m_display);
    if (XGrabPointer(d, DefaultRootWindow(d), False, 0, GrabModeAsync, GrabModeAsync, None, None,
            CurrentTime)
        != GrabSuccess)
        return false;
    XUngrabPointer(d, CurrentTime);
    XSync(d, False);
    return true;
}

unsigned long X11Input::windowAt(QPoint global) const
{
    if (!m_display)
        return 0;
    Display *d = dpy(m_display);
    const Window root = DefaultRootWindow(d);
    int x = 0;
    int y = 0;
    Window deepest = 0;
    // Each round asks which child of `at` contains the point and goes down into it, until there is
    // none. With a frame in the root and a client window in the frame, the result is the client;
    // over the bare root it is 0.
    for (Window at = root, below = 0;
         XTranslateCoordinates(d, root, at, global.x(), global.y(), &x, &y, &below) && below;
         at = below)
        deepest = below;
    return deepest;
}

// The same kind of probe as pointerFree(), with the answer turned round: every result but
// GrabSuccess counts as held.
bool X11Input::keyboardHeld()
{
    if (!m_display)
        return false;
    Display *d = dpy(m_display);
    if (XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime)
        != GrabSuccess)
        return true;
    XUngrabKeyboard(d, CurrentTime);
    XSync(d, False);
    return false;
}

void X11Input::startMove()
{
    Display *d = dpy(m_display);
    const Window root = DefaultRootWindow(d);
    // The deepest window at that place, where the server reports the pointer first (a window
    // further up would hear nothing if its program listened below it).
    const Window deepest = windowAt(m_watchedAt);
    int x = 0;
    int y = 0;
    m_watched = deepest;
    // Set even when no window is found, so the move is not tried again; pointerArrived() then
    // stays false until the next moveOver().
    m_moved = true;
    if (!deepest)
        return;
    // A program that takes the pointer as XInput 2 events (Qt does) makes the server report
    // it to that window as such only, so both kinds are asked for.
    XSelectInput(d, deepest, PointerMotionMask | EnterWindowMask);
    if (m_xiOpcode) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XIEventMask mask { XIAllMasterDevices, int(sizeof bits), bits };
        XISetMask(bits, XI_Motion);
        XISetMask(bits, XI_Enter);
        XISelectEvents(d, deepest, &mask, 1);
    }
    // The selections must be in force before the pointer moves, or its report could be missed.
    XSync(d, False);
    // The pointer already there makes no event: it was reported when it came.
    Window rootHit = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    unsigned buttons = 0;
    if (XQueryPointer(d, root, &rootHit, &child, &rootX, &rootY, &x, &y, &buttons)
        && QPoint(rootX, rootY) == m_watchedAt) {
        m_arrived = true;
        return;
    }
    moveTo(m_watchedAt);
}

bool X11Input::pointerArrived()
{
    if (!m_display)
        return false;
    if (!m_moved) {
        // While a program holds the pointer (a press it captured, a modal loop run from it),
        // the server reports the move to that program alone.
        if (!pointerFree())
            return false;
        startMove();
    }
    if (!m_watched)
        return false;
    Display *d = dpy(m_display);
    // XPending never blocks, so a call reads what has come in and returns, and the test can go on
    // spinning its event loop between calls.
    while (!m_arrived && XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        // Stays at (-1,-1) for events of other windows or kinds, which therefore cannot match. A
        // report from another place on the way does not count either.
        QPoint at(-1, -1);
        if (event.type == MotionNotify && event.xmotion.window == m_watched) {
            at = QPoint(event.xmotion.x_root, event.xmotion.y_root);
        } else if (event.type == EnterNotify && event.xcrossing.window == m_watched) {
            at = QPoint(event.xcrossing.x_root, event.xcrossing.y_root);
        } else if (event.type == GenericEvent && event.xcookie.extension == m_xiOpcode
            && XGetEventData(d, &event.xcookie)) {
            if (event.xcookie.evtype == XI_Motion) {
                const auto *motion = static_cast<const XIDeviceEvent *>(event.xcookie.data);
                if (motion->event == m_watched)
                    at = QPoint(int(motion->root_x), int(motion->root_y));
            } else if (event.xcookie.evtype == XI_Enter) {
                const auto *enter = static_cast<const XIEnterEvent *>(event.xcookie.data);
                if (enter->event == m_watched)
                    at = QPoint(int(enter->root_x), int(enter->root_y));
            }
            // Pairs with XGetEventData; the motion and enter pointers above are valid only until
            // here.
            XFreeEventData(d, &event.xcookie);
        }
        m_arrived = at == m_watchedAt;
    }
    return m_arrived;
}

} // namespace kxtest
