#pragma once

#include <QRect>

#include <functional>

class QWidget;

namespace KxShell {

// The unread-message pop-up the tray shows while the pointer rests on its flashing icon. It lives
// with the main window's lists, so that side installs it; without hooks the tray shows none.
struct TrayPopupHooks
{
    // Makes the pop-up, without parent; null: none yet.
    std::function<QWidget *()> create;
    // Shows it beside the icon; the pointer may stay in the bridge without it hiding.
    std::function<void(QWidget *popup, const QRect &icon, const QRect &bridge)> showNearTray;
    // Rebuilds its rows after the unread list changed.
    std::function<void(QWidget *popup)> refresh;
};

void setTrayPopupHooks(TrayPopupHooks hooks);
const TrayPopupHooks &trayPopupHooks();

} // namespace KxShell
