/*
 * Shows the picture that a VNC connection keeps and turns Qt mouse, wheel and key events into
 * pointer and keysym messages for it. The constructor registers callbacks that run on the
 * connection's thread and queue their work for the window's own thread. Painting and size queries
 * read the picture through withFrame, under its lock. The desktop is drawn unscaled from the
 * top-left corner, so widget and desktop coordinates are the same and pointer positions only need
 * clamping.
 */
#include "CVncViewerWindow.h"

#include "CVncViewerConnection.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <map>

namespace {

// X keysyms of the keys whose events carry no native keysym (off X11).
const std::map<int, uint32_t> &specialKeys()
{
    static const std::map<int, uint32_t> keys = {
        { Qt::Key_Backspace, 0xff08 },
        { Qt::Key_Tab, 0xff09 },
        { Qt::Key_Return, 0xff0d },
        { Qt::Key_Enter, 0xff8d },
        { Qt::Key_Escape, 0xff1b },
        { Qt::Key_Delete, 0xffff },
        { Qt::Key_Home, 0xff50 },
        { Qt::Key_Left, 0xff51 },
        { Qt::Key_Up, 0xff52 },
        { Qt::Key_Right, 0xff53 },
        { Qt::Key_Down, 0xff54 },
        { Qt::Key_PageUp, 0xff55 },
        { Qt::Key_PageDown, 0xff56 },
        { Qt::Key_End, 0xff57 },
        { Qt::Key_Insert, 0xff63 },
        { Qt::Key_Shift, 0xffe1 },
        { Qt::Key_Control, 0xffe3 },
        { Qt::Key_Meta, 0xffe7 },
        { Qt::Key_Alt, 0xffe9 },
        { Qt::Key_CapsLock, 0xffe5 },
    };
    return keys;
}

} // namespace

CVncViewerWindow::CVncViewerWindow(std::unique_ptr<CVncViewerConnection> connection)
    : QWidget(nullptr)
    , m_pConnection(std::move(connection))
{
    // Qt does not clear the background before painting, so paintEvent has to cover the whole
    // exposed region itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Moves arrive with no button held too, so the remote pointer follows plain hovering.
    setMouseTracking(true);
    CVncViewerConnection::Listener listener;
    // The connection's thread only queues work for this one; the window outlives the thread.
    listener.changed = [this](const QRect &rect) {
        // The rectangle is captured by value because the reference is gone by the time the queued
        // call runs.
        QMetaObject::invokeMethod(
            this, [this, rect] { update(rect); }, Qt::QueuedConnection);
    };
    listener.resized = [this](const QSize &size) {
        QMetaObject::invokeMethod(
            this, [this, size] { emit desktopResized(size); }, Qt::QueuedConnection);
    };
    listener.ended = [this] {
        QMetaObject::invokeMethod(
            this, [this] { update(); }, Qt::QueuedConnection);
    };
    m_pConnection->setListener(listener);
}

CVncViewerWindow::~CVncViewerWindow()
{
    // The thread has to end while the widget is still whole, because the listener's callbacks hold
    // this pointer.
    m_pConnection->close();
}

QSize CVncViewerWindow::desktopSize() const
{
    QSize size;
    m_pConnection->withFrame([&size](const QImage &frame) { size = frame.size(); });
    return size;
}

void CVncViewerWindow::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QRect desktop;
    // The lock is held while drawing, so the picture cannot be replaced halfway. The desktop's
    // rectangle is copied out for the fill below.
    m_pConnection->withFrame([&](const QImage &frame) {
        desktop = frame.rect();
        const QRect part = event->rect() & desktop;
        if (!part.isEmpty())
            painter.drawImage(part.topLeft(), frame, part);
    });
    // Around the desktop: the window's own background.
    const QRegion rest = QRegion(event->rect()) - QRegion(desktop);
    // With an 800x600 desktop and a 1000x600 exposed area, this fills one strip 200 wide starting
    // at x 800.
    for (const QRect &r : rest)
        painter.fillRect(r, palette().color(QPalette::Window));
}

