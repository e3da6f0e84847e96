/*
 * Reads the pixels of an X display's root window and plays pointer and key input into it, over a
 * connection of its own. open() learns the size and pixel layout, tries shared memory and takes a
 * first picture; after that grab() refreshes the image that pixels() and bytesPerLine() describe.
 * watchChanges() arms the damage reports and takeChangeHint() collects them, so a caller can grab
 * only after a change. Errors of the connection end up in onXError from open() until close().
 */
#include "CX11Desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <mutex>

namespace {

// Errors of our own connection are reported and survived; the others go to the handler that
// was there before (Xlib's own would end the process).
std::mutex g_errorLock;
XErrorHandler g_previousHandler = nullptr;
Display *g_ownDisplays[4] = {};
bool g_lastRequestFailed = false;

int onXError(Display *display, XErrorEvent *event)
{
    for (Display *own : g_ownDisplays) {
        if (own && own == display) {
            g_lastRequestFailed = true;
            return 0;
        }
    }
    return g_previousHandler ? g_previousHandler(display, event) : 0;
}

// The handler is process-wide, so it is installed once, with the first display, and stays.
// Switching a display off only frees its slot; its errors then go to the previous handler.
void watchErrors(Display *display, bool on)
{
    std::lock_guard<std::mutex> lock(g_errorLock);
    for (Display *&slot : g_ownDisplays) {
        if (on && !slot) {
            slot = display;
            break;
        }
        if (!on && slot == display)
            slot = nullptr;
    }
    if (on && !g_previousHandler)
        g_previousHandler = XSetErrorHandler(onXError);
}

// Counts the zero bits below the channel and accepts only exactly eight set bits in a row:
// 0xff0000 gives 16, while 0xf800 shifts down to 0x1f and gives -1. A zero mask gives -1 too.
int shiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return mask == 0xff ? shift : -1;
}

} // namespace

CX11Desktop::~CX11Desktop()
{
    close();
}

bool CX11Desktop::open(std::string *error)
{
    close();
    m_pDisplay = XOpenDisplay(nullptr);
    if (!m_pDisplay) {
        *error = "cannot open the display";
        return false;
    }
    watchErrors(m_pDisplay, true);
    int event, errorBase, major, minor;
    if (!XTestQueryExtension(m_pDisplay, &event, &errorBase, &major, &minor)) {
        *error = "the display has no XTEST";
        close();
        return false;
    }
    const int screen = DefaultScreen(m_pDisplay);
    m_nRoot = RootWindow(m_pDisplay, screen);
    m_nWidth = DisplayWidth(m_pDisplay, screen);
    m_nHeight = DisplayHeight(m_pDisplay, screen);
    Visual *visual = DefaultVisual(m_pDisplay, screen);
    m_nRedShift = shiftOf(visual->red_mask);
    m_nGreenShift = shiftOf(visual->green_mask);
    m_nBlueShift = shiftOf(visual->blue_mask);
    if (m_nRedShift < 0 || m_nGreenShift < 0 || m_nBlueShift < 0) {
        *error = "the display's pixels are not 8 bits per channel";
        close();
        return false;
    }
    if (!attachShm()) {
        m_pImage = nullptr;
        m_bShm = false;
    }
    // The grab comes first because without shared memory there is no image, and so no pixel width
    // to check, until it has run.
    if (!grab() || m_pImage->bits_per_pixel != 32) {
        *error = "the display's pixels are not 32 bits wide";
        close();
        return false;
    }
    return true;
}

bool CX11Desktop::attachShm()
{
    if (!XShmQueryExtension(m_pDisplay))
        return false;
    const int screen = DefaultScreen(m_pDisplay);
    auto *info = new XShmSegmentInfo {};
    m_pShmInfo = info;
    m_pImage = XShmCreateImage(m_pDisplay, DefaultVisual(m_pDisplay, screen),
        unsigned(DefaultDepth(m_pDisplay, screen)), ZPixmap, nullptr, info, unsigned(m_nWidth),
        unsigned(m_nHeight));
    if (!m_pImage) {
        detachShm();
        return false;
    }
    info->shmid = shmget(
        IPC_PRIVATE, size_t(m_pImage->bytes_per_line) * size_t(m_nHeight), IPC_CREAT | 0600);
    if (info->shmid < 0) {
        detachShm();
        return false;
    }
    info->shmaddr = m_pImage->data = static_cast<char *>(shmat(info->shmid, nullptr, 0));
    // Marked for removal at once: it goes when both sides have detached, also after a crash.
    shmctl(info->shmid, IPC_RMID, nullptr);
    // shmat reports failure as -1, not null; both pointers are nulled so that detachShm does not
    // try to unmap them.
    if (info->shmaddr == reinterpret_cast<char *>(-1)) {
        info->shmaddr = m_pImage->data = nullptr;
        detachShm();
        return false;
    }
    info->readOnly = False;
    g_lastRequestFailed = false;
    const bool attached = XShmAttach(m_pDisplay, info);
    // A refusal by the X server comes back later as an error, so the sync waits until onXError has
    // had its chance to set the flag.
    XSync(m_pDisplay, False);
    if (!attached || g_lastRequestFailed) {
        // A display on another machine cannot reach our memory.
        detachShm();
        return false;
    }
    m_bShm = true;
    return true;
}

