/*
 * Fills and serves the group list, split under two headings, and also the member list of one group
 * and the rows of a group search. Model data is read when a job is queued and copied into it
 * together with style and list mode; buildJob later makes the row from those copies. The headings
 * are the exception: they are inserted directly, because group jobs need their indexes as parents.
 * Members are kept with role 1 first, then role 2, then the rest, and m_adminBlock remembers where
 * the rest begins. Menus and slots work on the current row.
 */
#include "mainwindow/CKxGroupController.h"

#include "controls/CKxMenu.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CImageCache.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/Localizer.h"
#include "mainwindow/CBasicControllerItem.h"
#include "mainwindow/CTeamSearchRecord.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/IMainWindowOps.h"
#include "mainwindow/ListActions.h"
#include "mainwindow/ListConfirm.h"
#include "mainwindow/RoleBadges.h"
#include "mainwindow/TreeItemFactory.h"
#include "models/IMJidType.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"
#include "session/user/CIMUserHandler.h"
#include "shell/CAppInstance.h"
#include "store/CUserAccount.h"
#include "teams/CTeamMemberParam.h"
#include "teams/CTeamParam.h"

#include <QAction>

#include <memory>

// Ids of the two heading rows, stored in the field where a group row holds its team id. expandItem
// finds the headings by these values, so they must differ from each other and from real team ids.
const QString CKxGroupController::MyGroupsJid = QStringLiteral("&&mycreateGroup__");
const QString CKxGroupController::OtherGroupsJid = QStringLiteral("&&othercreateGroup__");

namespace {

// Empty without an account, in which case no member row is taken for the user's own.
QString ownUserId()
{
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getUserId() : QString();
}

CIMGroupModel *groupModel()
{
    return CIMModels::GetInstance()->GetGroupModel();
}

CIMGroupHandler *teamHandler()
{
    return CIMBussHandlers::GetInstance()->GetGroupHandler();
}

// The first column is the lookup key for action(). A key can hold one QAction, which is why the
// entry for withdrawing admin rights lives outside this table in m_removeAdmin.
const ListActionTable kActions = {
    { "actionAdd", "IDS_ADDGROUP" },
    { "actionRefresh", "IDS_FILESHARE_BTN_REFRESH" },
    { "actionRemove", "IDS_DELGROUP" },
    { "actionSearchGroup", "IDS_MENU_GROUP_SEARCH" },
    { "actionExitGroup", "IDS_EXITGROUP" },
    { "actionChat", "IDS_MENU_CHAT" },
    { "actionHistory", "IDS_MENU_HISTROY" },
    { "actionGroupAddMember", "IDS_GROUP_ADDMEMBER" },
    { "actionGroupSetting", "IDS_CHAT_DIALOG_GROUPSETTING_TOOLTIP" },
    { "actionInformation", "IDS_MENU_INFORMATION" },
    { "actionAddFriend", "IDS_MENU_ADDFRIEND" },
    { "actionAtMember", "IDS_MENU_ATMEMBER" },
    { "actionGroupMemberAdmin", "IDS_GROUP_SETTING_SET_ADMINISTRATOR" },
};

} // namespace

// What a member row's builder reads of the core, copied when its job is queued.
struct CKxGroupController::MemberInputs
{
    CTreeItemStyle style;
    // Tested by the builders: search rows need 4, member rows need 3 or 8.
    int mode = 0;
    // The member's label for member jobs; loadGroups reuses the field for the text of the button
    // on a search row.
    QString name;
    // Ends up as the row's extra string, from which actionGroupMemberAdmin learns the group.
    QString teamId;
    // Other code compares this pointer with roleBadge() results, so it has to be the very image
    // roleBadge() returned and not a copy.
    QImage *badge = nullptr;
};

CKxGroupController::CKxGroupController(QObject *parent)
    : CKxBasicController(parent)
{
    // Products are cut down to whole pixels: at a factor of 1.5 the group row height is 35 * 1.5 =
    // 52.5, stored as 52.
    const double f = CAppInstance::GetInstance()->getUIFactor();
    CTreeItemStyle &team = firstStyle();
    team.rowHeight = int(35 * f);
    team.selectRowHeight = int(35 * f);
    team.indentation = int(12 * f);
    team.textPixelSize = int(14 * f);
    CTreeItemStyle &member = secondStyle();
    member.rowHeight = int(36 * f);
    member.indentation = int(10 * f);
    member.textPixelSize = int(12 * f);
}

CKxGroupController::~CKxGroupController()
{
    // Has to run while this class is still whole, because a job being built would use this class's
    // buildJob and members.
    stopWorker();
}

