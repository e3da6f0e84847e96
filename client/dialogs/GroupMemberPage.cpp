// The members page of CGroupSettingDialog: the member list, its count line and the member
// actions, kept current by the group events.
#include "dialogs/CGroupSettingDialog.h"

#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "dialogs/DialogServices.h"
#include "dialogs/DialogsLog.h"
#include "directory/org/CIMVCardModel.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "mainwindow/CKxGroupController.h"
#include "mainwindow/IMainWindowOps.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"
#include "store/CUserAccount.h"
#include "teams/TeamEvents.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

using KxClient::scaled;
using KxDialogs::translated;

namespace {

// Null without a hub. Asked for at each use instead of being kept, so that the callers test it
// each time.
CIMGroupModel *groups()
{
    CIMModels *hub = CIMModels::GetInstance();
    return hub ? hub->GetGroupModel() : nullptr;
}

// Empty without a hub or an account; refreshMemberActions then takes no selected row for the
// user's own.
QString selfId()
{
    CIMModels *hub = CIMModels::GetInstance();
    return hub && hub->getUserAccount() ? hub->getUserAccount()->getUserId() : QString();
}

CIMGroupHandler *teamHandler()
{
    CIMBussHandlers *handlers = CIMBussHandlers::GetInstance();
    return handlers ? handlers->GetGroupHandler() : nullptr;
}

} // namespace

// Builds the page from top to bottom: count line with the add button, member list, action buttons.
// The count comes later from updateMemberCount, and the label of the administrator button and the
// visibility of the actions from refreshMemberActions. The page is returned without a parent, so
// the caller has to put it into the window.
QWidget *CGroupSettingDialog::initMemberPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(scaled(10), scaled(10), scaled(10), scaled(10));
    layout->setSpacing(scaled(10));
    const int fontSize = KxClient::skinStyle()->getFontSize();

    auto *top = new QHBoxLayout;
    top->setContentsMargins(scaled(15), 0, 0, 0);
    m_pCountLine = new QLabel(page);
    QFont font(CSkinStyle::getFontName());
    font.setPixelSize(fontSize);
    m_pCountLine->setFont(font);
    m_pAddMember = new CUIPushButtonEx(page, 1, fontSize);
    m_pAddMember->setFixedSize(scaled(90), scaled(22));
    const QIcon add(QStringLiteral(":/Group/skin/group/addmember.png"));
    // The same icon for both states, so that hovering does not change it.
    m_pAddMember->SetButtonIcon(VL_BTN_NORMAL, add);
    m_pAddMember->SetButtonIcon(VL_BTN_HOVER, add);
    m_pAddMember->setIconSize(QSize(scaled(16), scaled(16)));
    connect(m_pAddMember, &QAbstractButton::clicked, this, &CGroupSettingDialog::OnAddGroupMember);
    top->addWidget(m_pCountLine);
    top->addStretch();
    top->addWidget(m_pAddMember);
    layout->addLayout(top);

    m_pMemberFrame = new QLabel(page);
    auto *frameLayout = new QVBoxLayout(m_pMemberFrame);
    frameLayout->setContentsMargins(scaled(5), scaled(5), scaled(5), scaled(5));
    m_pMemberList = new CKxTreelist(m_pMemberFrame);
    m_pMemberList->setStyleSheet(QStringLiteral("background:rgba(255,255,255,0);"));
    frameLayout->addWidget(m_pMemberList);
    layout->addWidget(m_pMemberFrame, 1);
    layout->addSpacing(scaled(20));

    m_pSetAdmin = new CUIPushButton(page, 0, fontSize);
    m_pTransfer = new CUIPushButton(page, 0, fontSize);
    m_pRemove = new CUIPushButton(page, 4, fontSize);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(scaled(20));
    actions->addStretch();
    for (CUIPushButton *button : { m_pSetAdmin, m_pTransfer, m_pRemove }) {
        button->setFixedSize(scaled(110), scaled(24));
        actions->addWidget(button);
    }
    actions->addStretch();
    layout->addLayout(actions);
    connect(m_pSetAdmin, &QAbstractButton::clicked, this, &CGroupSettingDialog::OnSetAdministrator);
    connect(m_pTransfer, &QAbstractButton::clicked, this, &CGroupSettingDialog::OnTransferGroup);
    connect(m_pRemove, &QAbstractButton::clicked, this, &CGroupSettingDialog::OnDelGroupMember);

    // The controller fills and updates the rows of the list. It is given its flag, its mode and
    // the list before the members are loaded; handleMemberEvent later sends its changes through
    // the same controller.
    m_pMemberCtrl = new CKxGroupController;
    m_pMemberCtrl->setMemberListFlag(1);
    m_pMemberCtrl->setListMode(8);
    m_pMemberCtrl->setTreelist(m_pMemberList);
    m_pMemberCtrl->loadGroupMembers(m_strGroupId, QModelIndex());
    // The buttons depend on the selected row, so they are worked out again after a click in the
    // list.
    connect(m_pMemberList, &CKxTreelist::mouseRelease, this, &CGroupSettingDialog::listGroupClick);
    return page;
}

