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
    CKxButton::SetStyleToControl();
    setStyleSheet(composedStyleSheet());
}

void CKxToolButton::SetButtonAlpha(double alpha)
{
    setProperty("vlButtonAlpha", alpha);
}

void CKxToolButton::AnimationValueChange(const QVariant &value)
{
    setProperty("vlButtonAlpha", value.toFloat());
    repaint();
}

void CKxToolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(property("vlButtonAlpha").toFloat());
    QStyleOptionToolButton option;
    initStyleOption(&option);
    style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
}