// Derives the group row style from the base style and the current list mode. Modes 4 and 5
// override some sizes; other modes get the base style unchanged. At a factor of 1.5 the row height
// is 42 in mode 4, 67 in mode 5 and 52 otherwise.
CTreeItemStyle CKxGroupController::teamStyle() const
{
    const double f = CAppInstance::GetInstance()->getUIFactor();
    // firstStyle() is not const, hence the cast. The result is a copy, so the changes below do not
    // reach the shared style.
    CTreeItemStyle style = const_cast<CKxGroupController *>(this)->firstStyle();
    if (listMode() == 4) {
        style.rowHeight = int(28 * f);
        style.indentation = int(4 * f);
        style.noHighlight = true;
        style.dividingLine = true;
    } else if (listMode() == 5) {
        style.rowHeight = int(45 * f);
        style.selectRowHeight = int(45 * f);
        style.indentation = int(10 * f);
    }
    return style;
}

// Adds a heading row as the last child of the parent, at once and without a job, so that
// expandItem can look up its index straight afterwards. Requires a tree list, which is
// dereferenced without a check.
void CKxGroupController::appendSection(
    const QString &jid, const QString &name, const QModelIndex &parent)
{
    CTreeModel *model = treeList()->treeModel();
    CTreeItemInfo info;
    info.m_jid = jid;
    info.m_name = name;
    info.m_dataType = 1;
    info.m_style = firstStyle();
    CKxTreeListData *data = createTreeListData(2, &info);
    // The count before insertion is the index of the new last row: with two children present the
    // heading becomes row 2.
    const int row = childCount(parent);
    if (!data || !model->insertRows(row, 1, parent)) {
        // The model has not received the data at this point, so it must be released here.
        CKxTreeListItem::deleteListItemData(data);
        return;
    }
    // The model stores the bare pointer wrapped as void*, so readers must cast it back to the same
    // type.
    model->setData(model->index(row, 0, parent), QVariant::fromValue(static_cast<void *>(data)),
        Qt::DisplayRole);
}

bool CKxGroupController::expandItem(const QModelIndex &parent, bool force)
{
    // The headings are created while either index is invalid. On later calls this block is skipped
    // and the groups alone are reloaded.
    if (!m_myGroups.isValid() || !m_otherGroups.isValid()) {
        if (CKxBasicController::expandItem(parent, force))
            return true;
        appendSection(MyGroupsJid, listText("IDS_GROUP_MY_CREATE"), parent);
        appendSection(OtherGroupsJid, listText("IDS_GROUP_OTHER_CREATE"), parent);
        // Possible directly after appendSection because that inserts synchronously; a queued row
        // might not be there yet.
        m_myGroups = findItemIndex(MyGroupsJid, parent);
        m_otherGroups = findItemIndex(OtherGroupsJid, parent);
    }
    reloadGroups();
    return true;
}

// Empties both headings and queues a job for each group. Does nothing until expandItem has created
// the headings. They are cleared before the model is checked, so without a model they end up empty
// rather than showing old rows.
void CKxGroupController::reloadGroups()
{
    if (!m_myGroups.isValid() || !m_otherGroups.isValid())
        return;
    clearChildren(m_myGroups);
    clearChildren(m_otherGroups);
    CIMGroupModel *groups = groupModel();
    CIMGroupHandler *teams = teamHandler();
    if (!groups)
        return;
    QList<CTeamParam> list;
    groups->getGroupList(list, false, false);
    for (CTeamParam &team : list) {
        auto *record = new CBasicControllerItem;
        record->m_jid = QString::fromStdString(team.getTeamId());
        record->m_name = QString::fromStdString(team.getName());
        if (record->m_name.isEmpty())
            record->m_name = record->m_jid;
        const QString headInfo = QString::fromStdString(team.getHeadInfo());
        // The 5 must match the one buildGroupRow uses to resolve the reference. The portrait path
        // is looked up here, so the builder does not need the group handler.
        record->m_headInfo = groupHeadReference(record->m_jid, 5,
            teams ? teams->getPortraitPath(record->m_jid, headInfo, 0) : QString());
        CGenDataJob job;
        job.kind = GENDATA_JOB_TEAM;
        job.payload = record;
        // The heading is chosen when the job is queued, so a group that changes sides needs
        // another reload.
        job.parent = groups->isMyGroup(team) ? QModelIndex(m_myGroups) : QModelIndex(m_otherGroups);
        job.inputs = std::make_shared<const CTreeItemStyle>(teamStyle());
        queueJob(job);
    }
}

void CKxGroupController::createGroupItem(
    CBasicControllerItem *record, const QModelIndex &parent, int row)
{
    // Builds in the calling context instead of through a job, so the style can be read directly.
    // The record is read and not freed here.
    buildGroupRow(record, parent, row, teamStyle());
}

