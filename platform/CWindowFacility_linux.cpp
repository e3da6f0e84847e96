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

void CWindowFacility::setTopMost(QWindow *window, bool on)
{
    if (!window)
        return;
    // On a mapped window the flag becomes the _NET_WM_STATE_ABOVE request to the window
    // manager; the window is neither re-created nor moved.
    const Qt::WindowFlags flags = window->flags();
    window->setFlags(on ? flags | Qt::WindowStaysOnTopHint : flags & ~Qt::WindowStaysOnTopHint);
    if (on && window->isVisible())
        window->raise();
}

bool IWindowFacility::isImeKeyboardLayout()
{
    return false;
}

bool CWindowFacility::isImeKeyboardLayout()
{
    QString module = qEnvironmentVariable("QT_IM_MODULE").trimmed().toLower();
    if (module.isEmpty()) {
        const QString modifiers = qEnvironmentVariable("XMODIFIERS");
        const int at = modifiers.indexOf(QLatin1String("@im="));
        if (at < 0)
            return false;
        module = modifiers.mid(at + 4).section(QLatin1Char('@'), 0, 0).trimmed().toLower();
    }
    return !module.isEmpty() && module != QLatin1String("none")
        && module != QLatin1String("compose") && module != QLatin1String("simple");
}
