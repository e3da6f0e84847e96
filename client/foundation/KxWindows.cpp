#include "foundation/KxWindows.h"

bool IsWindow(WId windowId)
{
    if (!windowId)
        return false;
    const QWidget *widget = QWidget::find(windowId);
    return widget && widget->internalWinId() == windowId
        && widget->testAttribute(Qt::WA_WState_Created);
}