// Shared by queued jobs and createGroupItem. The style is a parameter because a queued job must
// use its own copy rather than ask the controller for the current one.
void CKxGroupController::buildGroupRow(const CBasicControllerItem *record,
    const QModelIndex &parent, int row, const CTreeItemStyle &style)
{
    if (!hasTreeList() || !record)
        return;
    QImage *headPhoto = nullptr;
    QImage photo;
    groupHeadPhotoFromReference(5, record->m_headInfo, false, headPhoto, photo);
    CTreeItemInfo info;
    info.m_jid = record->m_jid;
    info.m_name = record->m_name;
    // Type 2 marks a real group; prepareMenu gives a menu to rows of this type and not to the
    // headings, which have type 1.
    info.m_dataType = 2;
    info.m_userDefineHeadPhoto = photo;
    info.m_headPhoto = headPhoto;
    info.m_style = style;
    handOverRow(row, createTreeListData(3, &info, look()), parent, 0, INSERT_ROW);
}

// Queues the rows of a group search. Existing rows under the parent are not cleared here.
void CKxGroupController::loadGroups(const QList<CTeamParam> &teams, const QModelIndex &parent)
{
    CIMModels *hub = CIMModels::GetInstance();
    for (const CTeamParam &team : teams) {
        auto *record = new CTeamSearchRecord;
        record->m_teamId = QString::fromStdString(team.getTeamId());
        record->m_name = QString::fromStdString(team.getName());
        // The core is read here, where it lives.
        if (record->m_name.isEmpty())
            record->m_name = hub->getDisplayNameByJID(record->m_teamId, JID_TYPE_GROUP);
        record->m_intro = QString::fromStdString(team.getIntro());
        auto in = std::make_shared<MemberInputs>();
        in->style = teamStyle();
        in->mode = listMode();
        in->name = listText("IDS_ADDFRIENDDIALOG_GROUP_ADD");
        CGenDataJob job;
        job.kind = GENDATA_JOB_TEAM_SEARCH;
        job.payload = record;
        job.parent = parent;
        job.inputs = in;
        queueJob(job);
    }
}

// Counts roles 1 and 2 together, giving the size of the block at the top of the member list. One
// owner, two admins and five ordinary members give 3, which is also the index of the first
// ordinary row.
int CKxGroupController::countAdmins(const QString &teamId) const
{
    CIMGroupModel *groups = groupModel();
    QList<CTeamMemberParam> members;
    if (groups)
        groups->getGroupMembers(teamId, members);
    int admins = 0;
    for (const CTeamMemberParam &member : qAsConst(members))
        if (member.getRole() == 1 || member.getRole() == 2)
            ++admins;
    return admins;
}

// Queues the members in display order. An empty member list ends the method before m_adminBlock is
// touched.
void CKxGroupController::loadGroupMembers(const QString &teamId, const QModelIndex &parent)
{
    CIMGroupModel *groups = groupModel();
    QList<CTeamMemberParam> members;
    if (groups)
        groups->getGroupMembers(teamId, members);
    if (members.isEmpty())
        return;
    m_adminBlock = countAdmins(teamId);
    // The owner goes in first, at row 0; the passes below queue the others behind with -1.
    for (const CTeamMemberParam &member : qAsConst(members))
        if (member.getRole() == 1)
            queueMember(GENDATA_JOB_TEAM_MEMBER, teamId,
                QString::fromStdString(member.getAccount()), parent, 0);
    // Two passes over the same list give the order without sorting. The second pass also takes
    // roles other than 1, 2 and 3, so an unexpected value is still shown, and once: roles 3, 2, 1,
    // 0 are queued as 1, 2, 3, 0.
    for (int role : { 2, 3 })
        for (const CTeamMemberParam &member : qAsConst(members))
            if (member.getRole() == role
                || (role == 3 && member.getRole() != 1 && member.getRole() != 2))
                queueMember(GENDATA_JOB_TEAM_MEMBER, teamId,
                    QString::fromStdString(member.getAccount()), parent, -1);
}

