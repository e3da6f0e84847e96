#pragma once

#include <QString>

class AddFriendDialog;
class CAddFriendRequestDialog;
class CSubjectEditDlg;

// What the main window's window factory makes for its openers, each as the opener needs it:
// a new top-level window without parent. The main window keeps the pointer, connects sigDelete
// (and changeItem) and deletes an earlier one itself. GUI thread.
namespace KxDialogs {

// The search window on its tab (0 service numbers, 1 groups), shown and brought to the front.
AddFriendDialog *openAddFriendDialog(int tab);
// The contact-group choice for a contact that is not in the roster yet, not shown: the main
// window registers it under (jid, 19), which shows it.
CAddFriendRequestDialog *newFriendRequestDialog(const QString &jid);
// The rename of a discussion, shown when the group model holds it (else it stays hidden).
CSubjectEditDlg *openSubjectEditDialog(const QString &discussionId);

} // namespace KxDialogs
