/*
 * Turns enter, leave and button-release events into signals, emitted before the base label handles
 * the event. A directly connected slot must not delete the label, which is still used afterwards.
 */
#include "controls/CKXClickLabel.h"

#include <QMouseEvent>

CKXClickLabel::CKXClickLabel(QWidget *parent)
    : CKxLabel(parent)
{
}

void CKXClickLabel::enterEvent(QEvent *event)
{
    emit enter();
    CKxLabel::enterEvent(event);
}

void CKXClickLabel::leaveEvent(QEvent *event)
{
    emit leave();
    CKxLabel::leaveEvent(event);
}

void CKXClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    else if (event->button() == Qt::RightButton)
        emit showcontextMenu(nullptr);
    CKxLabel::mouseReleaseEvent(event);
}
