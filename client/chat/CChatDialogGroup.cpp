// The chat window's group and discussion commands: the user's rights in a group and what they
// allow (settings menu, invite button, shared files, the announcement's edit button), dismissing
// and leaving, inviting, the discussion buttons and the bulletin notice.
#include "chat/CChatDialog.h"

#include "chat/CKXAnnounce.h"
#include "chat/CKXChatMainTab.h"
#include "chat/ChatDialogShared.h"
#include "chat/QuestionBox.h"

#include "controls/CKxMenu.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxPushButtonEx.h"
#include "fileshare/CKXFileShare.h"
#include "mainwindow/CMainDialog.h"
#include "messageview/CKXWebView.h"
#include "messageview/transfer/CKxMsgSender.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"
#include "store/messages/CMessageItem.h"
#include "teams/CTeamMemberParam.h"
#include "teams/CTeamParam.h"

#include <QAction>

using chatwin::ids;
using chatwin::skin;

namespace {

// The signed-in user's id, or the window's own id without an account.
QString userId(const QString &ownId)
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getUserId() : ownId;
}

// The group's member accounts in the model's order.
QStringList memberAccounts(const QString &groupId)
{
    // An empty list can mean no group model as well as no members; callers cannot tell the two
    // apart.
    QStringList accounts;
    CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
    if (!groups)
        return accounts;
    QList<CTeamMemberParam> members;
    groups->getGroupMembers(groupId, members);
    for (const CTeamMemberParam &member : qAsConst(members))
        accounts << QString::fromStdString(member.getAccount());
    return accounts;
}

} // namespace

// Works out the user's rights once, applies them to the tab, shared files, announcement and invite
// button, then builds the menu from them. Nothing here follows later changes, so it has to run
// again when a role or a team setting changes.
void CChatDialog::CreateGroupMenu()
{
    if (m_nChatType != 1)
        return;
    const QString me = userId(m_strOwnId);
    CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
    CTeamMemberParam record;
    const bool member = groups && !me.isEmpty() && groups->findGroupMember(m_strJid, me, record);
    CTeamParam team;
    const bool known = groups && groups->findGroupByID(m_strJid, team);
    // Either source is enough: the role in the member record or the owner id of the team. An owner
    // whose member record is not found still gets the owner's menu. The test for an empty id
    // matters because an empty id would equal an empty owner and make the user an owner.
    const bool owner = (member && record.getRole() == CTeamMemberParam::ROLE_OWNER)
        || (known && !me.isEmpty() && QString::fromStdString(team.getOwner()) == me);
    const bool manager = member && record.getRole() == CTeamMemberParam::ROLE_MANAGER;
    const bool mayManage = owner || manager;
    const bool membersMayInvite = known && team.getEnableMemberInvite();
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    const bool fileAccess = account && account->GetUserPrivileges().getFileAccess();

    // This tab depends on the account's file privilege, not on the role in the group.
    if (m_pMainTab)
        m_pMainTab->SetTabVisible(1, fileAccess);
    if (m_pFileShare)
        m_pFileShare->SetMyRole(mayManage);
    if (m_pAnnounce)
        m_pAnnounce->SetEableEditAnnounce(mayManage);
    // A plain member of a group with member invites enabled sees this button, although mayManage
    // is false and the announcement stays closed to editing.
    if (m_pInviteMemberBtn)
        m_pInviteMemberBtn->setVisible(mayManage || membersMayInvite);

    // The entries depend on the role, so the menu is rebuilt, not edited. Deleting null does
    // nothing, and the pointer is replaced at once, so it does not dangle.
    delete m_pGroupMenu;
    m_pGroupMenu = new CKxMenu(this, false);
    m_pGroupMenu->setBgImage(skin(QStringLiteral("/menu/menu2.png"), ":/Menu"));
    // Taking the slot as a member pointer lets the compiler reject an entry whose slot does not
    // exist or has another signature.
    const auto entry = [this](const char *key, void (CChatDialog::*slot)()) {
        QAction *action = m_pGroupMenu->addAction(ids(key));
        connect(action, &QAction::triggered, this, slot);
    };
    // A manager gets the same menu as a plain member; the extra rights of that role lie in the
    // settings made above.
    if (owner) {
        entry("IDS_CHAT_DIALOG_MODIFYGROUPINFORMATION",
            &CChatDialog::SLOT_ModifyGroupSettingMenuClick);
        entry("IDS_MENU_GROUP_DISSOLUTION", &CChatDialog::SLOT_GroupSettingDismissClick);
    } else {
        entry("IDS_CHAT_DIALOG_READGROUPINFORMATION",
            &CChatDialog::SLOT_BrowserGroupSettingMenuClick);
        entry("IDS_CHAT_DIALOG_EXITGROUPIN", &CChatDialog::SLOT_GroupSettingExitClick);
    }
}

