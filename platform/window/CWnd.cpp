/*
 * Gives a Qt widget the life of a message-driven window. CreateEx makes the host widget and
 * registers the window under a handle; from then on input, timers and posted messages go through
 * PumpMessage, sent ones straight to WindowProc, and what neither handles ends in DefWindowProc.
 * Drawing goes to an off-screen surface, or to pushed pixels for a layered window, and presented()
 * yields the picture. Handlers may destroy the window at nearly any send, so code after a send
 * checks m_host or m_hWnd, or looks the handle up again. The handle table is shared with other
 * threads under g_lock.
 */
#include "platform/window/CWnd.h"

#include "platform/KxPlatform.h"
#include "platform/draw/CDrawImage.h"
#include "platform/window/CHostWidget.h"
#include "platform/window/KxWindowLayer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QThread>
#include <QWindow>

#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// The live windows by handle. Posting from other threads looks a window up here, under the lock,
// so that a message for a window that is gone is dropped.
std::mutex g_lock;
std::unordered_map<quintptr, CWnd *> g_windows;
// Handles count up in fours (0x10000, 0x10004, ...) and are not handed out again on destruction,
// so a stale handle finds no window instead of a newer one.
quintptr g_nextHandle = 0x10000;

// UI thread only.
HWND g_capture = nullptr;
// Kept as a handle, not a pointer: once the window is gone, FromHandle turns it into null.
HWND g_mouseWindow = nullptr;
QPoint g_lastPointer;

quintptr key(HWND hwnd)
{
    return reinterpret_cast<quintptr>(hwnd);
}

// Without an application object there is no UI thread to compare with, so the calling thread
// counts as it and sends become direct calls.
bool onUiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

CWnd *CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    const auto it = g_windows.find(key(hwnd));
    return it == g_windows.end() ? nullptr : it->second;
}

// Fails when this object already has a window. The order matters: the handle, host and surface
// exist before WM_CREATE, so its handler can already draw, set timers and post messages.
bool CWnd::CreateEx(DWORD exStyle, const QString &title, DWORD style, const QRect &rect,
    CWnd *owner, UINT id, UINT classStyle)
{
    if (m_hWnd)
        return false;
    m_style = style;
    m_exStyle = exStyle;
    m_classStyle = classStyle;
    m_id = id;
    m_title = title;
    m_ownerHwnd = owner ? owner->m_hWnd : nullptr;

    Qt::WindowFlags flags = exStyle & WS_EX_TOOLWINDOW ? Qt::Tool : Qt::Window;
    if (!(style & WS_CAPTION))
        flags |= Qt::FramelessWindowHint;
    if (exStyle & WS_EX_NOACTIVATE)
        flags |= Qt::WindowDoesNotAcceptFocus;
    auto *host = new CHostWidget(this, flags);
    host->setFocusPolicy(exStyle & WS_EX_NOACTIVATE ? Qt::NoFocus : Qt::StrongFocus);
    host->setWindowTitle(title);
    host->setGeometry(rect);
    if (style & WS_DISABLED)
        host->setEnabled(false);
    {
        // Handle, host and table entry are set under one lock, so another thread that finds the
        // window also finds its host.
        std::lock_guard<std::mutex> guard(g_lock);
        m_hWnd = reinterpret_cast<HWND>(g_nextHandle);
        g_nextHandle += 4;
        m_host = host;
        g_windows[key(m_hWnd)] = this;
    }
    resizeSurface(rect.size());
    // The starting geometry counts as already told; the first WM_SIZE and WM_MOVE are sent
    // explicitly below, whatever notifyGeometry would find.
    m_toldGeometry = rect;

    if (SendMessage(WM_CREATE) == -1) {
        DestroyWindow();
        return false;
    }
    // The WM_CREATE handler may have destroyed the window itself without returning -1.
    if (!m_hWnd)
        return false;
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.width(), rect.height()));
    SendMessage(WM_MOVE, 0, MAKELPARAM(rect.x(), rect.y()));
    if (m_hWnd && (style & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    return m_hWnd != nullptr;
}

// Teardown runs in a fixed order. Capture goes first, while the window can still receive
// WM_CAPTURECHANGED; WM_DESTROY and WM_NCDESTROY are sent while the handle still resolves, with
// the timers stopped in between; only then is the host detached. PostNcDestroy comes last and no
// member is touched after it, so an override may delete the object.
bool CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return false;
    const HWND self = m_hWnd;
    if (g_capture == self)
        ReleaseCapture();
    // The windows it owns go first.
    std::vector<HWND> owned;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        for (const auto &entry : g_windows) {
            if (entry.second->m_ownerHwnd == self)
                owned.push_back(entry.second->m_hWnd);
        }
    }
    // The handles were copied first because each nested DestroyWindow changes the table and takes
    // the lock itself. Each is looked up again, since destroying one owned window may take another
    // with it.
    for (HWND hwnd : owned) {
        if (CWnd *window = FromHandle(hwnd))
            window->DestroyWindow();
    }
    if (m_host)
        m_host->hide();
    SendMessage(WM_DESTROY);
    KxWindowLayer::windowTimers()->killAll(this);
    SendMessage(WM_NCDESTROY);
    destroyHost();
    // A modal window that is destroyed ends its loop with the result it has so far: -1 from
    // PrepareModalLoop, or the value an earlier EndModalLoop stored.
    if (m_modalLoop || m_continueModal)
        EndModalLoop(m_modalResult);
    PostNcDestroy();
    return true;
}