// The id of the list's current row, read from the row data kept under the display role. Empty
// without a current row or row data, which the callers take as nobody being selected.
QString CGroupSettingDialog::selectedMember() const
{
    const QModelIndex index = m_pMemberList ? m_pMemberList->currentIndex() : QModelIndex();
    if (!index.isValid())
        return QString();
    const CKxTreeListData *row = CKxTreeListItem::listItemData(index.data(Qt::DisplayRole));
    return row ? row->getJID() : QString();
}

// Counts anew from the group model instead of adjusting the old figures. With 12 members, 2 of
// them administrators, the line ends in "2/12"; without a model it ends in "0/0".
void CGroupSettingDialog::updateMemberCount()
{
    QList<CTeamMemberParam> members;
    if (CIMGroupModel *model = groups())
        model->getGroupMembers(QString::fromStdString(m_teamInfo.getTeamId()), members);
    int admins = 0;
    // Only role 2 counts as administrator; the owner, role 1, is in the total alone.
    for (const CTeamMemberParam &member : qAsConst(members))
        admins += member.getRole() == 2 ? 1 : 0;
    m_pCountLine->setText(QStringLiteral("%1%2/%3")
                              .arg(translated("IDS_TITLE_GROUP_MANAGER"))
                              .arg(admins)
                              .arg(members.size()));
}

// Decides from the user's own role and the selected row which member actions are offered. Role 1
// is the owner, 2 an administrator, 3 an ordinary member. It also renews m_bOwner and m_bAdmin,
// which the settings page reads, so it has to run after each change of role or selection.
void CGroupSettingDialog::refreshMemberActions()
{
    CIMGroupModel *model = groups();
    const QString self = selfId();
    // Without a model the user counts as an ordinary member, which hides the actions that need a
    // right.
    const int role = model ? int(model->getMemberRole(m_strGroupId, self)) : 3;
    m_bOwner = role == 1;
    m_bAdmin = role == 2;
    const QString selected = selectedMember();
    // On the user's own row there is nobody to promote, hand over to or remove; adding members
    // does not depend on the row and stays.
    if (!selected.isEmpty() && selected == self) {
        m_pSetAdmin->hide();
        m_pTransfer->hide();
        m_pRemove->hide();
        m_pAddMember->setVisible(role == 1 || role == 2);
    } else {
        // Keeps an administrator from being offered the removal of the owner. An owner who selects
        // the own row is already caught by the branch above.
        const bool ownerRow
            = !selected.isEmpty() && selected == QString::fromStdString(m_teamInfo.getOwner());
        m_pSetAdmin->setVisible(role == 1);
        m_pTransfer->setVisible(role == 1);
        m_pRemove->setVisible((role == 1 || role == 2) && !ownerRow);
        m_pAddMember->setVisible(role == 1 || role == 2);
        // With nobody selected the role falls back to 3, so the button offers to appoint rather
        // than to dismiss.
        const int selectedRole
            = model && !selected.isEmpty() ? int(model->getMemberRole(m_strGroupId, selected)) : 3;
        m_pSetAdmin->setText(translated(selectedRole == 2 ? "IDS_BUTTON_GROUP_SETTING_CANCEL_ADMIN"
                                                          : "IDS_GROUP_SETTING_SET_ADMINISTRATOR"));
        m_pExit->setText(translated(role == 1 ? "IDS_DELGROUP" : "IDS_EXITGROUP"));
    }
    // Comes last on purpose of order: a group that lets its members invite shows the add button
    // even to an ordinary member, for whom both branches above have hidden it.
    CTeamParam record;
    if (model && model->findGroupByID(m_strGroupId, record) && record.getEnableMemberInvite())
        m_pAddMember->show();
}

