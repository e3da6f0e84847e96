/*
 * Delivers hand-built Qt events straight to a chosen receiver with sendEvent, so the handlers have
 * run by the time a call returns. Global positions are mapped into the receiver's own coordinates,
 * and no hit test picks another widget.
 */
#include "KxWidgetEvents.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace kxtest {

bool sendMouse(QWidget *widget, QEvent::Type type, QPoint global, Qt::MouseButton button,
    Qt::MouseButtons buttons)
{
    QMouseEvent event(type, widget->mapFromGlobal(global), widget->window()->mapFromGlobal(global),
        global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

void dragLeft(QWidget *widget, QPoint from, QPoint to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // A move names no button of its own, only those held; the release names the left button with a
    // held set that is already empty.
    sendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void sendMouseToWindow(QWindow *window, QEvent::Type type, QPoint global, Qt::MouseButton button,
    Qt::MouseButtons buttons)
{
    const QPointF local = window->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &event);
}

void sendHover(QWidget *widget, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(widget, &event);
}

} // namespace kxtest
