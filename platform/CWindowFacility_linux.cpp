#include "platform/CWindowFacility.h"

#include <QWindow>
#include <QX11Info>

IWindowFacility::~IWindowFacility() = default;

bool IWindowFacility::isCompositingManagerRunning()
{
    return false;
}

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

bool CWindowFacility::isCompositingManagerRunning()
{
    // Off X11 (offscreen, for one) nothing composites the windows.
    return QX11Info::isPlatformX11() && QX11Info::isCompositingManagerRunning();
}

void CWindowFacility::keepAboveWithoutFocus(QWindow *window)
{
    if (!window)
        return;
    // The window manager reads both from the window's state and hints before it maps it.
    window->setFlags(window->flags() | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    if (window->isVisible())
        window->raise();
}
