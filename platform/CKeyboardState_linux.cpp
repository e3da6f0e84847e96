#include "platform/CKeyboardState.h"

#include <QGuiApplication>
#include <QX11Info>

#include <X11/XKBlib.h>

bool KxKeyboardState::isCapsLockOn()
{
    if (!QX11Info::isPlatformX11())
        return false;
    Display *display = QX11Info::display();
    if (!display)
        return false;
    unsigned int indicators = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) != Success)
        return false;
    // Caps Lock is the first indicator of the core keyboard.
    return (indicators & 1u) != 0;
}