// Reads what one member row needs from the models and queues it. A user who is not in the group is
// skipped silently. The row is passed through to handOverRow, so the caller decides the position.
void CKxGroupController::queueMember(
    int kind, const QString &teamId, const QString &uid, const QModelIndex &parent, int row)
{
    CIMModels *hub = CIMModels::GetInstance();
    CIMGroupModel *groups = hub->GetGroupModel();
    auto member = std::make_unique<CTeamMemberParam>();
    if (!groups || !treeList() || !groups->findGroupMember(teamId, uid, *member))
        return;
    CIMVCardModel *cards = hub->getVCardModel();
    CIMVCardParam *card = cards ? cards->getUserVCardInfo(uid, false) : nullptr;
    auto in = std::make_shared<MemberInputs>();
    in->style = secondStyle();
    in->mode = listMode();
    // Mode 3 uses a lower row than the shared member style; the change is made on the job's copy.
    if (in->mode == 3)
        in->style.rowHeight = int(24 * CAppInstance::GetInstance()->getUIFactor());
    // The nickname used in this group comes first, then the general display name.
    in->name = QString::fromStdString(member->getNickName());
    if (in->name.isEmpty())
        in->name = hub->getDisplayNameByJID(uid, JID_TYPE_UNKNOWN, false, true);
    // With directory names switched on, a user without a card is looked up in the organisation
    // directory, and a non-empty name found there replaces even the nickname. The looked-up card
    // is freed at the end of this block; the name is copied out first.
    if (m_directoryNames && !card && cards) {
        const std::unique_ptr<CIMVCardParam> directory(cards->getUserVCardInfoByOrgDb(uid));
        if (directory && !directory->cn().isEmpty())
            in->name = directory->cn();
    }
    in->teamId = teamId;
    in->badge = roleBadge(member->getRole());
    CGenDataJob job;
    job.kind = kind;
    // Gives up the unique_ptr's ownership so that the member data outlives this call.
    job.payload = member.release();
    job.card = card;
    job.parent = parent;
    job.row = row;
    job.inputs = in;
    queueJob(job);
}

// Picks the builder by job kind. The kind fixes the real type behind payload and inputs, so a new
// kind needs a matching cast here and a matching store where it is queued.
void CKxGroupController::buildJob(const CGenDataJob &job)
{
    switch (job.kind) {
    case GENDATA_JOB_TEAM:
        if (job.inputs)
            buildGroupRow(static_cast<const CBasicControllerItem *>(job.payload), job.parent,
                job.row, *std::static_pointer_cast<const CTreeItemStyle>(job.inputs));
        break;
    case GENDATA_JOB_TEAM_MEMBER:
    case GENDATA_JOB_TEAM_MEMBER_REPLACE:
        buildMemberRow(job);
        break;
    case GENDATA_JOB_TEAM_SEARCH: {
        const auto *record = static_cast<const CTeamSearchRecord *>(job.payload);
        if (!hasTreeList() || !record || !job.inputs)
            return;
        const auto &in = *std::static_pointer_cast<const MemberInputs>(job.inputs);
        // Search rows belong to list mode 4; a job queued in another mode produces nothing.
        if (in.mode != 4)
            return;
        const CTreeItemLook &current = look();
        QImage *headPhoto = nullptr;
        QImage photo;
        groupHeadPhotoFromReference(5, QString(), false, headPhoto, photo);
        CTreeItemInfo info;
        info.m_jid = record->m_teamId;
        // The id is shown behind the name, so a group named Chess with id 100 reads "Chess(100)"
        // and groups of the same name can be told apart.
        info.m_name = record->m_name + QStringLiteral("(") + record->m_teamId + QStringLiteral(")");
        info.m_dataType = 3;
        info.m_headPhoto = headPhoto;
        info.m_userDefineHeadPhoto = photo;
        // Without an image source the button keeps its text and has no pictures.
        if (current.images) {
            info.m_imageButton = current.images->getImage(59);
            info.m_imageButtonHover = current.images->getImage(60);
        }
        info.m_buttonText = in.name;
        info.m_style = in.style;
        handOverRow(-1, createTreeListData(11, &info, current), job.parent, 0, INSERT_ROW);
        break;
    }
    default:
        CKxBasicController::buildJob(job);
        break;
    }
}

