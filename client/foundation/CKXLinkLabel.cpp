#include "foundation/CKXLinkLabel.h"

#include <QMouseEvent>

CKXLinkLabel::CKXLinkLabel(QWidget *parent)
    : CKxLineEdit(parent)
{
    setReadOnly(true);
}

CKXLinkLabel::~CKXLinkLabel() = default;

void CKXLinkLabel::enterEvent(QEvent *event)
{
    emit enter();
    setCursor(Qt::PointingHandCursor);
    CKxLineEdit::enterEvent(event);
}

void CKXLinkLabel::leaveEvent(QEvent *event)
{
    emit leave();
    setCursor(Qt::ArrowCursor);
    CKxLineEdit::leaveEvent(event);
}

void CKXLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    CKxLineEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || hasSelectedText())
        return;
    // A click before the first or after the last character is no click on the link.
    const int position = cursorPosition();
    if (position > 0 && position < text().length())
        emit anchorClicked(text());
}