// Once the entry and m_host are cleared under the lock, no thread can post to the widget any more.
// Only then is it released, outside the lock, because release() may delete it and run Qt code.
void CWnd::destroyHost()
{
    CHostWidget *host = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_windows.erase(key(m_hWnd));
        host = m_host;
        m_host = nullptr;
    }
    if (g_mouseWindow == m_hWnd)
        g_mouseWindow = nullptr;
    m_hWnd = nullptr;
    if (host)
        host->release();
}

// OnCreate's result is the answer to WM_CREATE, so -1 from it makes CreateEx fail. A WM_COMMAND
// that OnCommand does not take falls through to the default handling.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_COMMAND:
        if (OnCommand(wParam, lParam))
            return 0;
        break;
    default:
        break;
    }
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command carry extra detail and are masked off: 0xF012, a
        // move begun from the caption, becomes 0xF010, which is SC_MOVE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(WM_CLOSE);
            break;
        case SC_MINIMIZE:
            ShowWindow(SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(SW_RESTORE);
            break;
        case SC_MOVE:
            startMove();
            break;
        default:
            break;
        }
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION)
            startMove();
        return 0;
    // Even a window that paints nothing has to go through BeginPaint, which sends the background
    // erase and empties the update region.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(&paint);
        EndPaint(&paint);
        return 0;
    }
    // WM_SIZE and WM_MOVE after a geometry change come from here, size first. A window that
    // handles WM_WINDOWPOSCHANGED without passing it on gets neither.
    case WM_WINDOWPOSCHANGED: {
        const auto *pos = reinterpret_cast<const WINDOWPOS *>(lParam);
        if (!pos)
            return 0;
        if (!(pos->flags & SWP_NOSIZE))
            SendMessage(WM_SIZE, IsIconic() ? SIZE_MINIMIZED : SIZE_RESTORED,
                MAKELPARAM(pos->cx, pos->cy));
        if (!(pos->flags & SWP_NOMOVE))
            SendMessage(WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
        return 0;
    }
    case WM_MOUSEACTIVATE:
        return m_exStyle & WS_EX_NOACTIVATE ? MA_NOACTIVATE : MA_ACTIVATE;
    default:
        return 0;
    }
}

bool CWnd::PreTranslateMessage(MSG *)
{
    return false;
}

bool CWnd::OnCommand(WPARAM, LPARAM)
{
    return false;
}

int CWnd::OnCreate()
{
    return 0;
}

void CWnd::PostNcDestroy()
{
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageTo(m_hWnd, message, wParam, lParam);
}

bool CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageTo(m_hWnd, message, wParam, lParam);
}

// On the UI thread this is a plain call into WindowProc. From another thread it queues an event
// and blocks until that event is destroyed, so the caller must not hold anything the UI thread
// needs to get there. An unknown handle gives 0, the same as a handler that returned 0.
LRESULT CWnd::SendMessageTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (onUiThread()) {
        CWnd *window = FromHandle(hwnd);
        return window ? window->WindowProc(message, wParam, lParam) : 0;
    }
    // Shared between the sender and the event, because the event's destructor still touches the
    // semaphore while the sender may already be waking up and leaving.
    auto sent = std::make_shared<CSentMessage>();
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    {
        // The lock is held across postEvent: destroyHost clears m_host under the same lock before
        // it releases the widget, so the pointer stays valid here. It is dropped before the wait,
        // since the UI thread needs it to look up windows.
        std::lock_guard<std::mutex> guard(g_lock);
        const auto it = g_windows.find(key(hwnd));
        if (it == g_windows.end() || !it->second->m_host)
            return 0;
        QCoreApplication::postEvent(it->second->m_host, new CSentMessageEvent(sent));
    }
    // The event releases the sender when it has been handled, or dropped with its window.
    sent->done.acquire();
    return sent->result;
}