void CGroupSettingDialog::listGroupClick(const QModelIndex &index)
{
    Q_UNUSED(index);
    refreshMemberActions();
}

// Adds nobody itself: the main window's discussion dialog is opened with this group's id, and the
// list changes when a member-added event arrives.
void CGroupSettingDialog::OnAddGroupMember()
{
    if (!KxDialogs::checkOnline() || !m_pMemberCtrl)
        return;
    if (IMainWindowOps *ops = IMainWindowOps::installed())
        ops->showNewDiscussionDialog({}, {}, 0, m_strGroupId);
}

// Switches the selected member between administrator and ordinary member. The direction follows
// the role in the group model at the time of the click, not the label of the button. The icon is
// left alone here and changes with the manager events in handleMemberEvent.
void CGroupSettingDialog::OnSetAdministrator()
{
    if (!KxDialogs::checkOnline())
        return;
    const QString member = selectedMember();
    CIMGroupModel *model = groups();
    CTeamParam record;
    if (member.isEmpty() || !model || !model->findGroupByID(m_strGroupId, record))
        return;
    const int admins = model->getAdminCounts(m_strGroupId);
    CTeamMemberParam memberRecord;
    // Ends here for a row whose member the model does not find in the group.
    if (!model->findGroupMember(m_strGroupId, member, memberRecord))
        return;
    CIMGroupHandler *handler = teamHandler();
    if (!handler)
        return;
    switch (int(memberRecord.getRole())) {
    case 1:
        return;
    case 2:
        handler->removeGroupManager(m_strGroupId, { member });
        return;
    // Only an appointment is held against the maximum; a dismissal lowers the number and skips the
    // test. With a maximum of 5, the fifth administrator is still sent, and with 5 present the box
    // appears instead.
    default:
        // A maximum of 0 is no limit.
        if (record.getMaxAdminCounts() != 0 && uint32_t(admins) >= record.getMaxAdminCounts()) {
            ShowMessageBox(QString(), translated("IDS_PROMPT_GROUP_ADMIN_TOOMANY"), this, 0, 0,
                scaled(344), scaled(178));
            return;
        }
        handler->addGroupManager(m_strGroupId, { member });
    }
}

void CGroupSettingDialog::OnTransferGroup()
{
    if (!KxDialogs::checkOnline())
        return;
    // Read before the question is asked, so the group goes to the member who was selected at the
    // click, even if the list changes while the box is open.
    const QString member = selectedMember();
    if (member.isEmpty())
        return;
    if (ShowMessageBox(QString(), translated("IDS_TIP_GROUP_TRANSFER"), this, KX_MESSAGEBOX_YESNO,
            0, scaled(344), scaled(178))
        != KX_MESSAGEBOX_YES)
        return;
    // Only sends the request; the list is reloaded when the transfer event comes in.
    if (CIMGroupHandler *handler = teamHandler())
        handler->transferGroup(m_strGroupId, member);
}