// Turns one member job into a row. Called by buildJob for queued jobs and directly by
// updateGroupMemberVCard, so it must not keep the payload or card pointers after it returns.
void CKxGroupController::buildMemberRow(const CGenDataJob &job)
{
    const auto *member = static_cast<const CTeamMemberParam *>(job.payload);
    const auto *card = static_cast<const CIMVCardParam *>(job.card);
    if (!hasTreeList() || !member || !job.inputs)
        return;
    const auto &in = *std::static_pointer_cast<const MemberInputs>(job.inputs);
    const CTreeItemLook &current = look();
    const int headMargin = int(8 * current.factor);
    const int rightMargin = int(12 * current.factor);
    // Widget settings go through postToGui instead of being made here. The margins are captured by
    // value because the lambda may run after this method has returned, and the list is fetched
    // again inside it since it may be gone by then. This is posted before the mode test, so it
    // happens even when no row is built.
    postToGui(job.parent, [this, headMargin, rightMargin](const QModelIndex &) {
        if (CKxTreelist *list = treeList())
            list->setHeadphotoTextMargin(headMargin);
        setItemMarginRight(rightMargin);
    });
    if (in.mode != 3 && in.mode != 8)
        return;
    const QString uid = QString::fromStdString(member->getAccount());
    QImage *headPhoto = nullptr;
    QImage photo;
    // The photo category depends on the mode: 5 in mode 3, and 3 in mode 8.
    getUserHeadPhoto(getHeadPhotoMutex(), uid, in.mode == 3 ? 5 : 3,
        card ? card->photo() : QString(), false, headPhoto, photo);
    CTreeItemInfo info;
    info.m_jid = uid;
    // The account id is shown without its app key, behind the name in parentheses.
    info.m_name
        = in.name + QStringLiteral("(") + CIMModels::removeAppkey(uid) + QStringLiteral(")");
    info.m_dataType = 3;
    info.m_userDefineHeadPhoto = photo;
    info.m_headPhoto = headPhoto;
    info.m_imageButton = in.badge;
    if (in.mode == 3 && current.images)
        info.m_coverImage = current.images->getImage(19);
    info.m_extraString = in.teamId;
    info.m_style = in.style;
    // The sole difference between the two member kinds; the rest of the build is the same.
    const int flags = job.kind == GENDATA_JOB_TEAM_MEMBER_REPLACE ? INSERT_REPLACING : INSERT_ROW;
    handOverRow(job.row, createTreeListData(12, &info, current), job.parent, 0, flags);
}

void CKxGroupController::addGroupMember(
    const QString &teamId, const QString &uid, const QModelIndex &parent)
{
    // m_adminBlock is the index just below the owner and admins, so a new member becomes the first
    // ordinary row: with one owner and two admins, row 3.
    queueMember(GENDATA_JOB_TEAM_MEMBER, teamId, uid, parent, m_adminBlock);
}

// Rebuilds a member's row immediately after a card change, without the job queue. Local objects
// can therefore serve as payload and card, since buildMemberRow has finished with them before they
// are destroyed.
void CKxGroupController::updateGroupMemberVCard(
    const QString &teamId, const QString &uid, const QModelIndex &parent)
{
    CIMModels *hub = CIMModels::GetInstance();
    CIMGroupModel *groups = hub->GetGroupModel();
    CTeamMemberParam member;
    if (!groups || !treeList() || !groups->findGroupMember(teamId, uid, member))
        return;
    CIMVCardModel *cards = hub->getVCardModel();
    // No queued job receives this card, so it is owned and freed here.
    const std::unique_ptr<CIMVCardParam> card(
        cards ? cards->getUserVCardInfo(uid, false) : nullptr);
    auto in = std::make_shared<MemberInputs>();
    in->style = secondStyle();
    in->mode = listMode();
    in->name = QString::fromStdString(member.getNickName());
    // Here the card's name stands between nickname and display name; queueMember goes straight
    // from the nickname to the display name.
    if (in->name.isEmpty())
        in->name = card && !card->cn().isEmpty()
            ? card->cn()
            : hub->getDisplayNameByJID(uid, JID_TYPE_UNKNOWN, false, true);
    in->teamId = teamId;
    in->badge = roleBadge(member.getRole());
    CGenDataJob job;
    job.kind = GENDATA_JOB_TEAM_MEMBER_REPLACE;
    // The address of a local: valid because buildMemberRow is called directly below, but it must
    // never be given to queueJob.
    job.payload = &member;
    job.card = card.get();
    job.parent = parent;
    job.row = -1;
    job.inputs = in;
    buildMemberRow(job);
}

// Moves and rebuilds a member's row after a role change. Needs an existing row of the extended
// contact type as well as a membership entry in the model.
void CKxGroupController::updateMemberRole(
    const QString &teamId, const QString &uid, const QModelIndex &parent)
{
    const QModelIndex index = findItemIndex(uid, parent);
    auto *row = dynamic_cast<CKxContactsTreeListDataEx *>(listRowData(index));
    CIMGroupModel *groups = groupModel();
    CTeamMemberParam member;
    if (!row || !groups || !groups->findGroupMember(teamId, uid, member))
        return;
    // Recounted before the early return, so that addGroupMember has the right position even when
    // this row needs no rebuild.
    m_adminBlock = countAdmins(teamId);
    // The shown role is recognised by comparing badge pointers. When the badge already fits and
    // the online type is 1, there is nothing to rebuild.
    if (row->getOnlineType() == 1 && row->getImageButtonPtr(0) == roleBadge(member.getRole()))
        return;
    const int role = member.getRole();
    // The owner goes to row 0 and an admin to row 1, directly below the owner, while an ordinary
    // member keeps the present row. An ordinary member at row 6 who becomes an admin is thus
    // queued for row 1.
    const int target = role == 1 ? 0 : role == 2 ? (m_adminBlock > 0 ? 1 : -1) : index.row();
    row->setOnlineType(1);
    queueMember(GENDATA_JOB_TEAM_MEMBER_REPLACE, teamId, uid, parent, target);
}

