#include "platform/CWindowFacility.h"

#include <QGuiApplication>
#include <QScreen>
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

void IWindowFacility::alert(QWindow *window)
{
    // The window manager marks the window urgent (the X11 urgency hint).
    if (window && !window->isActive())
        window->alert(0);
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

TaskbarPlace TaskbarPlace::fromScreen(const QRect &screen, const QRect &available)
{
    TaskbarPlace place;
    place.workArea = available;
    if (available.top() > screen.top()) {
        place.edge = Top;
        place.rect
            = QRect(screen.left(), screen.top(), screen.width(), available.top() - screen.top());
    } else if (available.left() > screen.left()) {
        place.edge = Left;
        place.rect
            = QRect(screen.left(), screen.top(), available.left() - screen.left(), screen.height());
    } else if (available.right() < screen.right()) {
        place.edge = Right;
        place.rect = QRect(available.right() + 1, screen.top(), screen.right() - available.right(),
            screen.height());
    } else {
        // Also a screen without a panel: an empty bar just below it.
        place.edge = Bottom;
        place.rect = QRect(screen.left(), available.bottom() + 1, screen.width(),
            screen.bottom() - available.bottom());
    }
    return place;
}

TaskbarPlace IWindowFacility::taskbarPlace()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return TaskbarPlace();
    return TaskbarPlace::fromScreen(screen->geometry(), screen->availableGeometry());
}
