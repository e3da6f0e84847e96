/*
 * Paints the button itself so that opacity and icon scaling can be applied, and reports left
 * presses and tooltip requests as signals before the base class handles them.
 */
#include "controls/CKxPushButton.h"

#include "controls/CKxControls.h"
#include "controls/KxFactorIcon.h"
#include "controls/KxToolTip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

CKxPushButton::CKxPushButton(QWidget *parent)
    : QPushButton(parent)
    , CKxButton(QStringLiteral("QPushButton"))
{
    // Needed before the first paint: a missing property reads as 0, which would draw the button
    // fully transparent.
    setProperty("vlButtonAlpha", 1);
    SetTextAlign(VL_BTN_TEXT_CENTER);
}

void CKxPushButton::SetStyleToControl()
{
    applyStyleTo(this);
}

void CKxPushButton::SetButtonAlpha(double alpha)
{
    setAlpha(this, alpha, false);
}

void CKxPushButton::AnimationValueChange(const QVariant &value)
{
    setAlpha(this, value.toFloat(), true);
}

bool CKxPushButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // Sent before the tip is shown, so a directly connected slot can still change the tip
        // text.
        emit SigtoolTip();
        if (KxControls::showOwnToolTip(this, event))
            return true;
    }
    return QPushButton::event(event);
}

void CKxPushButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit buttonPressEvent();
    QPushButton::mousePressEvent(event);
}

void CKxPushButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(property("vlButtonAlpha").toFloat());
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the option's copy changes; the button keeps its own icon, so the scaling does not build
    // up over repaints.
    option.icon = KxControls::factorIcon(option.icon, CKxControls::getUIFactor());
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
}
