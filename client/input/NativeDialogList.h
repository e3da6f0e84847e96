#pragma once

class QWidget;

// Entering a file dialog in the list of open ones, and cancelling them all at sign-out and exit
// (the list itself: CNativeDialogWindowList). GUI thread.

// Appends the dialog unless it is listed already.
void registerNativeDialogWindow(QWidget *window);
// Cancels every listed dialog; each one's modal call then returns false. Dialogs that leave the
// list while they close do not make the others be skipped.
void closeNativeDialogWindows();
