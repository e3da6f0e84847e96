/*
 * Fills and serves the tree list of discussions and, in list mode 3, the member list of one
 * discussion. Rows are made in two halves: expandItem and queueMember read the models and put
 * copies of what they find into a job, and buildJob turns that job into row data and hands it over
 * for insertion. The style and mode travel inside the job, so buildJob does not read them from the
 * controller. Menu actions are created once and then picked by prepareMenu to suit the row, and
 * the slots act on whichever row is current when they run.
 */
#include "mainwindow/CKxDiscusstionController.h"

#include "controls/CKxMenu.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CDialogManager.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"
#include "mainwindow/CBasicControllerItem.h"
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
#include "shell/CAppInstance.h"
#include "store/CUserAccount.h"
#include "teams/CTeamMemberParam.h"
#include "teams/CTeamParam.h"

#include <QAction>
#include <QPointer>

#include <memory>

namespace {

// Gives an empty string while there is no account, so a comparison with a real member id simply
// fails.
QString ownUserId()
{
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getUserId() : QString();
}

// The first column is the key under which action() finds the QAction later, so it must match the
// names used in prepareMenu exactly; the second is the text key that retranslateMenu resolves
// again.
const ListActionTable kActions = {
    { "actionRefresh", "IDS_FILESHARE_BTN_REFRESH" },
    { "actionAdd", "IDS_ADDDISCUSSION" },
    { "actionRemove", "IDS_EXITDISCUSSION" },
    { "actionDissolve", "IDS_DISSOVLEDISCUSSION" },
    { "actionChat", "IDS_MENU_CHAT" },
    { "actionRename", "IDS_MENU_DISCUSSION_MODIFY_SUBJECT" },
    { "actionHistory", "IDS_MENU_HISTROY" },
    { "actionAddDiscussionMember", "IDS_NEWDISCUSSION_ADD_DISCUSSION_MEMBER" },
    { "actionInformation", "IDS_MENU_INFORMATION" },
    { "actionAddFriend", "IDS_MENU_ADDFRIEND" },
    { "actionKick", "IDS_KICKDISCUSSION" },
};

// What a member row's builder reads of the core, copied when its job is queued.
struct MemberInputs
{
    CTreeItemStyle style;
    // The list mode at queueing time; buildJob drops a member job unless this is 3.
    int mode = 0;
    QString name;
    QImage *badge = nullptr;
};

} // namespace

CKxDiscusstionController::CKxDiscusstionController(QObject *parent)
    : CKxBasicController(parent)
{
    // Sizes are design pixels times the UI factor, and int() cuts the fraction off: at a factor of
    // 1.25 the member row height is 34 * 1.25 = 42.5, stored as 42.
    const double f = CAppInstance::GetInstance()->getUIFactor();
    CTreeItemStyle &discussion = firstStyle();
    discussion.rowHeight = int(40 * f);
    discussion.selectRowHeight = int(40 * f);
    discussion.indentation = int(6 * f);
    discussion.textPixelSize = int(14 * f);
    CTreeItemStyle &member = secondStyle();
    member.rowHeight = int(34 * f);
    member.indentation = int(4 * f);
    member.textPixelSize = int(14 * f);
}

CKxDiscusstionController::~CKxDiscusstionController()
{
    // Must happen in this destructor and not be left to the base: once this body has finished, a
    // virtual buildJob call no longer reaches this class's override, and m_actions is about to be
    // destroyed.
    stopWorker();
}

// Queues one job per discussion and returns before the rows need exist. The result is true on each
// path, including the one where there is no group model and nothing is queued.
bool CKxDiscusstionController::expandItem(const QModelIndex &parent, bool force)
{
    // A true result from the base means the expansion is already dealt with, so going on would
    // queue the discussions a second time.
    if (CKxBasicController::expandItem(parent, force))
        return true;
    CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
    if (!groups)
        return true;
    QList<CTeamParam> list;
    groups->getGroupList(list, true, false);
    for (const CTeamParam &team : qAsConst(list)) {
        auto *record = new CBasicControllerItem;
        record->m_jid = QString::fromStdString(team.getTeamId());
        record->m_name = QString::fromStdString(team.getName());
        // The label falls back in two steps: a discussion without a name shows its id, and one
        // without either shows the generic localized text.
        if (record->m_name.isEmpty())
            record->m_name = record->m_jid;
        if (record->m_name.isEmpty())
            record->m_name = listText("IDS_GROUP_MYDISCUSSION");
        // The 4 must agree with the one passed to groupHeadPhotoFromReference in buildJob, which
        // turns this reference into a picture.
        record->m_headInfo = groupHeadReference(record->m_jid, 4, QString());
        CGenDataJob job;
        job.kind = GENDATA_JOB_DISCUSSION;
        job.payload = record;
        job.parent = parent;
        // The style is copied into the job, so a later change to firstStyle() does not affect rows
        // already queued.
        job.inputs = std::make_shared<const CTreeItemStyle>(firstStyle());
        queueJob(job);
    }
    return true;
}

