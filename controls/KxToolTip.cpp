/*
 * Answers a widget's tool-tip event by showing the widget's own text.
 */
#include "controls/KxToolTip.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace KxControls {

bool showOwnToolTip(QWidget *widget, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || widget->toolTip().isEmpty())
        return false;
    // The type check above is what makes this cast valid.
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), widget->toolTip());
    return true;
}

} // namespace KxControls
