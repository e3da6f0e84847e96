#include "platform/CWindowFacility.h"

#include <QWindow>

IWindowFacility::~IWindowFacility() = default;

void CWindowFacility::bringToFront(QWindow *window)
{
    if (!window)
        return;
    // What QWidget::raise() and activateWindow() do for a top-level widget.
    window->raise();
    window->requestActivate();
}

void CWindowFacility::removeDropShadow(QWindow *window)
{
    if (!window)
        return;
    // A hint on the existing native window; changing the widget's flags would create a new one.
    window->setFlags(window->flags() | Qt::NoDropShadowWindowHint);
}
