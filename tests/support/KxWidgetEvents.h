#pragma once

#include <QEvent>
#include <QPoint>

class QWidget;
class QWindow;

namespace kxtest {

// Sends a hand-built mouse event at a global position to a widget; while the widget ignores it
// the application passes it on to the parents, as it does with the platform's events. Returns
// whether the event was accepted in the end.
bool sendMouse(QWidget *widget, QEvent::Type type, QPoint global,
    Qt::MouseButton button = Qt::NoButton, Qt::MouseButtons buttons = Qt::NoButton);

// A left-button press at `from`, one move to `to` with the button held, and the release there,
// all sent to `widget` (which keeps the drag, like the platform's implicit grab).
void dragLeft(QWidget *widget, QPoint from, QPoint to);

// Sends a mouse event to a native window as the platform would, so the window's own handling
// runs: the way to click outside an open pop-up, which closes it.
void sendMouseToWindow(QWindow *window, QEvent::Type type, QPoint global,
    Qt::MouseButton button = Qt::NoButton, Qt::MouseButtons buttons = Qt::NoButton);

// Sends an Enter or Leave event to a widget.
void sendHover(QWidget *widget, QEvent::Type type);

} // namespace kxtest
