/*
 * Turns mouse drags into scrolling through an event filter that the area installs on itself. A
 * press stores its position, the first move with the left button held sets the drag's anchor,
 * later moves scroll, and the release ends the drag. With drag scrolling off, everything goes to
 * the base class and closeDialog is not emitted.
 */
#include "foundation/CKxScrollArea.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

CKxScrollArea::CKxScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    installEventFilter(this);
}

CKxScrollArea::~CKxScrollArea() = default;

bool CKxScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this || !m_bDragScroll)
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressPos = static_cast<QMouseEvent *>(event)->globalPos();
        return true;
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!(mouse->buttons() & Qt::LeftButton))
            return true;
        const QPoint pos = mouse->globalPos();
        if (!m_bDragging) {
            m_bDragging = true;
            m_bDragMoved = false;
            m_lastPos = pos;
            return true;
        }
        // m_lastPos stays put below the threshold: moves of 2, 2 and 2 pixels measure 2, 4 and 6,
        // and the third scrolls by all 6.
        const int dx = pos.x() - m_lastPos.x();
        const int dy = pos.y() - m_lastPos.y();
        // Small moves add up until the drag is one.
        if (!m_bDragMoved && std::abs(dx) <= DragThreshold && std::abs(dy) <= DragThreshold)
            return false;
        m_bDragMoved = true;
        // Subtracted so that the content follows the pointer: dragging down lowers the scroll
        // value.
        verticalScrollBar()->setValue(verticalScrollBar()->value() - dy);
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - dx);
        m_lastPos = pos;
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_bDragging = false;
        // Exact comparison: a release even one pixel away is no click.
        if (static_cast<QMouseEvent *>(event)->globalPos() == m_pressPos)
            emit closeDialog();
        return true;
    default:
        return QScrollArea::eventFilter(watched, event);
    }
}

void CKxScrollArea::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}
