/*
 * Translates the Qt events of a widget into Win32-style messages for the CWnd it hosts. Mouse,
 * wheel and key input travels as MSG records through PumpMessage, while focus, activation, close
 * requests and drops go through SendMessage. The window can detach itself with release() in the
 * middle of such a call, which clears m_window, so code that continues afterwards has to test it
 * again. event() counts its own nesting in m_depth, which tells release() whether the widget may
 * be deleted at once.
 */
#include "platform/window/CHostWidget.h"

#include "platform/window/CWnd.h"
#include "platform/window/WindowDrops.h"
#include "platform/window/WindowIme.h"
#include "platform/window/WindowKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>

namespace {

// Null for no widget, for a widget that is not a host and for a host already released; focus and
// activation messages then carry a null handle for the other window.
HWND handleOf(QWidget *widget)
{
    auto *host = dynamic_cast<CHostWidget *>(widget);
    return host && host->window() ? host->window()->GetSafeHwnd() : nullptr;
}

// The local files a drag carries; other payloads are not the shell drop's.
QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    if (!data)
        return files;
    // A drag that mixes files and web links keeps just the files.
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

} // namespace

CHostWidget::CHostWidget(CWnd *window, Qt::WindowFlags flags)
    : QWidget(nullptr, flags)
    , m_window(window)
{
    setMouseTracking(true);
    // Qt leaves the background alone, so paintEvent must produce the pixels itself, transparent
    // ones included.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

CHostWidget::~CHostWidget() = default;

int CHostWidget::postedEventType()
{
    // Registered on the first call and constant from then on; sentEventType gets a number of its
    // own, so event() can tell the two apart.
    static const int type = QEvent::registerEventType();
    return type;
}

int CHostWidget::sentEventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

// Cuts the tie to the window and disposes of the widget; the caller must not use it afterwards.
void CHostWidget::release()
{
    m_window = nullptr;
    m_released = true;
    m_moving = false;
    // With m_depth above zero an event() call of this widget is still on the stack and will
    // decrement the counter when it unwinds, so the deletion has to wait for the event loop.
    if (m_depth == 0)
        delete this;
    else
        deleteLater();
}

// Starts a move that mouseMoveEvent carries out. The press position is in screen coordinates,
// because it is later subtracted from globalPos().
void CHostWidget::beginOwnMove(const QPoint &pressedAt)
{
    m_moving = true;
    m_moveOrigin = pos();
    m_movePress = pressedAt;
}

bool CHostWidget::event(QEvent *event)
{
    // The widget is gone once this returns: nothing of it may be touched after.
    if (event->type() == QEvent::DeferredDelete)
        return QWidget::event(event);
    // From here to the decrement, release() defers the deletion. The count goes above one when a
    // handler leads to another event for this widget.
    ++m_depth;
    bool handled = true;
    if (event->type() == postedEventType()) {
        if (m_window) {
            // Works on a copy, whose pointer position is filled in at delivery rather than when
            // the message was posted.
            MSG msg = static_cast<CPostedMessageEvent *>(event)->msg;
            msg.pt = CWnd::lastPointer();
            m_window->PumpMessage(msg);
        }
    } else if (event->type() == sentEventType()) {
        const auto &sent = static_cast<CSentMessageEvent *>(event)->sent;
        // A sent message goes straight to WindowProc, and its result is stored in the record
        // carried by the event. After release() the result is left as it was.
        if (m_window)
            sent->result = m_window->WindowProc(sent->message, sent->wParam, sent->lParam);
    } else if (event->type() == QEvent::KeyPress
        && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab
            || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backtab)) {
        // No focus chain: the window gets the key like any other.
        keyPressEvent(static_cast<QKeyEvent *>(event));
    } else {
        handled = QWidget::event(event);
    }
    --m_depth;
    return handled;
}

