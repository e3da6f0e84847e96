/*
 * Turns mouse events into moves and resizes of the target widget. While the pointer hovers, a move
 * event inside a zone only schedules a check, and that check stores m_nRegion and sets the cursor.
 * A left press then reads m_nRegion to choose between resizing and moving, so a press before the
 * first check has run starts a move even at the edge. Later move events go to resizeTarget or
 * moveTarget until a release ends the drag.
 */
#include "controls/CKXFrame.h"

#include "controls/CKxControls.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

CKXFrame::CKXFrame(QWidget *target, QWidget *parent)
    : QFrame(parent)
    , m_pTarget(target)
{
    setMouseTracking(true);
}

CKXFrame::~CKXFrame() = default;

// The guarded pointer turns null when the target is destroyed, and the frame then falls back to
// its own window.
QWidget *CKXFrame::target() const
{
    return m_pTarget ? m_pTarget.data() : window();
}

void CKXFrame::SetResizeable(bool resizable)
{
    m_bResizeable = resizable;
    // Without tracking, move events arrive only while a button is held, so hovering could never
    // find a zone.
    setMouseTracking(resizable);
    if (!resizable) {
        m_bResizing = false;
        if (m_nRegion != RegionNone)
            clearRegion();
    }
}

void CKXFrame::SetMovable(bool movable)
{
    m_bMovable = movable;
    if (!movable)
        m_bMoving = false;
}

void CKXFrame::SetDoubleClickFunction(bool enabled)
{
    m_bDoubleClick = enabled;
}

void CKXFrame::SetPosLimit(int top, int bottom, int left, int right)
{
    m_nLimitTop = top;
    m_nLimitBottom = bottom;
    m_nLimitLeft = left;
    m_nLimitRight = right;
}

void CKXFrame::setCursorCheckDelay(int milliseconds)
{
    m_nCheckDelayMs = milliseconds;
}

void CKXFrame::startTimer()
{
    // Move events come in a stream while the pointer crosses a zone. Only the first one schedules
    // a check, so the delay counts from there and does not restart with each event.
    if (m_bCheckPending)
        return;
    m_bCheckPending = true;
    QTimer::singleShot(m_nCheckDelayMs, this, &CKXFrame::slot_timerCheckCursor);
}

void CKXFrame::slot_timerCheckCursor()
{
    ++m_nCursorChecks;
    if (!m_bResizeable || !m_bCheckPending)
        return;
    m_bCheckPending = false;
    checkRegion(QCursor::pos(), false);
}

void CKXFrame::checkRegion(const QPoint &globalPos, bool deferred)
{
    const QPoint topLeft = mapToGlobal(rect().topLeft());
    const QPoint bottomRight = mapToGlobal(rect().bottomRight());
    const double l = topLeft.x();
    const double t = topLeft.y();
    const double r = bottomRight.x();
    const double b = bottomRight.y();
    // Corners reach further than edges and are tested first. With a UI factor of 1 and a frame
    // spanning 0 to 99 both ways, (10, 5) lies within 12 of the left and the top and is the
    // top-left corner, (5, 50) is the left edge, and (10, 50) is no zone, being more than 6 from
    // the side.
    const double edge = 6 * CKxControls::getUIFactor();
    const double corner = 12 * CKxControls::getUIFactor();
    const double x = globalPos.x();
    const double y = globalPos.y();
    const bool nearLeft = x >= l && x <= l + corner;
    const bool nearRight = x >= r - corner && x <= r;
    const bool nearTop = y >= t && y <= t + corner;
    const bool nearBottom = y >= b - corner && y <= b;

    int region = RegionNone;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (nearLeft && nearTop) {
        region = RegionTopLeft;
        shape = Qt::SizeFDiagCursor;
    } else if (nearRight && nearBottom) {
        region = RegionBottomRight;
        shape = Qt::SizeFDiagCursor;
    } else if (nearLeft && nearBottom) {
        region = RegionBottomLeft;
        shape = Qt::SizeBDiagCursor;
    } else if (nearRight && nearTop) {
        region = RegionTopRight;
        shape = Qt::SizeBDiagCursor;
    } else if (x >= l && x <= l + edge) {
        region = RegionLeft;
        shape = Qt::SizeHorCursor;
    } else if (x >= r - edge && x <= r) {
        region = RegionRight;
        shape = Qt::SizeHorCursor;
    } else if (y >= t && y <= t + edge) {
        region = RegionTop;
        shape = Qt::SizeVerCursor;
    } else if (y >= b - edge && y <= b) {
        region = RegionBottom;
        shape = Qt::SizeVerCursor;
    }

    // Clearing the flag also cancels a scheduled check: the timer still fires, but the slot
    // returns without looking at the cursor.
    if (region == RegionNone) {
        setRegion(RegionNone, Qt::ArrowCursor);
        m_bCheckPending = false;
        return;
    }
    if (deferred) {
        startTimer();
        return;
    }
    setRegion(region, shape);
}

void CKXFrame::setRegion(int region, Qt::CursorShape shape)
{
    m_nRegion = region;
    // The target's cursor: it shows over every frame and child of the window that sets none.
    target()->setCursor(shape);
}

void CKXFrame::clearRegion()
{
    releaseMouse();
    setRegion(RegionNone, Qt::ArrowCursor);
}