void CChatDialog::SLOT_SettingMenuClicked()
{
    if (!m_pGroupMenu || !m_pSettingMenuBtn)
        return;
    // The menu is placed in screen coordinates, so the button's lower left corner is mapped first.
    // Half the menu's width is then taken off, centring it on that corner: with x at 500 and a
    // width of 160 it starts at 420.
    const QPoint corner = m_pSettingMenuBtn->mapToGlobal(QPoint(0, m_pSettingMenuBtn->height()));
    // The menu's own width, not the default of a menu that never showed.
    m_pGroupMenu->adjustSize();
    // The 12-pixel drop is the same at every factor.
    m_pGroupMenu->move(corner.x() - m_pGroupMenu->width() / 2, corner.y() + 12);
    m_pGroupMenu->show();
}

void CChatDialog::SLOT_GroupSettingBtnClick()
{
    if (m_pMainDialog)
        m_pMainDialog->showGroupSetting(m_strJid, 0);
}

void CChatDialog::SLOT_BrowserGroupSettingMenuClick()
{
    SLOT_GroupSettingBtnClick();
}

void CChatDialog::SLOT_ModifyGroupSettingMenuClick()
{
    if (m_pMainDialog)
        m_pMainDialog->showGroupSetting(m_strJid, 2);
}

// The connection is checked before the question, so an offline user is not asked to confirm
// something that cannot be sent.
void CChatDialog::askAndLeaveGroup(bool dismiss)
{
    if (!sendingOnline())
        return;
    if (!ShowQuestionBox(
            this, ids(dismiss ? "IDS_DISMISS_GROUP_QUESTION" : "IDS_EXIT_GROUP_QUESTION")))
        return;
    CIMGroupHandler *teams = CIMBussHandlers::GetInstance()->GetGroupHandler();
    if (!teams) {
        qCWarning(lcKxChat) << "no team handler: the group" << m_strJid << "stays as it is";
        return;
    }
    // The window closes when the main window learns that the group is gone.
    const int sequence = dismiss ? teams->dismissGroup(m_strJid) : teams->leaveGroup(m_strJid);
    // Only a negative number counts as a failure to send. Any other value says nothing yet about
    // whether the group was left or dismissed.
    if (sequence < 0)
        qCWarning(lcKxChat) << (dismiss ? "dismissing" : "leaving") << m_strJid
                            << "could not be sent:" << sequence;
}

void CChatDialog::SLOT_GroupSettingDismissClick()
{
    askAndLeaveGroup(true);
}

void CChatDialog::SLOT_GroupSettingExitClick()
{
    askAndLeaveGroup(false);
}

void CChatDialog::SLOT_GroupSettingMemberClick()
{
    // The current members go along with the group's id, whereas SLOT_InviteDiscussBtnClick passes
    // two empty lists.
    if (m_pMainDialog)
        m_pMainDialog->showNewGroupDialog(
            QStringList(), memberAccounts(m_strJid), false, m_strJid, false);
}

void CChatDialog::SLOT_MainTabChanged(int key)
{
    // The shared files are loaded once, at the first change to tab 1. The flag is set before
    // loading, so a tab change raised meanwhile does not load them twice; while there is no
    // m_pFileShare it stays false and a later change can still load.
    if (key != 1 || m_bFileShareLoaded || !m_pFileShare)
        return;
    m_bFileShareLoaded = true;
    m_pFileShare->ShowFileShare();
}

void CChatDialog::SLOT_MainTabClicked(int key)
{
    // Key 2 needs no more than the connection check, whose answer is not used; key 3 works as a
    // button that opens the invitation.
    if (key == 2)
        sendingOnline();
    else if (key == 3)
        SLOT_GroupSettingMemberClick();
}

void CChatDialog::SLOT_CreateCommunicationBtnClick()
{
    if (!sendingOnline() || !m_pMainDialog)
        return;
    // The chat partner's id goes in as the first list and the group id stays empty.
    // SLOT_InviteDiscussBtnClick does the reverse, naming this chat as the group.
    m_pMainDialog->showNewGroupDialog(
        QStringList { m_strJid }, QStringList(), true, QString(), true);
}

void CChatDialog::SLOT_InviteDiscussBtnClick()
{
    if (!sendingOnline() || !m_pMainDialog)
        return;
    m_pMainDialog->showNewGroupDialog(QStringList(), QStringList(), false, m_strJid, true);
}

void CChatDialog::SLOT_ExitDiscussBtnClick()
{
    // Leaving a discussion from its window is not offered: the button checks the connection.
    sendingOnline();
}

void CChatDialog::SendBulletinNotice(const QString &groupId, const QString &content)
{
    if (content.trimmed().isEmpty())
        return;
    const QString me = userId(m_strOwnId);
    QStringList recipients;
    // Leaves out the user and repeated accounts but keeps the model's order: A, me, B, A becomes
    // A, B.
    for (const QString &account : memberAccounts(groupId))
        if (account != me && !recipients.contains(account))
            recipients << account;
    QString localId;
    // Sending comes before the local item is built, because localId is passed in here and then
    // becomes that item's id.
    CKxMsgSender::GetInstance()->SendBulletinMessage(m_strJid, localId, content, recipients);
    CMessageItem item;
    item.genNewBulletinItem(m_strJid, content, recipients);
    item.m_strMsgID = localId;
    if (m_pView) {
        // The item lives on the stack, so its address is good only until this method returns.
        m_pView->AppendMessage(&item, false);
        m_pView->ScrollToBottom();
    }
}