// May be called from any thread. True means only that the message was queued; it is still lost if
// the window goes before delivery.
bool CWnd::PostMessageTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    std::lock_guard<std::mutex> guard(g_lock);
    const auto it = g_windows.find(key(hwnd));
    if (it == g_windows.end() || !it->second->m_host)
        return false;
    QCoreApplication::postEvent(it->second->m_host, new CPostedMessageEvent(msg));
    return true;
}

// PreTranslateMessage gets a working copy and may alter it; the altered message is what WindowProc
// finally sees. The target stays the window the message was first meant for, even if the copy's
// hwnd is changed.
void CWnd::PumpMessage(const MSG &msg, const QString *chars)
{
    MSG m = msg;
    const HWND self = m.hwnd;
    // The window, then its owners, may take the message before it is handled.
    for (HWND hwnd = self; hwnd;) {
        CWnd *window = FromHandle(hwnd);
        if (!window)
            break;
        // Read before the call, because PreTranslateMessage may destroy this window.
        const HWND owner = window->m_ownerHwnd;
        if (window->PreTranslateMessage(&m))
            return;
        hwnd = owner;
    }
    CWnd *target = FromHandle(self);
    if (!target)
        return;
    // Posted before the key press is handled but delivered after it, as they wait in the queue.
    // QString holds UTF-16, so a character outside the basic plane gives two WM_CHAR messages:
    // U+1F600 arrives as 0xD83D, then 0xDE00.
    if (chars && (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN)) {
        // The characters follow the key press through the queue.
        for (const QChar c : *chars)
            target->PostMessage(WM_CHAR, c.unicode(), m.lParam);
    }
    target->WindowProc(m.message, m.wParam, m.lParam);
}

// Timer messages take the same path as input, so the window and its owners can intercept them in
// PreTranslateMessage.
void CWnd::PumpTimer(UINT_PTR id)
{
    if (!m_hWnd)
        return;
    MSG msg;
    msg.hwnd = m_hWnd;
    msg.message = WM_TIMER;
    msg.wParam = id;
    msg.pt = g_lastPointer;
    PumpMessage(msg);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse)
{
    if (!m_hWnd)
        return 0;
    KxWindowLayer::windowTimers()->setTimer(this, id, elapse);
    return id;
}

bool CWnd::KillTimer(UINT_PTR id)
{
    return KxWindowLayer::windowTimers()->killTimer(this, id);
}

// The frame is counted only for a visible window with a caption, because Qt has no reliable frame
// size before the window is shown. Without a host the result is an empty rectangle.
void CWnd::GetWindowRect(QRect *rect) const
{
    if (!rect)
        return;
    if (!m_host)
        *rect = QRect();
    else if ((m_style & WS_CAPTION) && m_host->isVisible())
        *rect = m_host->frameGeometry();
    else
        *rect = m_host->geometry();
}

void CWnd::GetClientRect(QRect *rect) const
{
    if (rect)
        *rect = m_host ? QRect(QPoint(), m_host->size()) : QRect();
}

// Negative sizes become 0. notifyGeometry is called directly because Qt holds back move and resize
// events for a hidden widget, and callers expect the messages to have been handled on return.
bool CWnd::MoveWindow(int x, int y, int width, int height, bool repaint)
{
    if (!m_host)
        return false;
    m_host->setGeometry(x, y, qMax(0, width), qMax(0, height));
    notifyGeometry();
    if (repaint && m_hWnd && !isLayered())
        InvalidateRect(nullptr, true);
    return true;
}