void CHostWidget::paintEvent(QPaintEvent *event)
{
    if (!m_window)
        return;
    // A layered window supplies finished pixels. The area is first overwritten with transparency,
    // then the image is blended over it with the window's alpha: 128 gives an opacity of about
    // 0.5.
    if (m_window->isLayered()) {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(m_window->m_layeredAlpha / 255.0);
        painter.drawImage(QPoint(), m_window->m_layeredPixels);
        return;
    }
    m_window->hostPaint(event->region());
    // Painting runs the window's own code, which may have released this widget.
    if (!m_window)
        return;
    QPainter painter(this);
    // Source mode copies the picture with its alpha instead of blending it with what was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(), m_window->presented());
}

// Builds the key state word of a mouse message: the left button with Control held gives MK_LBUTTON
// | MK_CONTROL, 1 + 8 = 9.
WPARAM CHostWidget::mouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const
{
    WPARAM keys = 0;
    keys |= buttons & Qt::LeftButton ? WPARAM(MK_LBUTTON) : 0;
    keys |= buttons & Qt::RightButton ? WPARAM(MK_RBUTTON) : 0;
    keys |= buttons & Qt::MiddleButton ? WPARAM(MK_MBUTTON) : 0;
    keys |= modifiers & Qt::ShiftModifier ? WPARAM(MK_SHIFT) : 0;
    keys |= modifiers & Qt::ControlModifier ? WPARAM(MK_CONTROL) : 0;
    return keys;
}

// Callers have checked m_window and chosen the message. The modifiers are recorded before the
// message is pumped, so its handlers run with the current ones.
void CHostWidget::pumpMouse(UINT message, QMouseEvent *event)
{
    KxWin::SetKeyModifiers(event->modifiers());
    MSG msg;
    msg.hwnd = m_window->GetSafeHwnd();
    msg.message = message;
    msg.wParam = mouseKeys(event->buttons(), event->modifiers());
    // lParam holds the position within the widget and pt the one on the screen. For (10, 20) the
    // packed value is 20 * 65536 + 10 = 1310730.
    msg.lParam = MAKELPARAM(event->pos().x(), event->pos().y());
    msg.time = quint32(event->timestamp());
    msg.pt = event->globalPos();
    m_window->PumpMessage(msg);
}

void CHostWidget::mousePressEvent(QMouseEvent *event)
{
    if (!m_window)
        return;
    // The pointer is noted even when the button turns out to have no message.
    CWnd::notePointer(m_window, event->globalPos());
    const UINT message = event->button() == Qt::LeftButton ? UINT(WM_LBUTTONDOWN)
        : event->button() == Qt::RightButton               ? WM_RBUTTONDOWN
        : event->button() == Qt::MiddleButton              ? WM_MBUTTONDOWN
                                                           : UINT(0);
    if (!message)
        return;
    if (!isActiveWindow()) {
        // The handle is kept because the question below can destroy the window, after which
        // m_window can no longer be asked for it.
        const HWND self = m_window->GetSafeHwnd();
        CWnd *top = m_window->GetTopLevelParent();
        // As in Win32, the window decides whether a click activates it; lParam carries the hit
        // test in its low word and the mouse message in its high word.
        const LRESULT answer = m_window->SendMessage(WM_MOUSEACTIVATE,
            WPARAM(top ? top->GetSafeHwnd() : self), MAKELPARAM(HTCLIENT, int(message)));
        if (!m_window || !CWnd::FromHandle(self))
            return;
        if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT)
            && !(windowFlags() & Qt::WindowDoesNotAcceptFocus)) {
            // Set before activating, so that changeEvent reports WA_CLICKACTIVE instead of
            // WA_ACTIVE.
            m_clickActivated = true;
            activateWindow();
        }
        // These two answers swallow the press, whether or not the window was activated.
        if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT)
            return;
    }
    pumpMouse(message, event);
}

void CHostWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_window)
        return;
    CWnd::notePointer(m_window, event->globalPos());
    if (m_moving) {
        // The move took the press; the release ends it and goes nowhere else.
        m_moving = false;
        return;
    }
    const UINT message = event->button() == Qt::LeftButton ? UINT(WM_LBUTTONUP)
        : event->button() == Qt::RightButton               ? WM_RBUTTONUP
        : event->button() == Qt::MiddleButton              ? WM_MBUTTONUP
                                                           : UINT(0);
    if (message)
        pumpMouse(message, event);
}

void CHostWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_window)
        return;
    CWnd::notePointer(m_window, event->globalPos());
    // Qt reports the second press of a double click through this handler. A window class without
    // CS_DBLCLKS gets it as an ordinary button-down, so fast clicking loses no press.
    const bool doubles = m_window->GetClassStyle() & CS_DBLCLKS;
    UINT message = 0;
    if (event->button() == Qt::LeftButton)
        message = doubles ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    else if (event->button() == Qt::RightButton)
        message = doubles ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
    else if (event->button() == Qt::MiddleButton)
        message = doubles ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
    if (message)
        pumpMouse(message, event);
}

void CHostWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_window)
        return;
    CWnd::notePointer(m_window, event->globalPos());
    if (m_moving) {
        if (event->buttons() & Qt::LeftButton) {
            // Computed from the start of the move, so rounding or skipped events do not add up:
            // origin (100, 100), press at (110, 105) and pointer at (150, 125) give (140, 120).
            move(m_moveOrigin + event->globalPos() - m_movePress);
            m_window->notifyGeometry();
            return;
        }
        // The left button is already up although no release came here, so the move ends and this
        // event counts as an ordinary one.
        m_moving = false;
    }
    pumpMouse(WM_MOUSEMOVE, event);
}

void CHostWidget::wheelEvent(QWheelEvent *event)
{
    if (!m_window)
        return;
    const QPoint global = event->globalPosition().toPoint();
    CWnd::notePointer(m_window, global);
    MSG msg;
    msg.hwnd = m_window->GetSafeHwnd();
    msg.message = WM_MOUSEWHEEL;
    // The high word holds the rotation, 120 for a usual notch. The horizontal delta stands in when
    // the vertical one is zero.
    msg.wParam = MAKEWPARAM(int(mouseKeys(event->buttons(), event->modifiers())),
        event->angleDelta().y() ? event->angleDelta().y() : event->angleDelta().x());
    // Unlike the other mouse messages, the wheel message carries screen coordinates, as in Win32.
    msg.lParam = MAKELPARAM(global.x(), global.y());
    msg.time = quint32(event->timestamp());
    msg.pt = global;
    m_window->PumpMessage(msg);
}

void CHostWidget::keyPressEvent(QKeyEvent *event)
{
    if (!m_window)
        return;
    KxWin::SetKeyModifiers(event->modifiers());
    const UINT vk = KxWin::VirtualKeyFromQt(event->key(), event->modifiers());
    QString chars;
    // Qt gives the Delete key the text 0x7F, whereas Win32 produces no character for it, so it is
    // filtered out.
    for (const QChar c : event->text()) {
        if (c.unicode() != 0x7F)
            chars.append(c);
    }
    // Text without a virtual key still goes on, with wParam 0; a key that has neither is dropped.
    if (!vk && chars.isEmpty())
        return;
    const bool alt = event->modifiers() & Qt::AltModifier;
    MSG msg;
    msg.hwnd = m_window->GetSafeHwnd();
    // Alt combinations and F10 are system keys in Win32 and use the SYS messages; keyReleaseEvent
    // makes the same choice, so presses and releases match.
    msg.message = alt || event->key() == Qt::Key_F10 ? UINT(WM_SYSKEYDOWN) : UINT(WM_KEYDOWN);
    msg.wParam = vk;
    msg.lParam = KxWin::KeyMessageLParam(event, false);
    msg.time = quint32(event->timestamp());
    msg.pt = CWnd::lastPointer();
    // With Alt held, the typed text is withheld and only the key message goes out.
    if (alt)
        chars.clear();
    m_window->PumpMessage(msg, &chars);
}

void CHostWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_window)
        return;
    KxWin::SetKeyModifiers(event->modifiers());
    const UINT vk = KxWin::VirtualKeyFromQt(event->key(), event->modifiers());
    // A release carries no text, so without a virtual key there is nothing to report.
    if (!vk)
        return;
    const bool alt = event->modifiers() & Qt::AltModifier;
    MSG msg;
    msg.hwnd = m_window->GetSafeHwnd();
    msg.message = alt || event->key() == Qt::Key_F10 ? UINT(WM_SYSKEYUP) : UINT(WM_KEYUP);
    msg.wParam = vk;
    msg.lParam = KxWin::KeyMessageLParam(event, true);
    msg.time = quint32(event->timestamp());
    msg.pt = CWnd::lastPointer();
    m_window->PumpMessage(msg);
}

void CHostWidget::focusInEvent(QFocusEvent *)
{
    if (m_window)
        m_window->SendMessage(WM_SETFOCUS, 0, 0);
}

void CHostWidget::focusOutEvent(QFocusEvent *)
{
    // wParam names the window that gets the focus, or is null when it leaves for a widget that is
    // no host.
    if (m_window)
        m_window->SendMessage(WM_KILLFOCUS, WPARAM(handleOf(QApplication::focusWidget())), 0);
}

void CHostWidget::leaveEvent(QEvent *)
{
    if (m_window)
        m_window->hostLeft();
}

void CHostWidget::moveEvent(QMoveEvent *)
{
    if (m_window)
        m_window->notifyGeometry();
}

void CHostWidget::resizeEvent(QResizeEvent *)
{
    if (m_window)
        m_window->notifyGeometry();
}

void CHostWidget::closeEvent(QCloseEvent *event)
{
    // The desktop asks; the window decides, as with its close box.
    event->ignore();
    // The event is refused first, so Qt does not close the widget itself. The window receives
    // SC_CLOSE with the cursor position and may stay open.
    if (m_window) {
        const QPoint at = QCursor::pos();
        m_window->SendMessage(WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(at.x(), at.y()));
    }
}

void CHostWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (!m_window || event->type() != QEvent::ActivationChange)
        return;
    const HWND other = handleOf(QApplication::activeWindow());
    if (isActiveWindow()) {
        // The click mark is used up by one activation, so a later one from the keyboard or the
        // desktop reports WA_ACTIVE.
        const int state = m_clickActivated ? WA_CLICKACTIVE : WA_ACTIVE;
        m_clickActivated = false;
        m_window->SendMessage(WM_ACTIVATE, WPARAM(state), LPARAM(other));
    } else {
        m_window->SendMessage(WM_ACTIVATE, WA_INACTIVE, LPARAM(other));
    }
}

void CHostWidget::inputMethodEvent(QInputMethodEvent *event)
{
    // Only a committed string reaches the window; the input method shows its own composition
    // where the window put the composition point.
    if (!m_window || event->commitString().isEmpty())
        return;
    // The committed text bypasses the key handlers, since it belongs to no single key press.
    KxWin::DeliverImeResult(m_window, event->commitString());
}

QVariant CHostWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (m_window && (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle)) {
        const QPoint at = KxWin::ImeCompositionPoint(m_window->GetSafeHwnd());
        // A caret-sized rectangle, 1 by 16, at the composition point tells the input method where
        // to place its own window.
        return QRect(at, QSize(1, 16));
    }
    if (query == Qt::ImEnabled)
        return m_window != nullptr;
    return QWidget::inputMethodQuery(query);
}

void CHostWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (m_window && !localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CHostWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // Qt asks again on each move, so the answer given on entering has to be repeated here.
    if (m_window && !localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CHostWidget::dropEvent(QDropEvent *event)
{
    const QStringList files = localFiles(event->mimeData());
    if (!m_window || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The record lives on this stack frame and wParam points to it, so it is valid only during the
    // SendMessage call; a handler must copy whatever it wants to keep.
    const KxDrop drop { files, event->pos() };
    m_window->SendMessage(WM_DROPFILES, WPARAM(&drop), 0);
}