int CVncViewerWindow::buttonMask(Qt::MouseButtons buttons)
{
    // One bit for each button: left and right held together give 1 + 4 = 5. Other buttons add
    // nothing.
    int mask = 0;
    if (buttons & Qt::LeftButton)
        mask |= 1;
    if (buttons & Qt::MiddleButton)
        mask |= 2;
    if (buttons & Qt::RightButton)
        mask |= 4;
    return mask;
}

void CVncViewerWindow::sendPointer(const QPoint &at, Qt::MouseButtons buttons)
{
    const QSize desktop = desktopSize();
    // A drag can leave the window: on a desktop 1920 wide, x 2000 becomes 1919 and -5 becomes 0.
    // qMax keeps the upper bound at 0 or above while the picture is empty.
    const int x = qBound(0, at.x(), qMax(0, desktop.width() - 1));
    const int y = qBound(0, at.y(), qMax(0, desktop.height() - 1));
    m_pConnection->sendPointer(x, y, buttonMask(buttons));
}

void CVncViewerWindow::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    sendPointer(event->pos(), event->buttons());
}

void CVncViewerWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // The released button is no longer in buttons(), so letting go of left while right stays down
    // sends 4.
    sendPointer(event->pos(), event->buttons());
}

void CVncViewerWindow::mouseMoveEvent(QMouseEvent *event)
{
    sendPointer(event->pos(), event->buttons());
}

void CVncViewerWindow::wheelEvent(QWheelEvent *event)
{
    // A wheel step is a press and release of button 4 (up) or 5 (down).
    const int steps = event->angleDelta().y() / 120;
    // Button 4 is bit 8 and button 5 is bit 16. A delta of 240 gives two steps up; zero steps also
    // selects 16, but then the loop sends nothing.
    const int wheel = steps > 0 ? 8 : 16;
    const QPoint at = event->position().toPoint();
    const QSize desktop = desktopSize();
    const int x = qBound(0, at.x(), qMax(0, desktop.width() - 1));
    const int y = qBound(0, at.y(), qMax(0, desktop.height() - 1));
    const int held = buttonMask(event->buttons());
    for (int i = 0; i < qAbs(steps); ++i) {
        // The held buttons stay in both masks, so scrolling during a drag does not release them.
        m_pConnection->sendPointer(x, y, held | wheel);
        m_pConnection->sendPointer(x, y, held);
    }
    event->accept();
}

uint32_t CVncViewerWindow::keysymOf(const QKeyEvent *event)
{
    // Under X11 the native virtual key is the keysym itself, so it wins over the lookups below.
    if (event->nativeVirtualKey() != 0)
        return event->nativeVirtualKey();
    const auto special = specialKeys().find(event->key());
    if (special != specialKeys().end())
        return special->second;
    // The function keys are consecutive in both numberings: F5 gives 0xffbe + 4 = 0xffc2.
    if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F12)
        return 0xffbe + uint32_t(event->key() - Qt::Key_F1);
    const QString text = event->text();
    if (text.size() == 1) {
        const uint code = text.at(0).unicode();
        // Latin-1 characters are their own keysyms, the rest are 0x01000000 + the code point.
        return code < 0x100 ? code : 0x01000000u | code;
    }
    return 0;
}

void CVncViewerWindow::keyPressEvent(QKeyEvent *event)
{
    // A keysym of 0 sends nothing, yet the event is still accepted and goes no further.
    if (const uint32_t keysym = keysymOf(event))
        m_pConnection->sendKey(keysym, true);
    event->accept();
}

void CVncViewerWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (const uint32_t keysym = keysymOf(event))
        m_pConnection->sendKey(keysym, false);
    event->accept();
}

bool CVncViewerWindow::focusNextPrevChild(bool)
{
    // Tab belongs to the remote desktop.
    return false;
}