// Also cleans up when attachShm fails half way: m_bShm is set only at its end, so the X server is
// told to detach only if it did attach, and shmdt runs only on a mapped address.
void CX11Desktop::detachShm()
{
    auto *info = static_cast<XShmSegmentInfo *>(m_pShmInfo);
    if (m_bShm && m_pDisplay && info)
        XShmDetach(m_pDisplay, info);
    if (m_pImage) {
        m_pImage->data = nullptr;
        XDestroyImage(m_pImage);
        m_pImage = nullptr;
    }
    if (info && info->shmaddr)
        shmdt(info->shmaddr);
    delete info;
    m_pShmInfo = nullptr;
    m_bShm = false;
}

void CX11Desktop::close()
{
    if (!m_pDisplay)
        return;
    if (m_nDamage)
        XDamageDestroy(m_pDisplay, m_nDamage);
    m_nDamage = 0;
    if (m_bShm || m_pShmInfo) {
        detachShm();
    } else if (m_pImage) {
        XDestroyImage(m_pImage);
        m_pImage = nullptr;
    }
    // Buttons held by a viewer when the server stops are released.
    for (int button = 1; button <= 5; ++button) {
        if (m_nButtons & (1 << (button - 1)))
            XTestFakeButtonEvent(m_pDisplay, unsigned(button), False, CurrentTime);
    }
    m_nButtons = 0;
    // Runs while the display is still registered, so that errors from the requests above end in
    // onXError and are not passed to the previous handler.
    XSync(m_pDisplay, False);
    watchErrors(m_pDisplay, false);
    XCloseDisplay(m_pDisplay);
    m_pDisplay = nullptr;
}

int CX11Desktop::connectionFd() const
{
    return m_pDisplay ? ConnectionNumber(m_pDisplay) : -1;
}

bool CX11Desktop::grab()
{
    if (!m_pDisplay)
        return false;
    if (m_bShm) {
        g_lastRequestFailed = false;
        const bool ok = XShmGetImage(m_pDisplay, m_nRoot, m_pImage, 0, 0, AllPlanes);
        return ok && !g_lastRequestFailed;
    }
    XImage *image = XGetImage(
        m_pDisplay, m_nRoot, 0, 0, unsigned(m_nWidth), unsigned(m_nHeight), AllPlanes, ZPixmap);
    if (!image)
        return false;
    // The old image goes only once the new one is there, so a failed read leaves the last picture.
    // On success, a pointer taken from pixels() earlier is no longer valid.
    if (m_pImage)
        XDestroyImage(m_pImage);
    m_pImage = image;
    return true;
}

const uint8_t *CX11Desktop::pixels() const
{
    return m_pImage ? reinterpret_cast<const uint8_t *>(m_pImage->data) : nullptr;
}

int CX11Desktop::bytesPerLine() const
{
    return m_pImage ? m_pImage->bytes_per_line : 0;
}

bool CX11Desktop::watchChanges()
{
    int errorBase = 0;
    if (!m_pDisplay || !XDamageQueryExtension(m_pDisplay, &m_nDamageEventBase, &errorBase))
        return false;
    if (!m_nDamage)
        m_nDamage = XDamageCreate(m_pDisplay, m_nRoot, XDamageReportNonEmpty);
    XFlush(m_pDisplay);
    return m_nDamage != 0;
}

bool CX11Desktop::takeChangeHint()
{
    if (!m_pDisplay)
        return false;
    bool changed = false;
    while (XPending(m_pDisplay) > 0) {
        XEvent event;
        XNextEvent(m_pDisplay, &event);
        if (m_nDamage && event.type == m_nDamageEventBase + XDamageNotify)
            changed = true;
    }
    if (changed) {
        // Later drawing reports again; what came before is read by the grab that follows.
        XDamageSubtract(m_pDisplay, m_nDamage, None, None);
        XFlush(m_pDisplay);
    }
    return changed;
}

void CX11Desktop::pointer(int x, int y, int buttonMask)
{
    if (!m_pDisplay)
        return;
    XTestFakeMotionEvent(m_pDisplay, -1, x, y, CurrentTime);
    for (int button = 1; button <= 5; ++button) {
        const int bit = 1 << (button - 1);
        // Only buttons that differ from the last mask are sent, after the motion so that they act
        // at the new place: from mask 1 to 5, bit 0 is unchanged and bit 2 presses button 3.
        if ((buttonMask & bit) != (m_nButtons & bit))
            XTestFakeButtonEvent(
                m_pDisplay, unsigned(button), (buttonMask & bit) ? True : False, CurrentTime);
    }
    m_nButtons = buttonMask & 0x1f;
    // Taken by the server before the event counts as applied.
    XSync(m_pDisplay, False);
}

bool CX11Desktop::key(bool down, uint32_t keysym)
{
    if (!m_pDisplay)
        return false;
    // No modifier is sent along: 'a' and 'A' usually share one key, and the Shift state at that
    // moment decides which appears.
    const KeyCode code = XKeysymToKeycode(m_pDisplay, KeySym(keysym));
    if (code == 0)
        return false;
    XTestFakeKeyEvent(m_pDisplay, code, down ? True : False, CurrentTime);
    XSync(m_pDisplay, False);
    return true;
}