// Changes the badge in place and repaints, without a job and without changing the row order. The
// team id is not used.
void CKxGroupController::setMemberRoleIcon(
    const QString &, const QString &uid, int role, const QModelIndex &parent)
{
    const QModelIndex index = findItemIndex(uid, parent);
    auto *row = dynamic_cast<CKxContactsTreeListDataEx *>(listRowData(index));
    if (!row)
        return;
    QImage *badge = roleBadge(role);
    // Slot 0 is the one read back by prepareMenu and updateMemberRole, so it must be set along
    // with slot 3.
    row->setImageButtonPtr(badge, 0);
    row->setImageButtonPtr(badge, 3);
    updateTreeList(index);
}

// Moves a group's row to the top of its own heading; it never crosses to the other one. Nothing
// happens if the group is not among the rows searched.
void CKxGroupController::moveGroupToTop(const QString &teamId)
{
    CIMGroupModel *groups = groupModel();
    if (!groups || !treeList())
        return;
    const bool mine = groups->isMyGroup(teamId);
    const QModelIndex section = mine ? QModelIndex(m_myGroups) : QModelIndex(m_otherGroups);
    if (!section.isValid())
        return;
    QList<CTeamParam> listed;
    if (mine)
        groups->getMyOwnGroups(listed);
    else
        groups->getMyJoinedGroups(listed);
    CTreeModel *model = treeList()->treeModel();
    // Taking the smaller count keeps the index within the rows that exist.
    const int rows = qMin(int(listed.size()), childCount(section));
    for (int i = 0; i < rows; ++i) {
        const CKxTreeListData *row = listRowData(model->index(i, 0, section));
        if (row && row->getJID() == teamId) {
            // A row already at the top is left alone, because moving a row onto its own position
            // is not a valid model move.
            if (i > 0)
                model->moveRows(section, i, 1, section, 0);
            return;
        }
    }
}

void CKxGroupController::updateGroupHeadPhoto(const QString &teamId, const QString &portraitPath)
{
    // The caller does not say which heading holds the group, so both are tried.
    QModelIndex index = findItemIndex(teamId, m_myGroups);
    if (!index.isValid())
        index = findItemIndex(teamId, m_otherGroups);
    auto *row = dynamic_cast<CKxContactsTreeListData *>(listRowData(index));
    // Covers a row of another class too, since dynamic_cast then gives null.
    if (!row)
        return;
    QImage *headPhoto = nullptr;
    QImage photo;
    getGroupHeadPhoto(getHeadPhotoMutex(), teamId, 5, portraitPath, false, headPhoto, photo);
    // The row receives the image by value; the shared pointer the call also returns is not used
    // here.
    row->setHeadPhotoUserDefineImg(photo);
    updateTreeList(index);
}

void CKxGroupController::removeGroupMember(const QString &teamId, const QString &uid)
{
    IMainWindowOps *ops = mainWindowOps();
    CIMGroupHandler *teams = teamHandler();
    if (ops && teams && ops->checkOnline())
        teams->removeGroupMembers(teamId, { uid });
}

void CKxGroupController::showCreateGroupDialog(const QString &teamId)
{
    // The 0 together with a team id addresses an existing group, whereas actionAdd passes 1 and an
    // empty id.
    if (IMainWindowOps *ops = mainWindowOps())
        ops->showNewDiscussionDialog(QStringList(), QStringList(), 0, teamId);
}

QAction *CKxGroupController::action(const char *slotName) const
{
    return m_actions.value(QString::fromLatin1(slotName));
}

void CKxGroupController::createMenuActions()
{
    CKxTreelist *list = treeList();
    // Makes repeated calls harmless: the actions are created once, as soon as a list exists.
    if (!list || !m_actions.isEmpty())
        return;
    m_actions = createListActions(list, this, kActions);
    // Shares its slot with the action that grants admin rights; actionGroupMemberAdmin finds out
    // the direction from the member's role.
    m_removeAdmin = new QAction(list);
    connect(m_removeAdmin, &QAction::triggered, this, &CKxGroupController::actionGroupMemberAdmin);
    m_muteMenu = createMuteMenu(list, m_mute);
    connect(m_muteMenu, &QMenu::triggered, this, &CKxGroupController::actionMuteGroup);
    retranslateMenu();
}

void CKxGroupController::retranslateMenu()
{
    // m_removeAdmin and m_muteMenu are created together with m_actions, so an empty table means
    // they must not be touched yet.
    if (m_actions.isEmpty())
        return;
    retranslateListActions(m_actions, kActions);
    m_removeAdmin->setText(listText("IDS_GROUP_CANCEL_ADMIN"));
    retranslateMuteMenu(m_muteMenu, m_mute);
}

