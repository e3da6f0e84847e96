/*
 * Grabs key combinations on the X11 root window and turns their presses into hotKeyPressed
 * signals. Registering translates a virtual key and modifier flags into a keycode and an X
 * modifier mask, grabs them and records the pair in m_keys under the caller's id. The native event
 * filter compares incoming key presses with these records. Both sides leave out Caps Lock and Num
 * Lock, so a hot key works whatever the state of those locks. The application object must exist
 * before the constructor runs, because the filter is installed only there.
 */
#include "platform/CGlobalHotKeys.h"

#include <QCoreApplication>
#include <QX11Info>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

// Num Lock is the second modifier on the usual layouts.
constexpr unsigned int kNumLock = Mod2Mask;
// An X grab matches the modifier state exactly, so a combination is grabbed four times, once for
// each state of the two locks.
constexpr unsigned int kIgnored[] = { 0, LockMask, kNumLock, LockMask | kNumLock };

// An X error handler gets no user pointer, so recordError leaves its result here for
// registerHotKey.
int s_grabError = 0;
int recordError(Display *, XErrorEvent *event)
{
    s_grabError = event->error_code;
    return 0;
}

unsigned int xModifiers(int modifiers)
{
    unsigned int x = 0;
    if (modifiers & CGlobalHotKeys::ModAlt)
        x |= Mod1Mask;
    if (modifiers & CGlobalHotKeys::ModControl)
        x |= ControlMask;
    if (modifiers & CGlobalHotKeys::ModShift)
        x |= ShiftMask;
    if (modifiers & CGlobalHotKeys::ModWin)
        x |= Mod4Mask;
    return x;
}

} // namespace

CGlobalHotKeys::CGlobalHotKeys(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

CGlobalHotKeys::~CGlobalHotKeys()
{
    // The ids are copied first because unregisterHotKey erases from m_keys during the loop.
    const QList<int> ids = m_keys.keys();
    for (int id : ids)
        unregisterHotKey(id);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

unsigned long CGlobalHotKeys::keysymOfVirtualKey(int key)
{
    // Digits, letters and F1 to F24 run in the same order in both numberings, so an offset is
    // enough: 0x42 gives XK_a + 1, which is XK_b.
    if (key >= 0x30 && key <= 0x39)
        return XK_0 + (key - 0x30);
    if (key >= 0x41 && key <= 0x5A)
        return XK_a + (key - 0x41);
    if (key >= 0x70 && key <= 0x87)
        return XK_F1 + (key - 0x70);
    switch (key) {
    case 0x08:
        return XK_BackSpace;
    case 0x09:
        return XK_Tab;
    case 0x0D:
        return XK_Return;
    case 0x1B:
        return XK_Escape;
    case 0x20:
        return XK_space;
    case 0x21:
        return XK_Prior;
    case 0x22:
        return XK_Next;
    case 0x23:
        return XK_End;
    case 0x24:
        return XK_Home;
    case 0x25:
        return XK_Left;
    case 0x26:
        return XK_Up;
    case 0x27:
        return XK_Right;
    case 0x28:
        return XK_Down;
    case 0x2D:
        return XK_Insert;
    case 0x2E:
        return XK_Delete;
    default:
        // 0 is NoSymbol in X, so registerHotKey can take it as "no such key".
        return 0;
    }
}

bool CGlobalHotKeys::registerHotKey(int id, int modifiers, int virtualKey)
{
    // Registering a known id replaces it: the old grab is released first and stays released even
    // if a check below fails.
    if (m_keys.contains(id))
        unregisterHotKey(id);
    if (!QX11Info::isPlatformX11())
        return false;
    Display *display = QX11Info::display();
    const unsigned long keysym = keysymOfVirtualKey(virtualKey);
    if (!display || keysym == 0)
        return false;
    const unsigned int keycode = XKeysymToKeycode(display, keysym);
    if (keycode == 0)
        return false;
    const unsigned int mods = xModifiers(modifiers);
    // As the desktop's registration: a combination is one hot key, the first one's.
    for (const Grab &held : qAsConst(m_keys))
        if (held.keycode == keycode && held.modifiers == mods)
            return false;
    const Window root = DefaultRootWindow(display);
    // Delivers errors of earlier requests to the previous handler, so they are not taken for a
    // failed grab.
    XSync(display, False);
    s_grabError = 0;
    XErrorHandler previous = XSetErrorHandler(recordError);
    for (unsigned int extra : kIgnored)
        XGrabKey(display, int(keycode), mods | extra, root, True, GrabModeAsync, GrabModeAsync);
    // XGrabKey only queues a request; this round trip brings its errors in while recordError is
    // still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (s_grabError != 0) {
        // Another program holds it: leave nothing half grabbed.
        for (unsigned int extra : kIgnored)
            XUngrabKey(display, int(keycode), mods | extra, root);
        XFlush(display);
        return false;
    }
    m_keys.insert(id, Grab { keycode, mods });
    return true;
}

bool CGlobalHotKeys::unregisterHotKey(int id)
{
    const auto found = m_keys.find(id);
    if (found == m_keys.end())
        return false;
    // Copied before the erase, which invalidates the iterator.
    const Grab grab = found.value();
    m_keys.erase(found);
    Display *display = QX11Info::isPlatformX11() ? QX11Info::display() : nullptr;
    if (!display)
        return true;
    const Window root = DefaultRootWindow(display);
    for (unsigned int extra : kIgnored)
        XUngrabKey(display, int(grab.keycode), grab.modifiers | extra, root);
    XFlush(display);
    return true;
}

bool CGlobalHotKeys::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (eventType != "xcb_generic_event_t" || m_keys.isEmpty())
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
    // Ctrl+Shift with Num Lock on arrives as 0x15; without Mod2Mask (0x10) it is 0x05, the
    // recorded ControlMask | ShiftMask. The later & 0xFF drops the pointer button bits.
    const unsigned int state = press->state & ~(LockMask | kNumLock);
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
        if (it->keycode == press->detail && it->modifiers == (state & 0xFF)) {
            emit hotKeyPressed(it.key());
            return true;
        }
    }
    return false;
}
