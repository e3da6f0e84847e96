/*
 * Draws the button through its style with a painter of its own, so text, icon and background fade
 * together by the stored opacity, which starts at 1, fully opaque.
 */
#include "controls/CKxToolButton.h"

#include <QPainter>
#include <QStyleOptionToolButton>

CKxToolButton::CKxToolButton(QWidget *parent)
    : QToolButton(parent)
    , CKxButton(QStringLiteral("QToolButton"))
{
    setProperty("vlButtonAlpha", 1);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void CKxToolButton::SetStyleToControl()
{
    applyStyleTo(this);
}

void CKxToolButton::SetButtonAlpha(double alpha)
{
    setAlpha(this, alpha, false);
}

void CKxToolButton::AnimationValueChange(const QVariant &value)
{
    setAlpha(this, value.toFloat(), true);
}

void CKxToolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(property("vlButtonAlpha").toFloat());
    QStyleOptionToolButton option;
    // Without this the style would draw a button with no text, icon or state.
    initStyleOption(&option);
    style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
}