// Rebuilds the context menu for the given row, depending on whether the list shows members or
// groups. Headings and the empty area of a member list get no entries.
void CKxGroupController::prepareMenu(const QModelIndex &index)
{
    clearMenu();
    CKxMenu *menu = this->menu();
    if (!menu || m_actions.isEmpty())
        return;
    const CKxTreeListData *row = listRowData(index);
    CIMGroupModel *groups = groupModel();
    const QString me = ownUserId();
    if (memberListFlag()) {
        if (!row)
            return;
        if (row->getJID() == me) {
            menu->addAction(action("actionInformation"));
            return;
        }
        menu->addAction(action("actionChat"));
        menu->addAction(action("actionAddFriend"));
        menu->addAction(action("actionAtMember"));
        // Granting and withdrawing admin rights is offered to the owner alone. Which of the two
        // appears follows from the badge shown in the row, so the menu agrees with what the user
        // sees.
        if (groups && groups->getMemberRole(currentTeamId(), me) == 1) {
            const auto *member = dynamic_cast<const CKxContactsTreeListDataEx *>(row);
            QImage *badge = member ? member->getImageButtonPtr(0) : nullptr;
            if (badge == roleBadge(2))
                menu->addAction(m_removeAdmin);
            else if (badge == roleBadge(3))
                menu->addAction(action("actionGroupMemberAdmin"));
        }
        menu->addAction(action("actionInformation"));
        return;
    }
    if (!row) {
        menu->addAction(action("actionAdd"));
        menu->addAction(action("actionSearchGroup"));
        menu->addAction(action("actionRefresh"));
        return;
    }
    if (row->getDataType() != 2)
        return;
    const QString teamId = row->getJID();
    CTeamParam team;
    const bool known = groups && groups->findGroupByID(teamId, team);
    // Without a model the user is treated as an ordinary member, role 3, which gives the smallest
    // set of entries.
    const int role = groups ? int(groups->getMemberRole(teamId, me)) : 3;
    // Either source is enough: the member role, or the owner recorded in the group data if the
    // group is known.
    const bool owner = role == 1 || (known && QString::fromStdString(team.getOwner()) == me);
    menu->addAction(action("actionChat"));
    menu->addSeparator(action("actionChat"));
    // Ordinary members may add people when the group itself allows member invitations.
    if (owner || role == 2 || (known && team.getEnableMemberInvite()))
        menu->addAction(action("actionGroupAddMember"));
    menu->addAction(action("actionGroupSetting"));
    // An owner dismisses the group and others leave it, so one of the two entries appears and
    // never both. The separator is then tied to the one chosen.
    QAction *last = owner ? action("actionRemove") : action("actionExitGroup");
    menu->addAction(last);
    menu->addSeparator(last);
    menu->addAction(action("actionHistory"));
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    const int type = account ? int(account->GetGroupMuteType(teamId)) : 0;
    // The array index is the mute type, so exactly the matching entry is ticked for types 0 to 2.
    // setChecked emits toggled and not triggered, so this does not run actionMuteGroup.
    for (int i = 0; i < 3; ++i)
        m_mute[i]->setChecked(i == type);
    menu->addMenu(m_muteMenu);
    menu->addAction(action("actionRefresh"));
}

// Gives the id of the current row, or an empty string without one. If extra is passed it is always
// written, and for member rows it receives the team id.
QString CKxGroupController::currentJid(QString *extra) const
{
    CKxTreelist *list = treeList();
    const CKxTreeListData *row = list ? listRowData(list->currentIndex()) : nullptr;
    if (extra)
        *extra = row ? row->getExtraString() : QString();
    return row ? row->getJID() : QString();
}

void CKxGroupController::actionInformation()
{
    if (!currentJid().isEmpty())
        showCurrentItemInformation();
}

void CKxGroupController::actionRefresh()
{
    IMainWindowOps *ops = mainWindowOps();
    CIMGroupHandler *teams = teamHandler();
    if (ops && teams && ops->checkOnline())
        teams->getMyGroupList(false);
}

void CKxGroupController::actionAdd()
{
    if (IMainWindowOps *ops = mainWindowOps())
        ops->showNewDiscussionDialog(QStringList(), QStringList(), 1, QString());
}

// Shared path for dismissing and leaving: it needs a current row and a connection, then asks the
// user, and goes to the handler after consent.
void CKxGroupController::leaveOrDismiss(const QString &textKey, bool dismiss)
{
    // Taken before the question is asked, so a selection that changes while it is open does not
    // redirect the action to another group.
    const QString jid = currentJid();
    IMainWindowOps *ops = mainWindowOps();
    CIMGroupHandler *teams = teamHandler();
    if (jid.isEmpty() || !ops || !teams || !ops->checkOnline())
        return;
    if (!confirmListAction(ops, textKey))
        return;
    if (dismiss)
        teams->dismissGroup(jid);
    else
        teams->leaveGroup(jid);
}

