/*
 * A black widget that passes keyboard focus straight on to its first visible direct child that
 * accepts focus, keeping the original focus reason.
 */
#include "tools/CKxVNCHostWindow.h"

#include <QFocusEvent>
#include <QPalette>

CKxVNCHostWindow::CKxVNCHostWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VNCTest"));
    setFocusPolicy(Qt::StrongFocus);
    // Dark until a viewer window covers it.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    setPalette(dark);
    setAutoFillBackground(true);
}

void CKxVNCHostWindow::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Without a suitable child the loop ends and focus stays here.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && child->focusPolicy() != Qt::NoFocus) {
            child->setFocus(event->reason());
            return;
        }
    }
}
