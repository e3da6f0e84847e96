/*
 * Mirrors the placeholder's events onto the target window. Moves, resizes and the window moves
 * passed on by followWindowMove end in updateTargetGeometry, while show, hide and close are
 * repeated on the target directly. The QPointer turns null when the target is deleted elsewhere,
 * so each use checks it first.
 */
#include "servicenumbers/CImStickyWidget.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>

CImStickyWidget::CImStickyWidget(QWidget *target, QWidget *parent)
    : QWidget(parent)
    , m_pTarget(target)
{
}

CImStickyWidget::~CImStickyWidget() = default;

void CImStickyWidget::updateTargetGeometry()
{
    if (!m_pTarget)
        return;
    // Screen coordinates, because the target is a top-level window.
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    m_pTarget->resize(size());
    m_pTarget->move(topLeft);
}

// Keys stop at the placeholder: the browser window above it takes its own.
void CImStickyWidget::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

void CImStickyWidget::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}

void CImStickyWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    updateTargetGeometry();
}

void CImStickyWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTargetGeometry();
}

void CImStickyWidget::showEvent(QShowEvent *event)
{
    if (m_pTarget) {
        // Placed before it is shown, so the target does not appear at its old position first.
        updateTargetGeometry();
        m_pTarget->show();
        m_pTarget->raise();
    }
    QWidget::showEvent(event);
}

void CImStickyWidget::hideEvent(QHideEvent *event)
{
    if (m_pTarget)
        m_pTarget->hide();
    QWidget::hideEvent(event);
}

void CImStickyWidget::closeEvent(QCloseEvent *event)
{
    if (m_pTarget)
        m_pTarget->close();
    QWidget::closeEvent(event);
}
