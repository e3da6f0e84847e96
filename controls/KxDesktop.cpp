/*
 * Answers the desktop width from an installed function if there is one, otherwise from the
 * screens.
 */
#include "controls/KxDesktop.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

std::function<int()> g_desktopWidth;

} // namespace

namespace KxControls {

int desktopWidth()
{
    if (g_desktopWidth)
        return g_desktopWidth();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The virtual geometry spans the screens placed side by side: two of 1920 pixels give 3840.
    return screen ? screen->virtualGeometry().width() : 0;
}

std::function<int()> setDesktopWidthSource(std::function<int()> source)
{
    std::function<int()> previous = std::move(g_desktopWidth);
    g_desktopWidth = std::move(source);
    return previous;
}

} // namespace KxControls
