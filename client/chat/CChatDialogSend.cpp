// The chat window: sending from the input, the send menu, quick replies and the actions on a
// stored message.
#include "chat/CChatDialog.h"

#include <QEvent>

bool CChatDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Filled by the sending work.
    return CKxGeneralDialog::eventFilter(watched, event);
}

void CChatDialog::SLOT_SendBtnClick()
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_SendMenuBtnClick()
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_EnterSendMenuAction()
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_CtrlEnterSendMenuAction()
{
    // Filled by the sending work.
}

void CChatDialog::UpdateSendShortcutChecks()
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_EasyReplyMenuClicked()
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_CancelMessage(const QString &)
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_OnResendMessage(const QString &)
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_DeleteMessage(const QString &)
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_AddFavoriteMessage(const QString &)
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_ReplyMessage(const QString &)
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_AtMember(const QString &, const QString &)
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_actionAtMember(const QString &)
{
    // Filled by the sending work.
}

void CChatDialog::SLOT_RoamingMsgGot()
{
    // Filled by the sending work.
}

void CChatDialog::Slot_EditContentChanged()
{
    // Filled by the sending work.
}