void CGroupSettingDialog::OnDelGroupMember()
{
    if (!KxDialogs::checkOnline() || !m_pMemberList)
        return;
    // Asked before the selection is looked at, as the window always did.
    if (ShowMessageBox(translated("IDS_SEND_NOFITY_DIALOG_TITLE"),
            translated("IDS_MESSAGE_CONFIRM_REMOVEGROUPMEMBER"), nullptr, KX_MESSAGEBOX_YESNO, 0,
            scaled(344), scaled(178))
        != KX_MESSAGEBOX_YES)
        return;
    // Read after the answer, so it is the row that is current once the box has closed. With no row
    // the confirmed question has no effect.
    const QString member = selectedMember();
    if (member.isEmpty())
        return;
    // The remove button is hidden on the owner's row, but the row can have changed since the
    // button was last updated, so the owner is refused here too.
    if (member == QString::fromStdString(m_teamInfo.getOwner())) {
        ShowMessageBox(QString(), translated("IDS_PROMPT_CANNOT_DELETE_GROUP_OWNER"), this, 0, 0,
            scaled(344), scaled(178));
        return;
    }
    if (m_pMemberCtrl)
        m_pMemberCtrl->removeGroupMember(m_strGroupId, member);
}

// Brings the page up to date after a group or card event and returns whether the event was one of
// its kinds, also when it concerned another group. The page has to be built first, because the
// branches use its controller and labels.
bool CGroupSettingDialog::handleMemberEvent(CIMEvent *event)
{
    const QModelIndex root;
    if (auto *added = eventAs<CIMGroupDBGroupMemberAddedEvent>(event)) {
        const QString group = QString::fromStdString(added->getGroupId());
        const QString member = QString::fromStdString(added->getUserId());
        if (group == m_strGroupId) {
            m_pMemberCtrl->addGroupMember(group, member, root);
            CIMModels *hub = CIMModels::GetInstance();
            CIMVCardModel *cards = hub ? hub->getVCardModel() : nullptr;
            // When the card model has nothing for the new member, the card is requested; the row
            // is refreshed by the card branch below once a card event names that member.
            if (cards && !cards->getUserVCardInfo(member, false))
                cards->fetchUserVCardInfo(member);
        }
    } else if (auto *removed = eventAs<CIMGroupDBGroupMemberRemovedEvent>(event)) {
        if (QString::fromStdString(removed->getGroupId()) == m_strGroupId)
            m_pMemberCtrl->removeItem(QString::fromStdString(removed->getUserId()), root);
    } else if (auto *transferred = eventAs<CIMGroupTransferedEvent>(event)) {
        const QString group = QString::fromStdString(transferred->getTeamID());
        // A transfer changes the role of the old and of the new owner, so the whole list is loaded
        // again instead of one row.
        if (group == m_strGroupId)
            m_pMemberCtrl->loadGroupMembers(group, root);
        refreshMemberActions();
        return true;
    } else if (auto *managersAdded = eventAs<CIMGroupManagerAddedEvent>(event)) {
        // The number is the role that the listed members now have: 2 for appointed administrators
        // here, 3 for dismissed ones below.
        setManagerIcons(
            QString::fromStdString(managersAdded->getTeamID()), managersAdded->getManagers(), 2);
    } else if (auto *managersRemoved = eventAs<CIMGroupManagerRemovedEvent>(event)) {
        setManagerIcons(QString::fromStdString(managersRemoved->getTeamID()),
            managersRemoved->getManagers(), 3);
    } else if (auto *cards = eventAs<CIMVCardEvent>(event)) {
        // Each card in the event is passed on without asking whether its user is in the group.
        // Cards change neither membership nor the user's rights, so the count and the buttons are
        // left as they are.
        for (const CIMVCardParam &card : cards->getUserInfo())
            m_pMemberCtrl->updateMemberRole(m_strGroupId, card.uid(), root);
        return true;
    } else {
        return false;
    }
    // Reached by the member and manager events. Both calls read the model again, so an event that
    // is repeated or belongs to another group does not distort the figures.
    updateMemberCount();
    refreshMemberActions();
    return true;
}

// Changes only the icons in the list, not the roles in the model; lists for another group are
// ignored.
void CGroupSettingDialog::setManagerIcons(
    const QString &group, const std::list<std::string> &managers, int role)
{
    if (group != m_strGroupId)
        return;
    for (const std::string &id : managers)
        m_pMemberCtrl->setMemberRoleIcon(group, QString::fromStdString(id), role, QModelIndex());
}