void CKxDiscusstionController::reloadRoot()
{
    // Clearing comes first because expandItem queues a row for each discussion without checking
    // whether one is already shown.
    clearRoot();
    expandItem(rootIndex(), true);
}

void CKxDiscusstionController::loadMembers(const QString &discussionId, const QModelIndex &parent)
{
    CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
    QList<CTeamMemberParam> members;
    if (groups)
        groups->getGroupMembers(discussionId, members);
    // Every member counts as online and goes to the top: the list shows them reversed.
    for (const CTeamMemberParam &member : qAsConst(members))
        queueMember(GENDATA_JOB_DISCUSSION_MEMBER, discussionId,
            QString::fromStdString(member.getAccount()), parent, 0);
}

// Gathers from the models what a member row needs and queues it. Nothing is queued when the user
// is not found in the discussion, so callers need not check membership first. The kind decides
// whether buildJob inserts a row or replaces one.
void CKxDiscusstionController::queueMember(
    int kind, const QString &discussionId, const QString &uid, const QModelIndex &parent, int row)
{
    CIMModels *hub = CIMModels::GetInstance();
    CIMGroupModel *groups = hub->GetGroupModel();
    // Held by unique_ptr so that the early return below frees it; release() further down passes
    // the pointer on to the job.
    auto member = std::make_unique<CTeamMemberParam>();
    if (!groups || !groups->findGroupMember(discussionId, uid, *member) || !treeList())
        return;
    CIMVCardModel *cards = hub->getVCardModel();
    CIMVCardParam *card = cards ? cards->getUserVCardInfo(uid, false) : nullptr;
    auto in = std::make_shared<MemberInputs>();
    in->style = secondStyle();
    in->mode = listMode();
    // The name on the card wins; the display name is the fallback both for a missing card and for
    // a card with an empty name.
    in->name = card && !card->cn().isEmpty()
        ? card->cn()
        : hub->getDisplayNameByJID(uid, JID_TYPE_UNKNOWN, false, true);
    in->badge = roleBadge(member->getRole());
    CGenDataJob job;
    job.kind = kind;
    job.payload = member.release();
    job.card = card;
    job.parent = parent;
    job.row = row;
    job.inputs = in;
    queueJob(job);
}