// Asks for the outer frame's zone, not for isResizing(): the press reaches this frame first, so
// the outer one has not started its resize yet. The search ends at the window.
bool CKXFrame::outerFrameResizes() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        const CKXFrame *frame = qobject_cast<const CKXFrame *>(w);
        if (frame && frame->m_bResizeable && frame->m_nRegion != RegionNone)
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

void CKXFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_nRegion != RegionNone) {
            m_bResizing = true;
        } else if (m_bMovable && !outerFrameResizes()) {
            // A press in the resize zone of a frame around this one goes on to that frame,
            // which resizes; moving here as well would drag the window instead.
            const QPoint origin = target()->frameGeometry().topLeft();
            // The offset from the window's corner to the grabbed point stays fixed during the
            // drag. With the window at (100, 50), a press at (130, 60) stores (30, 10), and a
            // pointer at (200, 90) later puts the window at (170, 80).
            m_nDragX = event->globalPos().x() - origin.x();
            m_nDragY = event->globalPos().y() - origin.y();
            m_bMoving = true;
            const QScreen *screen = QGuiApplication::primaryScreen();
            m_screenRect = screen ? screen->geometry() : QRect();
        }
    }
    QFrame::mousePressEvent(event);
}

void CKXFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_bResizing) {
        // Emitted before the flag is cleared, so a directly connected slot still sees isResizing()
        // as true.
        emit ParentResizeEnd();
        m_bResizing = false;
    }
    if (m_nRegion != RegionNone)
        clearRegion();
    m_bMoving = false;
    QFrame::mouseReleaseEvent(event);
}

void CKXFrame::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt's default handler calls mousePressEvent, so the second press of a double click sets up a
    // drag like the first, before the signal goes out.
    QFrame::mouseDoubleClickEvent(event);
    if (m_bDoubleClick)
        emit MouseDoubleClick();
}

void CKXFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bResizing)
        resizeTarget(event->globalPos());
    else if (m_bMoving)
        moveTarget(event->globalPos());
    else if (m_bResizeable)
        checkRegion(event->globalPos(), true);
    QFrame::mouseMoveEvent(event);
}

void CKXFrame::leaveEvent(QEvent *event)
{
    setRegion(RegionNone, Qt::ArrowCursor);
    QFrame::leaveEvent(event);
}

void CKXFrame::resizeTarget(const QPoint &globalPos)
{
    QWidget *t = target();
    const QPoint topLeft = t->mapToGlobal(t->rect().topLeft());
    const QPoint bottomRight = t->mapToGlobal(t->rect().bottomRight());
    QRect geometry(topLeft, bottomRight);
    const int gx = globalPos.x();
    const int gy = globalPos.y();
    const QSize minimum = t->minimumSize();
    const QSize maximum = t->maximumSize();
    // Both bounds are exclusive, and a value outside them leaves that side where it is. A target
    // of fixed size therefore does not resize: with minimum and maximum both 200, no value lies
    // between them. A corner tests its two sides separately, so one can stop while the other
    // follows the pointer.
    const auto within = [](int low, int value, int high) { return low < value && value < high; };

    const int region = m_nRegion;
    const bool left = region == RegionLeft || region == RegionTopLeft || region == RegionBottomLeft;
    const bool right
        = region == RegionRight || region == RegionBottomRight || region == RegionTopRight;
    const bool top = region == RegionTop || region == RegionTopLeft || region == RegionTopRight;
    const bool bottom
        = region == RegionBottom || region == RegionBottomLeft || region == RegionBottomRight;
    if (left && within(minimum.width(), bottomRight.x() - gx, maximum.width()))
        geometry.setLeft(gx);
    if (right && within(minimum.width(), gx - topLeft.x(), maximum.width()))
        geometry.setWidth(gx - topLeft.x());
    if (top && within(minimum.height(), bottomRight.y() - gy, maximum.height()))
        geometry.setTop(gy);
    if (bottom && within(minimum.height(), gy - topLeft.y(), maximum.height()))
        geometry.setHeight(gy - topLeft.y());

    // setGeometry takes parent coordinates for a child widget, while the rectangle so far is in
    // global ones.
    if (!t->isWindow() && t->parentWidget())
        geometry.moveTopLeft(t->parentWidget()->mapFromGlobal(geometry.topLeft()));
    t->setGeometry(geometry);
    t->repaint();
}

void CKXFrame::moveTarget(const QPoint &globalPos)
{
    QWidget *t = target();
    // The drag stays active, so once a receiver has restored the window, the next move event moves
    // it.
    if (t->isMaximized()) {
        emit RestoreWhenMaximizeMove();
        return;
    }
    int x = globalPos.x() - m_nDragX;
    int y = globalPos.y() - m_nDragY;
    // The bottom and right limits count from the screen's size, not its origin.
    if (m_nLimitTop != -1)
        y = qMax(y, m_nLimitTop);
    // The limits measure the top-left corner. With a screen height of 1080 and a limit of 40, a y
    // of 1060 leaves only 20 and becomes 1040. This runs after the top limit and wins if the two
    // conflict.
    if (m_nLimitBottom != -1 && m_screenRect.height() - y < m_nLimitBottom)
        y = m_screenRect.height() - m_nLimitBottom;
    if (m_nLimitLeft != -1)
        x = qMax(x, m_nLimitLeft);
    if (m_nLimitRight != -1 && m_screenRect.width() - x < m_nLimitRight)
        x = m_screenRect.width() - m_nLimitRight;
    t->move(x, y);
}
