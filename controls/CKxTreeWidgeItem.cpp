/*
 * Passes mouse events on to QWidget unchanged and reports the pointer's entry and exit through
 * signals that carry the widget itself, so one slot can serve many items.
 */
#include "controls/CKxTreeWidgeItem.h"

#include <QMetaType>

CKxTreeWidgeItem::CKxTreeWidgeItem(QWidget *parent)
    : QWidget(parent)
{
    // The signals can be queued.
    qRegisterMetaType<QWidget *>("QWidget*");
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
}

void CKxTreeWidgeItem::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
}

void CKxTreeWidgeItem::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
}

void CKxTreeWidgeItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
}

void CKxTreeWidgeItem::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
}

void CKxTreeWidgeItem::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    emit mouse_enter(this);
}

void CKxTreeWidgeItem::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit mouse_leave(this);
}