bool CWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!m_host)
        return false;
    QRect geometry = m_host->geometry();
    if (!(flags & SWP_NOMOVE))
        geometry.moveTo(x, y);
    if (!(flags & SWP_NOSIZE))
        geometry.setSize(QSize(qMax(0, cx), qMax(0, cy)));
    const bool changed = geometry != m_host->geometry();
    if (changed) {
        m_host->setGeometry(geometry);
        notifyGeometry();
        // The size and move handlers have just run and may have destroyed the window.
        if (!m_host)
            return false;
    }
    if (!(flags & SWP_NOZORDER)) {
        // The topmost bit is changed in the style first, and applyTopMost carries it to the
        // desktop. Any insertAfter other than these two and HWND_BOTTOM, another window's handle
        // included, raises the window if it is visible.
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            const DWORD before = m_exStyle;
            if (insertAfter == HWND_TOPMOST)
                m_exStyle |= WS_EX_TOPMOST;
            else
                m_exStyle &= ~DWORD(WS_EX_TOPMOST);
            applyTopMost(before != m_exStyle);
        } else if (insertAfter == HWND_BOTTOM) {
            m_host->lower();
        } else if (m_host->isVisible()) {
            m_host->raise();
        }
    }
    if (flags & SWP_SHOWWINDOW)
        showHost(!(flags & SWP_NOACTIVATE));
    else if (flags & SWP_HIDEWINDOW)
        m_host->hide();
    if (changed && !(flags & SWP_NOREDRAW) && m_hWnd && !isLayered())
        InvalidateRect(nullptr, true);
    return true;
}