// Builds the row for one queued job. The kind tells what the untyped payload and inputs really
// are, so the casts here must stay in step with what expandItem and queueMember store. Kinds not
// handled here go to the base class.
void CKxDiscusstionController::buildJob(const CGenDataJob &job)
{
    const CTreeItemLook &current = look();
    if (job.kind == GENDATA_JOB_DISCUSSION) {
        const auto *record = static_cast<const CBasicControllerItem *>(job.payload);
        if (!hasTreeList() || !record || !job.inputs)
            return;
        QImage *headPhoto = nullptr;
        QImage photo;
        // Yields two results, a shared image pointer and an image by value, and both are passed on
        // in the row info.
        groupHeadPhotoFromReference(4, record->m_headInfo, false, headPhoto, photo);
        CTreeItemInfo info;
        info.m_jid = record->m_jid;
        info.m_name = record->m_name;
        info.m_dataType = 4;
        info.m_userDefineHeadPhoto = photo;
        info.m_headPhoto = headPhoto;
        info.m_style = *std::static_pointer_cast<const CTreeItemStyle>(job.inputs);
        handOverRow(-1, createTreeListData(3, &info, current), job.parent, 0, INSERT_ROW);
        return;
    }
    if (job.kind != GENDATA_JOB_DISCUSSION_MEMBER
        && job.kind != GENDATA_JOB_DISCUSSION_MEMBER_REPLACE) {
        CKxBasicController::buildJob(job);
        return;
    }
    const auto *member = static_cast<const CTeamMemberParam *>(job.payload);
    const auto *card = static_cast<const CIMVCardParam *>(job.card);
    if (!hasTreeList() || !member || !job.inputs)
        return;
    const auto &in = *std::static_pointer_cast<const MemberInputs>(job.inputs);
    // Member rows are built for list mode 3 alone. The mode tested is the one copied at queueing
    // time, not the present one.
    if (in.mode != 3)
        return;
    const QString uid = QString::fromStdString(member->getAccount());
    QImage *headPhoto = nullptr;
    QImage photo;
    // The head photo mutex is handed over with the request because photos are fetched from this
    // job code as well as from other callers.
    getUserHeadPhoto(
        getHeadPhotoMutex(), uid, 0, card ? card->photo() : QString(), false, headPhoto, photo);
    CTreeItemInfo info;
    info.m_jid = uid;
    info.m_name = in.name;
    info.m_dataType = 5;
    info.m_userDefineHeadPhoto = photo;
    info.m_headPhoto = headPhoto;
    info.m_imageButton = in.badge;
    info.m_style = in.style;
    // Both member kinds share all the code above; this flag is the one point where a replacement
    // differs from a fresh insertion.
    const int flags
        = job.kind == GENDATA_JOB_DISCUSSION_MEMBER_REPLACE ? INSERT_REPLACING : INSERT_ROW;
    handOverRow(job.row, createTreeListData(12, &info, current), job.parent, 0, flags);
}

void CKxDiscusstionController::updateMemberPresence(
    const QString &discussionId, const QString &uid, const QModelIndex &parent)
{
    // Uses the inserting kind at row 0, whereas updateMember below uses the replacing kind.
    queueMember(GENDATA_JOB_DISCUSSION_MEMBER, discussionId, uid, parent, 0);
}

// Rebuilds a member's row once. A row whose online type is already 1 is left alone, as is a user
// who has no row under the parent.
void CKxDiscusstionController::updateMember(
    const QString &discussionId, const QString &uid, const QModelIndex &parent)
{
    CKxTreeListData *row = listRowData(findItemIndex(uid, parent));
    if (!row || row->getOnlineType() == 1)
        return;
    // Set before the job is queued, so that a second call arriving before the new row is built
    // returns early instead of queueing another replacement.
    row->setOnlineType(1);
    queueMember(GENDATA_JOB_DISCUSSION_MEMBER_REPLACE, discussionId, uid, parent, 0);
}

QAction *CKxDiscusstionController::action(const char *slotName) const
{
    // A name missing from the table yields a null pointer, because QHash::value returns a
    // default-constructed value.
    return m_actions.value(QString::fromLatin1(slotName));
}

void CKxDiscusstionController::createMenuActions()
{
    CKxTreelist *list = treeList();
    // A filled table means the actions exist already, so calling this again does not create
    // duplicates.
    if (!list || !m_actions.isEmpty())
        return;
    m_actions = createListActions(list, this, kActions);
    retranslateMenu();
}

void CKxDiscusstionController::retranslateMenu()
{
    retranslateListActions(m_actions, kActions);
}

// Role 1 marks the owner. Without a group model the answer is false, which hides the dissolve
// entry and blocks actionDissolve.
bool CKxDiscusstionController::isOwner(const QString &discussionId) const
{
    CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
    return groups && groups->getMemberRole(discussionId, ownUserId()) == 1;
}

