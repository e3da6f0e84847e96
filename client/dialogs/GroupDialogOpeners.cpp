/*
 * Makes the windows the main window asks for and returns each one to it. They differ in who shows
 * them: the search window is shown here, the contact request by its caller, the rename by its own
 * initialisation.
 */
#include "dialogs/GroupDialogOpeners.h"

#include "dialogs/AddFriendDialog.h"
#include "dialogs/CAddFriendRequestDialog.h"
#include "dialogs/CSubjectEditDlg.h"
#include "foundation/ClientServices.h"

namespace KxDialogs {

AddFriendDialog *openAddFriendDialog(int tab)
{
    auto *dialog = new AddFriendDialog(nullptr);
    dialog->setCurrentTab(tab);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

CAddFriendRequestDialog *newFriendRequestDialog(const QString &jid)
{
    auto *dialog = new CAddFriendRequestDialog(nullptr);
    // Set before returning, so that the contact is known when the caller shows the window.
    dialog->m_strJid = jid;
    return dialog;
}

CSubjectEditDlg *openSubjectEditDialog(const QString &discussionId)
{
    auto *dialog = new CSubjectEditDlg(
        nullptr, QString(), QString(), 0, KxClient::scaled(344), KxClient::scaled(178));
    dialog->InitDiscussionSubject(discussionId);
    return dialog;
}

} // namespace KxDialogs
