/*
 * Turns drags, moves and arrow keys into one region and tells what a point touches. Two corners,
 * in whatever order they were dragged, are the source; normalise() derives the sorted rectangle,
 * its size and the handle points from them. setEnd(), moveBy() and a successful stepBy() run it,
 * whereas a new anchor alone changes nothing visible until the end is set. The pointer is kept
 * apart and decides only the magnifier's place.
 */
#include "tools/CSelectionRect.h"

#include <cmath>

namespace {

// Within two pixels either side, bounds included.
bool near(int coordinate, int line)
{
    return std::fabs(double(coordinate) - double(line)) <= 2.0;
}

} // namespace

CSelectionRect::CSelectionRect(int limitX, int limitY, int pointerX, int pointerY)
    : m_pointer(pointerX, pointerY)
    , m_nLimitX(limitX)
    , m_nLimitY(limitY)
{
}

void CSelectionRect::setEnd(int x, int y)
{
    m_end = QPoint(x, y);
    normalise();
}

void CSelectionRect::normalise()
{
    const int left = qMin(m_anchor.x(), m_end.x());
    const int right = qMax(m_anchor.x(), m_end.x());
    const int top = qMin(m_anchor.y(), m_end.y());
    const int bottom = qMax(m_anchor.y(), m_end.y());
    const int middleX = (left + right) / 2;
    const int middleY = (top + bottom) / 2;
    m_topLeft = QPoint(left, top);
    m_topMiddle = QPoint(middleX, top);
    m_topRight = QPoint(right, top);
    m_leftMiddle = QPoint(left, middleY);
    m_rightMiddle = QPoint(right, middleY);
    m_bottomLeft = QPoint(left, bottom);
    m_bottomMiddle = QPoint(middleX, bottom);
    m_bottomRight = QPoint(right, bottom);
    // One less than QRect's own inclusive size: sides at 10 and 15 give 5 here, while
    // m_rect.width() is 6.
    m_nWidth = right - left;
    m_nHeight = bottom - top;
    m_rect = QRect(QPoint(left, top), QPoint(right, bottom));
}

void CSelectionRect::moveBy(int dx, int dy)
{
    // One axis at a time: the near side stops at 0, the far side at the limit, and the side
    // that stopped keeps its place while the other one has moved (or returns to it).
    const auto move = [](int &low, int &high, int delta, int limit) {
        // low is already shifted when the far side is checked. With a limit of 100, 20..50 moved
        // by 60 becomes 80..110 and ends as 20..100; moved by -30 it ends as 0..50.
        const int oldLow = low;
        if (low + delta < 0) {
            low = 0;
            return;
        }
        low += delta;
        high += delta;
        if (high > limit) {
            high = limit;
            low = oldLow;
        }
    };
    int left = m_rect.left();
    int right = m_rect.right();
    int top = m_rect.top();
    int bottom = m_rect.bottom();
    move(left, right, dx, m_nLimitX);
    move(top, bottom, dy, m_nLimitY);
    m_anchor = QPoint(left, top);
    m_end = QPoint(right, bottom);
    normalise();
}

int CSelectionRect::hitTest(int x, int y) const
{
    const bool nearLeft = near(x, m_rect.left());
    const bool nearRight = near(x, m_rect.right());
    const bool nearTop = near(y, m_rect.top());
    const bool nearBottom = near(y, m_rect.bottom());
    if (nearLeft && nearTop)
        return TopLeft;
    if (nearRight && nearTop)
        return TopRight;
    if (nearLeft && nearBottom)
        return BottomLeft;
    if (nearRight && nearBottom)
        return BottomRight;
    // In a region so narrow that both sides match, right wins over left: with sides at 10 and 13,
    // x = 11 gives RightEdge. Likewise top wins over bottom.
    if (nearRight)
        return RightEdge;
    if (nearLeft)
        return LeftEdge;
    if (nearTop)
        return TopEdge;
    if (nearBottom)
        return BottomEdge;
    return None;
}

bool CSelectionRect::contains(int x, int y) const
{
    // A point one pixel inside the border passes here and also hits an edge in hitTest(), which
    // never returns Inside, so the caller's order of the two tests decides.
    return m_rect.left() < x && x < m_rect.right() && m_rect.top() < y && y < m_rect.bottom();
}

int CSelectionRect::magnifierQuadrant(int margin) const
{
    const int x = m_nLimitX - margin;
    const int y = m_nLimitY - margin;
    if (m_pointer.x() < x && m_pointer.y() < y)
        return 0;
    if (m_pointer.x() > x && m_pointer.y() > y)
        return 3;
    // Takes pointers lying exactly on a line too: with limits of 999 and a margin of 150 both
    // lines are at 849, so (849, 900) gives 2 and (800, 849) falls through to 1.
    if (m_pointer.x() >= x)
        return 2;
    return 1;
}

Qt::CursorShape CSelectionRect::cursorFor(int kind)
{
    switch (kind) {
    case RightEdge:
    case LeftEdge:
        return Qt::SizeHorCursor;
    case BottomEdge:
    case TopEdge:
        return Qt::SizeVerCursor;
    case BottomRight:
    case TopLeft:
        return Qt::SizeFDiagCursor;
    case TopRight:
    case BottomLeft:
        return Qt::SizeBDiagCursor;
    case Inside:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

bool CSelectionRect::stepBy(int dx, int dy)
{
    // Unlike moveBy(), a step that would cross a limit is refused whole, so the size never
    // changes. The anchor is set first because setEnd() recomputes from it.
    const QRect moved = m_rect.translated(dx, dy);
    if ((dx == 0 && dy == 0) || moved.left() < 0 || moved.top() < 0 || moved.right() > m_nLimitX
        || moved.bottom() > m_nLimitY)
        return false;
    setAnchor(moved.left(), moved.top());
    setEnd(moved.right(), moved.bottom());
    return true;
}

QPoint CSelectionRect::arrowKeyStep(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return QPoint(-1, 0);
    case Qt::Key_Right:
        return QPoint(1, 0);
    case Qt::Key_Up:
        return QPoint(0, -1);
    case Qt::Key_Down:
        return QPoint(0, 1);
    default:
        return QPoint();
    }
}
