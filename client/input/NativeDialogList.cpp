#include "input/NativeDialogList.h"

#include "foundation/CNativeDialogWindowList.h"

#include <QDialog>

void registerNativeDialogWindow(QWidget *window)
{
    CNativeDialogWindowList::add(window);
}

void closeNativeDialogWindows()
{
    // A dialog takes itself out of the list while it closes: walk a copy, not the list.
    const QList<QPointer<QWidget>> windows = CNativeDialogWindowList::windows();
    for (const QPointer<QWidget> &window : windows) {
        if (!window)
            continue;
        if (auto *dialog = qobject_cast<QDialog *>(window.data()))
            dialog->reject();
        else
            window->close();
    }
}
