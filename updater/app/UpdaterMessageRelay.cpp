/*
 * Delivers posted updater events to a window's message procedure. The filter sits on the window's
 * host widget, leaves other event types to the default handling, and looks the window up by its
 * stored handle for each message.
 */
#include "updater/app/UpdaterMessageRelay.h"

#include "platform/window/CWnd.h"
#include "updater/app/UpdaterMessages.h"

#include <QWidget>

UpdaterMessageRelay::UpdaterMessageRelay(CWnd *window, QObject *widget)
    : QObject(widget)
    , m_hwnd(window->GetSafeHwnd())
{
}

void UpdaterMessageRelay::Install(CWnd *window)
{
    QWidget *widget = window ? window->GetHostWidget() : nullptr;
    if (!widget)
        return;
    widget->installEventFilter(new UpdaterMessageRelay(window, widget));
}

bool UpdaterMessageRelay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != CUpdaterMessageEvent::EventType())
        return QObject::eventFilter(watched, event);
    const auto *message = static_cast<CUpdaterMessageEvent *>(event);
    // The widget outlives its window by a little: a message that comes late finds none.
    if (CWnd *window = CWnd::FromHandle(m_hwnd))
        window->SendMessage(
            message->Message(), WPARAM(message->WParam()), LPARAM(message->LParam()));
    // Consumed even when no window was found, so the widget does not get the event.
    return true;
}