// Centres on the given owner, else on the window's own owner, else on the work area; a hidden
// owner is passed over too. With an area 800 wide at left 100 and a window 300 wide, the left edge
// becomes 100 + (800 - 300) / 2 = 350.
void CWnd::CenterWindow(CWnd *alternateOwner)
{
    if (!m_host)
        return;
    CWnd *owner = alternateOwner ? alternateOwner : GetParent();
    QRect area;
    if (owner && owner->IsWindowVisible())
        owner->GetWindowRect(&area);
    else
        area = KxWindowLayer::systemValues()->workArea();
    QRect rect;
    GetWindowRect(&rect);
    SetWindowPos(nullptr, area.left() + (area.width() - rect.width()) / 2,
        area.top() + (area.height() - rect.height()) / 2, 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The client origin is the top left of geometry(), which leaves out the frame. With the host at
// (100, 80), client point (5, 5) is screen point (105, 85).
void CWnd::ClientToScreen(QPoint *point) const
{
    if (point && m_host)
        *point += m_host->geometry().topLeft();
}

void CWnd::ClientToScreen(QRect *rect) const
{
    if (rect && m_host)
        rect->translate(m_host->geometry().topLeft());
}

void CWnd::ScreenToClient(QPoint *point) const
{
    if (point && m_host)
        *point -= m_host->geometry().topLeft();
}

void CWnd::ScreenToClient(QRect *rect) const
{
    if (rect && m_host)
        rect->translate(-m_host->geometry().topLeft());
}

// Creates the native window once, ahead of showing it, so that translucency, the tie to the owner
// and the topmost state are in place when it appears. The translucent attribute has to come before
// winId(), which makes the native window. The owner is tied only if it has a native window by now.
void CWnd::prepareNative()
{
    if (!m_host || m_host->testAttribute(Qt::WA_WState_Created))
        return;
    // The picture's alpha reaches the desktop only through a window made translucent.
    m_host->setAttribute(Qt::WA_TranslucentBackground, isLayered());
    m_host->winId();
    if (CWnd *owner = GetParent()) {
        if (owner->m_host && owner->m_host->windowHandle() && m_host->windowHandle())
            m_host->windowHandle()->setTransientParent(owner->m_host->windowHandle());
    }
    applyTopMost(false);
}

// Does nothing before the native window exists; the style bit keeps the wish until prepareNative
// calls again. Topmost is switched off only when the bit has changed or was applied before, so a
// plain window causes no call at creation.
void CWnd::applyTopMost(bool changed)
{
    QWindow *window = m_host && m_host->testAttribute(Qt::WA_WState_Created)
        ? m_host->windowHandle()
        : nullptr;
    if (!window)
        return;
    auto facility = KxPlatform::windowFacility();
    if (m_exStyle & WS_EX_TOPMOST) {
        if (m_exStyle & WS_EX_NOACTIVATE)
            facility->keepAboveWithoutFocus(window);
        else
            facility->setTopMost(window, true);
        m_topMostShown = true;
    } else if (changed || m_topMostShown) {
        facility->setTopMost(window, false);
        m_topMostShown = false;
    }
}

void CWnd::showHost(bool activate)
{
    if (!m_host)
        return;
    prepareNative();
    const bool noActivate = !activate || (m_exStyle & WS_EX_NOACTIVATE);
    m_host->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    if (!m_host->isVisible())
        m_host->show();
    if (!noActivate) {
        m_host->raise();
        m_host->activateWindow();
    }
}

// Returns whether the window was visible before, not whether the command worked.
bool CWnd::ShowWindow(int command)
{
    if (!m_host)
        return false;
    const bool was = m_host->isVisible();
    // Sends WM_SHOWWINDOW only when visibility really changes, and before the widget is touched.
    // Its result says whether the host survived the handler, so each case goes on only if there is
    // still a widget to show or hide.
    const auto tell = [this, was](bool shown) {
        if (was != shown)
            SendMessage(WM_SHOWWINDOW, shown ? 1 : 0, 0);
        return m_host != nullptr;
    };
    switch (command) {
    case SW_HIDE:
        if (was && tell(false))
            m_host->hide();
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        if (tell(true))
            showHost(false);
        break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (tell(true)) {
            prepareNative();
            m_host->setAttribute(Qt::WA_ShowWithoutActivating, command != SW_SHOWMINIMIZED);
            m_host->showMinimized();
        }
        break;
    case SW_MAXIMIZE:
        if (tell(true)) {
            prepareNative();
            m_host->showMaximized();
        }
        break;
    default:
        if (tell(true)) {
            if (m_host->isMinimized() || m_host->isMaximized())
                m_host->showNormal();
            showHost(true);
        }
        break;
    }
    return was;
}

bool CWnd::IsWindowVisible() const
{
    return m_host && m_host->isVisible();
}

bool CWnd::IsIconic() const
{
    return m_host && m_host->isMinimized();
}

bool CWnd::SetForegroundWindow()
{
    if (!m_host)
        return false;
    prepareNative();
    KxPlatform::windowFacility()->bringToFront(m_host->windowHandle());
    return true;
}

CWnd *CWnd::SetActiveWindow()
{
    CWnd *previous = GetActiveWindow();
    if (m_host && !(m_exStyle & WS_EX_NOACTIVATE)) {
        prepareNative();
        m_host->activateWindow();
    }
    return previous;
}

// The active Qt window may be a widget of another kind, such as a plain dialog; the cast then
// gives null.
CWnd *CWnd::GetActiveWindow()
{
    auto *host = dynamic_cast<CHostWidget *>(QApplication::activeWindow());
    return host ? host->window() : nullptr;
}

CWnd *CWnd::SetFocus()
{
    CWnd *previous = GetFocus();
    if (m_host && !(m_exStyle & WS_EX_NOACTIVATE)) {
        prepareNative();
        m_host->activateWindow();
        m_host->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

CWnd *CWnd::GetFocus()
{
    auto *host = dynamic_cast<CHostWidget *>(QApplication::focusWidget());
    return host ? host->window() : nullptr;
}

bool CWnd::EnableWindow(bool enable)
{
    if (!m_host)
        return false;
    const bool wasDisabled = !m_host->isEnabled();
    // Equal values mean a real change: disabled (true) and asked to enable (true), or enabled
    // (false) and asked to disable (false). The test goes by the widget, not by m_style, because
    // ModifyStyle has already changed the style bit when it calls here.
    if (wasDisabled == enable) {
        m_host->setEnabled(enable);
        if (enable)
            m_style &= ~DWORD(WS_DISABLED);
        else
            m_style |= WS_DISABLED;
        SendMessage(WM_ENABLE, enable ? 1 : 0, 0);
    }
    return wasDisabled;
}

bool CWnd::IsWindowEnabled() const
{
    return m_host && m_host->isEnabled();
}

CWnd *CWnd::GetParent() const
{
    return FromHandle(m_ownerHwnd);
}

CWnd *CWnd::GetTopLevelParent() const
{
    const CWnd *top = this;
    for (CWnd *owner = GetParent(); owner; owner = owner->GetParent())
        top = owner;
    return const_cast<CWnd *>(top);
}

CWnd *CWnd::SetCapture()
{
    CWnd *previous = GetCapture();
    if (previous == this || !m_host)
        return previous;
    if (previous) {
        // Cleared before the old holder is told, so that its WM_CAPTURECHANGED handler finds no
        // capture. The message carries the new holder's handle; on a plain release it carries 0.
        g_capture = nullptr;
        if (previous->m_host)
            previous->m_host->releaseMouse();
        previous->SendMessage(WM_CAPTURECHANGED, 0, LPARAM(m_hWnd));
    }
    g_capture = m_hWnd;
    g_mouseWindow = m_hWnd;
    // A hidden widget cannot grab the mouse, so for it the capture is only recorded.
    if (m_host->isVisible())
        m_host->grabMouse();
    return previous;
}

bool CWnd::ReleaseCapture()
{
    CWnd *window = GetCapture();
    g_capture = nullptr;
    if (!window)
        return true;
    if (window->m_host)
        window->m_host->releaseMouse();
    // The handler may destroy the window, so the handle is kept and looked up again. A leave that
    // hostLeft put off during the capture is made good here, unless the pointer has come back
    // inside.
    const HWND released = window->m_hWnd;
    window->SendMessage(WM_CAPTURECHANGED, 0, 0);
    if (CWnd *still = FromHandle(released); still && still->m_leaveOnRelease) {
        still->m_leaveOnRelease = false;
        if (still->pointerOutside())
            still->hostLeft();
    }
    return true;
}

CWnd *CWnd::GetCapture()
{
    return FromHandle(g_capture);
}

// One request yields one WM_MOUSELEAVE; the window has to ask again for the next.
bool CWnd::TrackMouseEvent(DWORD flags)
{
    if (!m_host)
        return false;
    if (flags & TME_CANCEL) {
        if (flags & TME_LEAVE)
            m_trackLeave = false;
        return true;
    }
    if (!(flags & TME_LEAVE))
        return false;
    m_trackLeave = true;
    // With the pointer already outside, Qt will report no further leave, so the message is posted
    // at once.
    if (pointerOutside())
        hostLeft();
    return true;
}

CWnd *CWnd::GetMouseWindow()
{
    return FromHandle(g_mouseWindow);
}

void CWnd::notePointer(CWnd *window, const QPoint &global)
{
    g_mouseWindow = window ? window->m_hWnd : nullptr;
    g_lastPointer = global;
}

QPoint CWnd::lastPointer()
{
    return g_lastPointer;
}

void CWnd::hostLeft()
{
    if (!m_trackLeave)
        return;
    // A window that holds the capture still has the mouse; it leaves once it lets go.
    if (g_capture == m_hWnd) {
        m_leaveOnRelease = true;
        return;
    }
    m_trackLeave = false;
    m_leaveOnRelease = false;
    PostMessage(WM_MOUSELEAVE);
}

// A hidden window, or one without a host, counts as having the pointer outside.
bool CWnd::pointerOutside() const
{
    if (!m_host || !m_host->isVisible())
        return true;
    return !m_host->rect().contains(m_host->mapFromGlobal(QCursor::pos()));
}

bool CWnd::ModifyStyle(DWORD remove, DWORD add)
{
    const DWORD before = m_style;
    m_style = (m_style & ~remove) | add;
    if ((before ^ m_style) & WS_DISABLED)
        EnableWindow(!(m_style & WS_DISABLED));
    return before != m_style;
}

bool CWnd::ModifyStyleEx(DWORD remove, DWORD add)
{
    const DWORD before = m_exStyle;
    m_exStyle = (m_exStyle & ~remove) | add;
    // Translucency is fixed when prepareNative creates the native window, so a later change of
    // this bit reaches the style but not the desktop.
    if (((before ^ m_exStyle) & WS_EX_LAYERED) && m_host
        && m_host->testAttribute(Qt::WA_WState_Created))
        qWarning("window layer: the layered style changed after the window was shown; its "
                 "transparency stays as it was");
    if ((before ^ m_exStyle) & WS_EX_TOPMOST)
        applyTopMost(true);
    return before != m_exStyle;
}

void CWnd::SetWindowText(const QString &text)
{
    m_title = text;
    if (m_host)
        m_host->setWindowTitle(text);
}

// The window has a single drawing context that lives as long as the object. Callers share its
// state, and ReleaseDC has nothing to free.
CDrawDC *CWnd::GetDC()
{
    return m_hWnd ? &m_dc : nullptr;
}

int CWnd::ReleaseDC(CDrawDC *dc)
{
    return dc == &m_dc ? 1 : 0;
}

void CWnd::Invalidate(bool erase)
{
    InvalidateRect(nullptr, erase);
}

void CWnd::InvalidateRect(const QRect *rect, bool erase)
{
    if (!m_host)
        return;
    const QRect area = rect ? *rect & m_host->rect() : m_host->rect();
    if (area.isEmpty())
        return;
    m_updateRegion |= area;
    // Once an erase is asked for it stays pending until the next paint, even if later calls pass
    // false.
    m_erasePending = m_erasePending || erase;
    m_host->update(area);
}

void CWnd::ValidateRect(const QRect *rect)
{
    if (rect)
        m_updateRegion -= *rect;
    else
        m_updateRegion = QRegion();
}

// Paints now instead of waiting for the event loop. The m_painting test keeps a paint handler that
// calls this from starting a nested paint.
void CWnd::UpdateWindow()
{
    if (m_host && !m_painting && !m_updateRegion.isEmpty() && m_host->isVisible())
        m_host->repaint(m_updateRegion);
}

CDrawDC *CWnd::BeginPaint(PAINTSTRUCT *paint)
{
    // The pending state is taken and cleared before anything is sent, and the clip is set before
    // WM_ERASEBKGND so that the background stays within the update region. fErase tells the
    // painter that an erase was due and the handler returned 0, leaving the background to it.
    const QRegion region = m_updateRegion;
    const bool erase = m_erasePending;
    m_updateRegion = QRegion();
    m_erasePending = false;
    m_dc.SelectClipRgn(&region);
    bool erased = false;
    if (erase)
        erased = SendMessage(WM_ERASEBKGND, WPARAM(&m_dc)) != 0;
    if (paint) {
        paint->hdc = &m_dc;
        paint->fErase = erase && !erased;
        paint->rcPaint = region.boundingRect();
    }
    return &m_dc;
}

void CWnd::EndPaint(const PAINTSTRUCT *)
{
    m_dc.SelectClipRgn(nullptr);
}

void CWnd::hostPaint(const QRegion &exposed)
{
    ++m_painting;
    // What the desktop uncovered is painted afresh, background and all.
    const QRegion fresh = exposed - m_updateRegion;
    if (!fresh.isEmpty()) {
        m_updateRegion |= fresh;
        m_erasePending = true;
    }
    if (!m_updateRegion.isEmpty())
        SendMessage(WM_PAINT);
    // Painted or not, the area counts as done: no second round for the same exposure.
    m_updateRegion = QRegion();
    m_erasePending = false;
    --m_painting;
}

// Keeps the old picture at the top left of the new surface. An empty size, or an image that could
// not be made, leaves the window without a surface.
void CWnd::resizeSurface(const QSize &size)
{
    if (m_surface && m_surface->GetSize() == size)
        return;
    std::unique_ptr<CDrawImage> next;
    if (size.width() > 0 && size.height() > 0) {
        next = std::make_unique<CDrawImage>(size.width(), size.height());
        if (next->IsNull())
            next.reset();
    }
    if (next && m_surface) {
        QPainter *painter = next->SharedPainter();
        if (painter)
            painter->drawImage(QPoint(), m_surface->Pixels());
    }
    // The context moves to the new bitmap before the assignment below frees the old one it was
    // drawing on.
    m_dc.SelectBitmap(next.get());
    m_surface = std::move(next);
}

// Compares with the geometry last told, so one change is reported once, however many callers
// notice it. Going from (10, 10) 200x100 to (10, 10) 300x100 sets SWP_NOMOVE, and only WM_SIZE
// follows.
void CWnd::notifyGeometry()
{
    if (!m_host || !m_hWnd)
        return;
    const QRect geometry = m_host->geometry();
    if (geometry == m_toldGeometry)
        return;
    WINDOWPOS pos;
    pos.hwnd = m_hWnd;
    pos.x = geometry.x();
    pos.y = geometry.y();
    pos.cx = geometry.width();
    pos.cy = geometry.height();
    pos.flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (geometry.topLeft() == m_toldGeometry.topLeft())
        pos.flags |= SWP_NOMOVE;
    if (geometry.size() == m_toldGeometry.size())
        pos.flags |= SWP_NOSIZE;
    // Recorded, and the surface resized, before the send: a handler can move the window again or
    // draw at the new size straight away. The WINDOWPOS is on the stack and valid only during the
    // send.
    m_toldGeometry = geometry;
    resizeSurface(geometry.size());
    SendMessage(WM_WINDOWPOSCHANGED, 0, LPARAM(&pos));
}

void CWnd::startMove()
{
    if (!m_host || !m_host->isVisible())
        return;
    QWindow *window = m_host->windowHandle();
    // The desktop moves the window where it can; elsewhere (no window manager) the host does.
    if (window && window->startSystemMove())
        return;
    // From where the press that started it was, not where the pointer has gone since.
    m_host->beginOwnMove(g_lastPointer);
}

// Each part is optional: without a source the earlier pixels stay, and only position, size or
// alpha change. Without a blend the alpha goes back to 255. The destination context and the colour
// key are ignored.
bool CWnd::UpdateLayeredWindow(CDrawDC *, const QPoint *position, const QSize *size,
    CDrawDC *source, const QPoint *sourcePoint, Draw::Argb, const BLENDFUNCTION *blend,
    DWORD flags)
{
    if (!m_host || !isLayered())
        return false;
    QRect geometry = m_host->geometry();
    if (position)
        geometry.moveTo(*position);
    if (size)
        geometry.setSize(*size);
    if (geometry.isEmpty())
        return false;
    if (source && source->GetBitmap() && !source->GetBitmap()->IsNull()) {
        const QPoint from = (sourcePoint ? *sourcePoint : QPoint()) + source->GetViewportOrg();
        // Outside the source's bitmap the copy is transparent.
        m_layeredPixels = source->GetBitmap()->Pixels().copy(QRect(from, geometry.size()));
        if (flags & ULW_OPAQUE) {
            // Black painted underneath fills whatever is transparent, so the picture becomes fully
            // opaque.
            QPainter painter(&m_layeredPixels);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
            painter.fillRect(m_layeredPixels.rect(), Qt::black);
        }
    }
    m_layeredAlpha = blend ? blend->SourceConstantAlpha : 255;
    ++m_layeredUpdates;
    if (geometry != m_host->geometry()) {
        m_host->setGeometry(geometry);
        notifyGeometry();
        if (!m_host)
            return true;
    }
    if (m_host->isVisible())
        m_host->repaint();
    return true;
}

// Remembered as the window's own cursor, while ShowCursorShape changes just what is shown now.
void CWnd::SetClassCursor(HCURSOR cursor)
{
    m_classCursor = cursor;
    m_hasClassCursor = true;
    if (m_host)
        m_host->setCursor(KxWin::ToQCursor(cursor));
}

void CWnd::ShowCursorShape(HCURSOR cursor)
{
    if (m_host)
        m_host->setCursor(KxWin::ToQCursor(cursor));
}

// Has to come before RunModalLoop. As a separate step it lets EndModalLoop, called before the loop
// starts, store a result and keep the loop from running at all.
void CWnd::PrepareModalLoop()
{
    m_continueModal = true;
    m_modalResult = -1;
}

int CWnd::RunModalLoop()
{
    if (!m_continueModal || !m_hWnd)
        return m_modalResult;
    QEventLoop loop;
    // Points to a local loop, so it is cleared as soon as exec returns. The object itself must
    // outlive the loop, since its members are used afterwards.
    m_modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
    m_continueModal = false;
    return m_modalResult;
}

void CWnd::EndModalLoop(int result)
{
    m_modalResult = result;
    m_continueModal = false;
    if (m_modalLoop)
        m_modalLoop->exit(result);
}

QImage CWnd::presented() const
{
    if (isLayered()) {
        if (m_layeredAlpha == 255)
            return m_layeredPixels;
        // Every channel of the premultiplied pixels scaled by the constant alpha.
        QImage faded = m_layeredPixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const uint alpha = uint(m_layeredAlpha);
        for (int y = 0; y < faded.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(faded.scanLine(y));
            for (int x = 0; x < faded.width(); ++x) {
                const QRgb p = line[x];
                // Adding 127 rounds to the nearest value: at alpha 128 a channel of 200 gives
                // (25600 + 127) / 255 = 100. Alpha is scaled along with the colours, so no colour
                // exceeds it and the pixel stays validly premultiplied.
                line[x] = qRgba(int((uint(qRed(p)) * alpha + 127) / 255),
                    int((uint(qGreen(p)) * alpha + 127) / 255),
                    int((uint(qBlue(p)) * alpha + 127) / 255),
                    int((uint(qAlpha(p)) * alpha + 127) / 255));
            }
        }
        return faded;
    }
    return m_surface ? m_surface->Pixels() : QImage();
}

QImage CWnd::GetPresentedImage() const
{
    return presented();
}

QWidget *CWnd::GetHostWidget() const
{
    return m_host;
}

QWindow *CWnd::GetNativeWindow() const
{
    return m_host ? m_host->windowHandle() : nullptr;
}

void CWnd::DragAcceptFiles(bool accept)
{
    if (m_host)
        m_host->setAcceptDrops(accept);
}

void CWnd::SetInputMethodEnabled(bool enabled)
{
    if (!m_host)
        return;
    m_host->setAttribute(Qt::WA_InputMethodEnabled, enabled);
    // The input method asks about the focused widget, so it is told of the change only while this
    // one has the focus.
    if (QGuiApplication::inputMethod() && m_host->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}