void CKxGroupController::actionRemove()
{
    leaveOrDismiss(QStringLiteral("IDS_DISMISS_GROUP_QUESTION"), true);
}

void CKxGroupController::actionExitGroup()
{
    leaveOrDismiss(QStringLiteral("IDS_EXIT_GROUP_QUESTION"), false);
}

void CKxGroupController::actionSearchGroup()
{
    if (IMainWindowOps *ops = mainWindowOps())
        ops->showAddFriendDialog(1);
}

void CKxGroupController::actionChat()
{
    IMainWindowOps *ops = mainWindowOps();
    // The id can be non-empty only if a list exists, which is why treeList() is dereferenced below
    // without a check.
    if (!ops || currentJid().isEmpty())
        return;
    if (memberListFlag())
        ops->listContactsDoubleClick(treeList()->currentIndex());
    else
        ops->listGroupDoubleClick(treeList()->currentIndex());
}

void CKxGroupController::actionHistory()
{
    forCurrentRow(&IMainWindowOps::locateChatHistory);
}

void CKxGroupController::actionGroupAddMember()
{
    const QString jid = currentJid();
    if (!jid.isEmpty())
        showCreateGroupDialog(jid);
}

void CKxGroupController::actionGroupSetting()
{
    forCurrentRow(&IMainWindowOps::showGroupSettingDialog);
}

void CKxGroupController::actionAddFriend()
{
    forCurrentRow(&IMainWindowOps::addFriend);
}

void CKxGroupController::actionAtMember()
{
    CKxTreelist *list = treeList();
    const CKxTreeListData *row = list ? listRowData(list->currentIndex()) : nullptr;
    if (!row)
        return;
    // Text and id are copied out of the row first, so receivers of the signal do not depend on the
    // row staying alive.
    QString id = row->getJID();
    QString name = row->getText();
    emit atMember(id, name);
}

// Toggles admin rights: role 2 loses them, role 1 is left alone, and other members gain them if
// the limit allows. The role comes fresh from the model rather than from the badge, as it may have
// changed since the menu opened.
void CKxGroupController::actionGroupMemberAdmin()
{
    QString teamId;
    const QString uid = currentJid(&teamId);
    CIMGroupModel *groups = groupModel();
    CIMGroupHandler *teams = teamHandler();
    CTeamParam team;
    CTeamMemberParam member;
    if (uid.isEmpty() || !groups || !teams || !groups->findGroupByID(teamId, team)
        || !groups->findGroupMember(teamId, uid, member))
        return;
    if (member.getRole() == 1)
        return;
    if (member.getRole() == 2) {
        teams->removeGroupManager(teamId, { uid });
        return;
    }
    const uint max = team.getMaxAdminCounts();
    // A limit of 0 means no limit. With a limit of 3, two existing admins let the request through,
    // while three bring up the message instead.
    if (max != 0 && uint(groups->getAdminCounts(teamId)) >= max) {
        const double f = CAppInstance::GetInstance()->getUIFactor();
        IMainWindowOps *ops = mainWindowOps();
        ShowMessageBox(QString(), listText("IDS_PROMPT_GROUP_ADMIN_TOOMANY"),
            ops ? ops->mainWindowWidget() : nullptr, 0, 0, int(344 * f), int(178 * f));
        return;
    }
    teams->addGroupManager(teamId, { uid });
}

void CKxGroupController::actionMuteSetting()
{
    const QString jid = currentJid();
    // Sets mute type 1 directly, without the comparison with the stored type that actionMuteGroup
    // makes.
    if (CIMUserHandler *users = CIMBussHandlers::GetInstance()->GetUserHandler();
        users && !jid.isEmpty())
        users->setGroupMute(jid, GROUP_MUTE_TYPE(1));
}

// Translates the chosen menu entry back into its mute type by its position in m_mute.
void CKxGroupController::actionMuteGroup(QAction *pAction)
{
    const QString jid = currentJid();
    // Stays -1 if the action is not one of the three entries, and the check below then ends the
    // method.
    int type = -1;
    for (int i = 0; i < 3; ++i)
        if (pAction == m_mute[i])
            type = i;
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    CIMUserHandler *users = CIMBussHandlers::GetInstance()->GetUserHandler();
    if (type < 0 || jid.isEmpty() || !account || !users)
        return;
    // Choosing the type already in force sends no request.
    if (type != int(account->GetGroupMuteType(jid)))
        users->setGroupMute(jid, GROUP_MUTE_TYPE(type));
}
