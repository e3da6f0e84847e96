#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The file dialogs open now, in the order they opened, each once, so that sign-out and exit can
// cancel them (closeNativeDialogWindows). Created with its first user, the file dialogs. GUI
// thread only.
class CNativeDialogWindowList
{
public:
    // False for null or a window already listed.
    static bool add(QWidget *window);
    // False when the window was not listed.
    static bool remove(QWidget *window);
    // A copy of the list without the windows that were deleted meanwhile.
    static QList<QPointer<QWidget>> windows();
    static bool contains(const QWidget *window);
};
