#pragma once

#include <QString>

#include <functional>

class QWidget;

// What the login form, the tray and the windows below the main window call on it: the one narrow
// way they reach it. The main window implements it; the program installs a factory for it, so the
// shell never includes the main window's headers. Tests install recording ones.
class IMainDialog
{
public:
    virtual ~IMainDialog();

    // The window itself (shown, hidden, parented, deleted through it).
    virtual QWidget *widget() = 0;
    // Shows the window normal and raised.
    virtual void ShowMainDialog() = 0;
    // Fills the signed-in user's information.
    virtual void initUserInfo() = 0;
    // The own head photo again (grey while offline).
    virtual void updateMyHeadPhoto() = 0;
    // Deletes the helper-page registry with the dialogs it holds.
    virtual void deleteDialogManager() = 0;
    // Opens the chat of a user or group id.
    virtual void openChat(const QString &id) = 0;
    // Opens the list of who has read a sent message.
    virtual void showMessageConfirm(const QString &msgId) = 0;

    // The main window installed while it lives, or null. GUI thread.
    static IMainDialog *installed();
    // Installs the main window (null to remove it).
    static void install(IMainDialog *dialog);
};

namespace KxShell {

// Makes the main window under a parent; null: none is made.
using MainDialogFactory = std::function<IMainDialog *(QWidget *parent)>;

// Installed by the program before the login form exists; an empty factory (the default) leaves
// the client without a main window: a login then only hides the login form.
void setMainDialogFactory(MainDialogFactory factory);
const MainDialogFactory &mainDialogFactory();

} // namespace KxShell
