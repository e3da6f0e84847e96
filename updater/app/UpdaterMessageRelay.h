#pragma once

#include "platform/window/WindowTypes.h"

#include <QObject>

class CWnd;

// Hands the updater's messages (CUpdaterMessageEvent, posted to a window's widget from any
// thread) to the window's procedure on the UI thread, as the window's own messages. It lives
// on the widget and goes with it.
class UpdaterMessageRelay : public QObject
{
public:
    // Installs a relay on the window's widget; nothing without one.
    static void Install(CWnd *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    UpdaterMessageRelay(CWnd *window, QObject *widget);
    HWND m_hwnd;
};
