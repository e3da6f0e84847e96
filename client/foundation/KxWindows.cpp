/*
 * Checks a stored window id against Qt's live widgets.
 */
#include "foundation/KxWindows.h"

#include <QWindow>

bool IsWindow(WId windowId)
{
    if (!windowId)
        return false;
    const QWidget *widget = QWidget::find(windowId);
    // internalWinId only reads the id, whereas winId could create a native window.
    if (!widget || widget->internalWinId() != windowId
        || !widget->testAttribute(Qt::WA_WState_Created))
        return false;
    const QWindow *window = widget->windowHandle();
    return window && window->handle();
}
