#pragma once

#include <QList>
#include <QString>

class CDialogManager;
class CKxGeneralDialog;
class QWidget;

// What the windows below the main window reach of it: the main window itself and its dialog
// registries, installed by the main window while it lives; and the services of the application
// object that lean on them. GUI thread.
namespace KxClient {

// The main window's registries, in the order it makes them.
enum MainDialogRegistry {
    // Replacing off: the information windows, and the boxes of ShowMessageBox and execDialog.
    InformationRegistry = 0,
    NoticeRegistry = 1,
    HelperPageRegistry = 2,
    SendNoticeRegistry = 3,
    AddContactRegistry = 4,
};

// The main window installs itself and its registries; removeMainWindow with the same window
// takes them away again (its destructor). Pointers are guarded: a registry deleted on its own
// is not handed out.
void installMainWindow(QWidget *mainWindow, const QList<CDialogManager *> &registries);
void removeMainWindow(QWidget *mainWindow);
// The installed main window, or null.
QWidget *mainWindow();
// A registry of the installed main window, or null.
CDialogManager *mainDialogRegistry(int index = InformationRegistry);

// The user touched keyboard or mouse in one of the client's windows: the idle source the idle
// sign-out reads starts counting again (KxPlatform::idleTime).
void updateLastActiveTime();

// A modal notice: a box with an empty title and one OK button, 344 x 178 times the UI factor,
// run through execDialog; returns its result.
int showNotice(const QString &text);
// Runs a dialog modally, registered with the main window's first registry as a message box
// while it runs when there is a main window; that registry closes and deletes it afterwards
// (the dialog is then gone). Without a main window it is only run. Returns the dialog's result.
int execDialog(CKxGeneralDialog *dialog);

} // namespace KxClient