// Rebuilds the context menu from scratch for the given row. There are three cases: a member row,
// the empty area of the discussion list, and a discussion row. In a member list the empty area
// gets no entries.
void CKxDiscusstionController::prepareMenu(const QModelIndex &index)
{
    clearMenu();
    CKxMenu *menu = this->menu();
    if (!menu || m_actions.isEmpty())
        return;
    const CKxTreeListData *row = listRowData(index);
    if (memberListFlag()) {
        if (!row)
            return;
        // One's own row offers the information entry alone, since chatting with or befriending
        // oneself makes no sense.
        if (row->getJID() != ownUserId()) {
            menu->addAction(action("actionChat"));
            menu->addAction(action("actionAddFriend"));
        }
        menu->addAction(action("actionInformation"));
        return;
    }
    if (!row) {
        menu->addAction(action("actionAdd"));
        menu->addAction(action("actionRefresh"));
        return;
    }
    menu->addAction(action("actionChat"));
    menu->addSeparator(action("actionChat"));
    menu->addAction(action("actionRename"));
    menu->addAction(action("actionAddDiscussionMember"));
    menu->addAction(action("actionAdd"));
    menu->addAction(action("actionRemove"));
    // The separator call takes an action, so this variable follows whichever entry was added last:
    // dissolve for the owner, remove for other members.
    QAction *last = action("actionRemove");
    if (isOwner(row->getJID())) {
        menu->addAction(action("actionDissolve"));
        last = action("actionDissolve");
    }
    menu->addSeparator(last);
    menu->addAction(action("actionHistory"));
    menu->addAction(action("actionRefresh"));
}

// Empty when there is no list or no current row, which is how the slots below recognise that they
// have nothing to act on.
QString CKxDiscusstionController::currentJid() const
{
    CKxTreelist *list = treeList();
    const CKxTreeListData *row = list ? listRowData(list->currentIndex()) : nullptr;
    return row ? row->getJID() : QString();
}

void CKxDiscusstionController::actionRefresh()
{
    IMainWindowOps *ops = mainWindowOps();
    CIMGroupHandler *teams = CIMBussHandlers::GetInstance()->GetGroupHandler();
    // Asks the handler for the list and leaves the present rows untouched.
    if (ops && teams && ops->checkOnline())
        teams->getMyGroupList(false);
}

void CKxDiscusstionController::actionInformation()
{
    if (!currentJid().isEmpty())
        showCurrentItemInformation();
}

void CKxDiscusstionController::actionAdd()
{
    if (IMainWindowOps *ops = mainWindowOps())
        ops->showNewDiscussionDialog(QStringList(), QStringList(), 1, QString());
}

void CKxDiscusstionController::actionAddDiscussionMember()
{
    const QString jid = currentJid();
    if (IMainWindowOps *ops = mainWindowOps(); ops && !jid.isEmpty())
        ops->showNewDiscussionDialog(QStringList(), QStringList(), 0, jid);
}

void CKxDiscusstionController::actionChat()
{
    IMainWindowOps *ops = mainWindowOps();
    // A non-empty id also proves that treeList() is not null, so the calls below can dereference
    // it.
    if (!ops || currentJid().isEmpty())
        return;
    if (memberListFlag())
        ops->listContactsDoubleClick(treeList()->currentIndex());
    else
        ops->listDiscusstionDoubleClick(treeList()->currentIndex());
}

void CKxDiscusstionController::actionRename()
{
    forCurrentRow(&IMainWindowOps::showSubjectEditDialog);
}

void CKxDiscusstionController::actionHistory()
{
    forCurrentRow(&IMainWindowOps::locateChatHistory);
}

void CKxDiscusstionController::actionAddFriend()
{
    forCurrentRow(&IMainWindowOps::addFriend);
}

void CKxDiscusstionController::actionRemove()
{
    // The id is read before the question is put, so the answer applies to the row that was current
    // at that moment even if the selection changes meanwhile.
    const QString jid = currentJid();
    IMainWindowOps *ops = mainWindowOps();
    CIMGroupHandler *teams = CIMBussHandlers::GetInstance()->GetGroupHandler();
    if (jid.isEmpty() || !ops || !teams || !ops->checkOnline())
        return;
    if (confirmListAction(mainWindowOps(), QStringLiteral("IDS_EXIT_DISCUSS_QUESTION")))
        teams->leaveGroup(jid);
}

void CKxDiscusstionController::actionDissolve()
{
    const QString jid = currentJid();
    IMainWindowOps *ops = mainWindowOps();
    CIMGroupHandler *teams = CIMBussHandlers::GetInstance()->GetGroupHandler();
    // Ownership is tested again although prepareMenu offers this entry to the owner alone: the
    // slot is public, and the role may have changed since the menu was built.
    if (jid.isEmpty() || !ops || !teams || !ops->checkOnline() || !isOwner(jid))
        return;
    if (confirmListAction(mainWindowOps(), QStringLiteral("IDS_DISSOLVE_DISCUSS_QUESTION")))
        teams->dismissGroup(jid);
}
