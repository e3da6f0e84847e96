/*
 * Shows an organization as a tree of departments and users that is filled as departments are
 * opened. Opening one sends numbered requests to the org model; HandleEvent matches each answer to
 * its request and queues a job per row, buildJob builds the row, and the GUI thread registers its
 * record by department number or uid. The registered records and their parent indexes then serve
 * look-ups, check marks, refreshes and the timer that walks down to a located user. Clearing rows
 * has to drop the records and the requests that wait for them as well, or late answers would add
 * rows that nobody wants.
 */
#include "mainwindow/CKxOrganizationController.h"

#include "controls/CKxMenu.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CKxTreelistDelegate.h"
#include "controls/CTreeModel.h"
#include "directory/org/CIMOrgModel.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMOrgDeptParam.h"
#include "directory/types/CIMOrgEvents.h"
#include "directory/types/CIMOrgUserParam.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CImageCache.h"
#include "foundation/Localizer.h"
#include "mainwindow/CBasicControllerItem.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/IMainWindowOps.h"
#include "mainwindow/ListActions.h"
#include "mainwindow/TreeItemFactory.h"
#include "mainwindow/TreeListHelpers.h"
#include "models/IMJidType.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/IMEventType.h"
#include "shell/CAppInstance.h"
#include "store/CUserAccount.h"

#include <QAction>
#include <QScrollBar>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

// Stored in each row as its data type; opening a row, the context menu and adding a department to
// the contacts all test for the department value.
constexpr int kDepartmentRow = 6;
constexpr int kUserRow = 7;
// A locate gives up after this many ticks without progress.
constexpr int kLocateRetries = 60;

const CUserAccount *account()
{
    return CIMModels::GetInstance()->getUserAccount();
}

CIMOrgModel *orgModel()
{
    return CIMModels::GetInstance()->GetOrgModel();
}

// Request numbers are unique in the process: a number of another controller is never one this
// one waits for.
quint64 nextRequestNumber()
{
    // Atomic, so two threads cannot draw the same number. The first number given out is 1, so the
    // context pointer made from it is not null.
    static std::atomic<quint64> last { 0 };
    return ++last;
}

// Each entry pairs a slot name with the string id of its text. The slot name is also the key by
// which prepareMenu asks for an action, so a renamed slot has to be changed here and there
// together.
const ListActionTable kActions = {
    { "actionRefresh", "IDS_MENU_REFRESH_ORGANIZAION" },
    { "actionChat", "IDS_MENU_CHAT" },
    { "actionAddFriend", "IDS_MENU_ADDFRIEND" },
    { "actionInformation", "IDS_MENU_INFORMATION" },
    { "actionHistory", "IDS_TAB_HISTORY" },
    { "actionNewDiscussion", "IDS_ADDGROUP" },
    { "actionAddOrgToContacts", "IDS_ADD_ORGANIZATION_TO_FRIEND" },
};

} // namespace

// What a row's builder reads of the controller and the tree, copied when its job is queued.
struct CKxOrganizationController::RowInputs
{
    CTreeItemStyle style;
    int mode = 0;
    // Read for department rows in mode 1 only, where it decides whether they get a check box.
    bool departmentCheck = true;
    bool checked = false;
    // A hidden user gets no row in modes 1 and 6; the other modes ignore the flag.
    bool hidden = false;
    // Becomes the check mark of a user's row in modes 1 and 6.
    bool preselected = false;
    // A user whose cn is empty: the name the core gives.
    QString displayName;
};

CKxOrganizationController::CKxOrganizationController(QObject *parent)
    : CKxBasicController(parent)
{
    // Sizes are given for factor 1 and cut to whole pixels: at 1.5 a height of 35 becomes 52.
    // These three styles are the bases that inputsFor copies and then adjusts to the mode and the
    // parent row.
    const double f = CAppInstance::GetInstance()->getUIFactor();
    CTreeItemStyle &dept = firstStyle();
    dept.rowHeight = int(35 * f);
    dept.selectRowHeight = int(35 * f);
    dept.indentation = int(12 * f);
    dept.textPixelSize = int(14 * f);
    CTreeItemStyle &user = secondStyle();
    user.rowHeight = int(35 * f);
    user.indentation = int(12 * f);
    user.textPixelSize = int(14 * f);
    user.detailPixelSize = int(14 * f);
    CTreeItemStyle &wide = thirdStyle();
    wide.rowHeight = int(56 * f);
    wide.textPixelSize = int(14 * f);
    wide.detailPixelSize = int(12 * f);
    // The two list events are subscribed under their own number and the one after it. HandleEvent
    // tells the answers apart by their class, not by these numbers.
    subscribeEvent(IMEVENT_ORG_GET_USER_LIST);
    subscribeEvent(IMEVENT_ORG_GET_USER_LIST + 1);
    subscribeEvent(IMEVENT_ORG_GET_DEPT_LIST);
    subscribeEvent(IMEVENT_ORG_GET_DEPT_LIST + 1);
    subscribeEvent(IMEVENT_ORG_ROLE_GET_USERS);
}

CKxOrganizationController::~CKxOrganizationController()
{
    // The timers and the worker are stopped first, so that neither is still at work when the maps
    // are emptied and the records deleted.
    stopJumpTimer();
    // Made without a parent object, so it has to be deleted here, unlike the jump timer.
    delete m_waitTimer;
    stopWorker();
    m_pending.clear();
    forgetRecords();
    releaseClearedRecords();
}

void CKxOrganizationController::forgetRecords()
{
    // With m_keepCleared set the records are set aside instead of deleted, so a pointer to one
    // stays valid until releaseClearedRecords runs. The maps are emptied either way, and look-ups
    // no longer find them.
    if (m_keepCleared) {
        m_clearedDepts += m_depts.values();
        m_clearedUsers += m_users.values();
    } else {
        qDeleteAll(m_depts);
        qDeleteAll(m_users);
    }
    m_depts.clear();
    m_deptParents.clear();
    m_users.clear();
    m_userParents.clear();
}

void CKxOrganizationController::releaseClearedRecords()
{
    qDeleteAll(m_clearedDepts);
    m_clearedDepts.clear();
    qDeleteAll(m_clearedUsers);
    m_clearedUsers.clear();
}

// The number travels as the context pointer and comes back with the answer, where takeRequest
// looks it up. It is not the address of anything and must not be dereferenced. An empty department
// number stands for the top level.
void *CKxOrganizationController::request(const QString &departmentNumber)
{
    const quint64 number = nextRequestNumber();
    m_pending.insert(number, departmentNumber);
    return reinterpret_cast<void *>(quintptr(number));
}

// A number is good for one answer: it is removed before the row is looked up, so a second answer
// with the same number is refused. A request for the top level succeeds with rootIndex() as it is,
// while one for a department succeeds only if its row can still be found.
bool CKxOrganizationController::takeRequest(void *context, QModelIndex *parent)
{
    const quint64 number = quint64(reinterpret_cast<quintptr>(context));
    const auto found = m_pending.find(number);
    if (found == m_pending.end())
        return false;
    const QString department = found.value();
    m_pending.erase(found);
    *parent = department.isEmpty() ? rootIndex() : departmentIndex(department);
    return department.isEmpty() || parent->isValid();
}

// Searches under the recorded parent instead of from the root. An invalid stored parent means the
// top level, because registerDeptItem stores it that way; a persistent index also turns invalid
// once its row is removed, and then the search starts at the top level too.
QModelIndex CKxOrganizationController::departmentIndex(const QString &departmentNumber) const
{
    const auto parent = m_deptParents.constFind(departmentNumber);
    if (parent == m_deptParents.constEnd() || !treeList())
        return QModelIndex();
    const QModelIndex under = parent.value().isValid() ? QModelIndex(parent.value()) : rootIndex();
    return findItemIndex(departmentNumber, under);
}

// Works like departmentIndex, on the users' parents. One parent is kept for each uid, so a user
// listed in two departments is found under the one registered last.
QModelIndex CKxOrganizationController::userIndex(const QString &uid) const
{
    const auto parent = m_userParents.constFind(uid);
    if (parent == m_userParents.constEnd() || !treeList())
        return QModelIndex();
    const QModelIndex under = parent.value().isValid() ? QModelIndex(parent.value()) : rootIndex();
    return findItemIndex(uid, under);
}

// The base class has the first say, and only what it does not handle leads to a request. That
// request is for the role users of the top level; HandleEvent asks for the departments once their
// answer is in. The result is true even when there is no model to ask.
bool CKxOrganizationController::expandItem(const QModelIndex &index, bool force)
{
    if (CKxBasicController::expandItem(index, force))
        return true;
    if (CIMOrgModel *model = orgModel())
        model->fetchRoleUsers(request(QString()));
    return true;
}

void CKxOrganizationController::reloadRoot()
{
    expandItem(rootIndex(), true);
}

void CKxOrganizationController::clearRoot()
{
    // Nothing asked for the old rows is wanted any more.
    m_pending.clear();
    forgetRecords();
    CKxBasicController::clearRoot();
}

void CKxOrganizationController::clearChildren(const QModelIndex &parent)
{
    if (!treeList())
        return;
    // An invalid index that is not the root index names no row, so nothing is cleared for it. The
    // root index itself drops every record and every pending request, as clearRoot does.
    if (parent == rootIndex() || !parent.isValid()) {
        if (parent == rootIndex()) {
            m_pending.clear();
            forgetRecords();
            CKxBasicController::clearChildren(parent);
        }
        return;
    }
    // Requests for the row itself are cancelled first, so a late answer to an earlier opening
    // cannot add the same rows a second time after the children have been fetched again.
    forgetRequestsUnder(parent);
    CKxBasicController::clearChildren(parent);
    // The records of the rows gone: those directly under the parent, and those under rows
    // that went with them (their parent index no longer holds, and no row of theirs is found).
    for (auto it = m_users.begin(); it != m_users.end();) {
        const QPersistentModelIndex under = m_userParents.value(it.key());
        // Top-level users store an invalid parent too, so an invalid index alone does not prove
        // that a row is gone. The look-up settles it: a user still found in the tree keeps the
        // record.
        if (under == parent || (!under.isValid() && !userIndex(it.key()).isValid())) {
            m_userParents.remove(it.key());
            delete it.value();
            it = m_users.erase(it);
        } else {
            ++it;
        }
    }
    // The same sweep for departments. It has to come before the loop over the pending requests,
    // which takes a missing department record as the sign that the row is gone.
    for (auto it = m_depts.begin(); it != m_depts.end();) {
        const QPersistentModelIndex under = m_deptParents.value(it.key());
        if (under == parent || (!under.isValid() && !departmentIndex(it.key()).isValid())) {
            m_deptParents.remove(it.key());
            delete it.value();
            it = m_depts.erase(it);
        } else {
            ++it;
        }
    }
    // Answers still awaited for departments that went are not wanted.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // An empty number is a request for the top level, which was not cleared, so it stays.
        if (!it.value().isEmpty() && !m_depts.contains(it.value()))
            it = m_pending.erase(it);
        else
            ++it;
    }
}

// Matches only the row's own number; requests for departments below it are dropped later in
// clearChildren, once their records are gone. Requests for the top level have an empty number and
// are kept, even when the row is not found and the id is empty.
void CKxOrganizationController::forgetRequestsUnder(const QModelIndex &parent)
{
    const CKxTreeListData *row = listRowData(parent);
    const QString id = row ? row->getJID() : QString();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (!it.value().isEmpty() && it.value() == id)
            it = m_pending.erase(it);
        else
            ++it;
    }
}

// Fills a department on demand. It only sends requests and returns: the child rows appear later,
// when the answers have passed through HandleEvent and the job queue. Rows of other types are left
// alone.
void CKxOrganizationController::itemActivated(const QModelIndex &index)
{
    if (!treeList() || !index.isValid())
        return;
    ensureThread();
    const CKxTreeListData *row = listRowData(index);
    if (!row || row->getDataType() != kDepartmentRow)
        return;
    const QString number = row->getJID();
    const CIMOrgDeptParam *dept = m_depts.value(number);
    CIMOrgModel *model = orgModel();
    if (!dept || !model)
        return;
    // A department counts as filled when it has at least as many child rows as its record's count.
    // With a count of 8, eight rows end here, while five are cleared and fetched again. Without
    // child rows it is fetched whatever the count says.
    if (childCount(index) > 0 && childCount(index) >= dept->count())
        return;
    // Has to come before the new requests, since it cancels those pending for this department.
    clearChildren(index);
    // Users and departments are asked for under separate numbers, because takeRequest uses a
    // number up with the first answer.
    model->fecthOrgUser(number, request(number));
    model->fetchOrgGroup(number, request(number));
}

// The class of the answer decides which kind of row is queued, and its user parameter is the
// number that request() handed out. Events that are not organization answers are ignored.
void CKxOrganizationController::HandleEvent(CIMEvent *event)
{
    auto *answer = dynamic_cast<CIMOrgAnswerParam *>(event);
    if (!answer)
        return;
    QModelIndex parent;
    // An answer for another controller, or for rows cleared since, adds nothing.
    if (auto *roles = dynamic_cast<CIMOrgRoleGetUsersEvent *>(event)) {
        if (!takeRequest(answer->getUserParam(), &parent))
            return;
        // Filled by the first queueUser call and reused by the next ones, so the style is worked
        // out once for the whole answer.
        std::shared_ptr<const RowInputs> shared;
        for (const CIMOrgUserParam &user : roles->getOrgUserList())
            queueUser(user, parent, &shared);
        const CKxTreeListData *row = listRowData(parent);
        // Asked for only after the role users have been queued. The new request carries the number
        // of the same parent row, or an empty one when the parent has no row, so the departments
        // land beside those users.
        if (CIMOrgModel *model = orgModel())
            model->fetchOrgGroup(QString(), request(row ? row->getJID() : QString()));
    } else if (auto *depts = dynamic_cast<CIMOrgGetDeptListEvent *>(event)) {
        if (!takeRequest(answer->getUserParam(), &parent))
            return;
        for (const CIMOrgDeptParam &dept : depts->getOrgDeptList())
            queueDepartment(dept, parent);
    } else if (auto *users = dynamic_cast<CIMOrgGetUserListEvent *>(event)) {
        if (!takeRequest(answer->getUserParam(), &parent))
            return;
        std::shared_ptr<const RowInputs> shared;
        for (const CIMOrgUserParam &user : users->getOrgUserList())
            queueUser(user, parent, &shared);
    }
}

// Works out, before a job is queued, all that depends on the tree: the mode, the style and the
// indentation relative to the parent row. The builder can then make the row without reading the
// tree.
std::shared_ptr<const CKxOrganizationController::RowInputs> CKxOrganizationController::inputsFor(
    const QModelIndex &parent, bool department) const
{
    // The style getters are not const; the styles are only copied here, not changed.
    auto *self = const_cast<CKxOrganizationController *>(this);
    const double f = CAppInstance::GetInstance()->getUIFactor();
    auto in = std::make_shared<RowInputs>();
    in->mode = listMode();
    in->departmentCheck = m_departmentCheck;
    const CKxTreeListData *above = listRowData(parent);
    const int parentIndent = above ? above->getIndentation() : 0;
    if (department) {
        // In mode 1 at factor 1, a department under a row indented by 12 gets 30, and one under a
        // row indented by 30 gets 48. The other modes step by 20, and the top level starts at 12.
        in->style = self->firstStyle();
        in->style.indentation
            = above ? parentIndent + int((in->mode == 1 ? 18 : 20) * f) : int(12 * f);
        // The constructor gives both heights the same value, so this shows only if the style has
        // been changed since.
        if (!above)
            in->style.rowHeight = in->style.selectRowHeight;
        return in;
    }
    switch (in->mode) {
    case 1:
        in->style = self->secondStyle();
        in->style.textPixelSize = int(14 * f);
        in->style.rowHeight = int(35 * f);
        // At factor 1 a user under a department indented by 12 gets 12 + 30 - 4 - 12 = 26. Each
        // term is cut to whole pixels by itself, so merging them can move the row: at 1.1 they
        // give 33 - 4 - 13 = 16, but one factor of 14 would give 15.
        in->style.indentation = above ? parentIndent + int(30 * f) - int(4 * f) - int(12 * f)
                                      : int(10 * f) - int(4 * f) - int(12 * f);
        break;
    case 6:
        in->style = self->secondStyle();
        in->style.textPixelSize = int(14 * f);
        in->style.rowHeight = int(34 * f);
        in->style.indentation = above ? parentIndent + int(20 * f) : int(10 * f);
        break;
    case 2:
        in->style = self->secondStyle();
        in->style.rowHeight = int(34 * f);
        // Fixed, whatever the parent: this mode shows its users as a flat list.
        in->style.indentation = int(4 * f);
        in->style.textPixelSize = int(14 * f);
        in->style.noHighlight = true;
        break;
    case 5:
        // The only mode built on the third style, whose rows are 56 high at factor 1 instead of
        // 35.
        in->style = self->thirdStyle();
        in->style.indentation = above ? parentIndent + int(10 * f) : int(10 * f);
        break;
    case 0:
        in->style = self->secondStyle();
        in->style.indentation = above ? parentIndent + int(20 * f) : int(10 * f);
        break;
    // Differs from mode 0 only in the step below a parent row: 10 instead of 20 at factor 1.
    default:
        in->style = self->secondStyle();
        in->style.indentation = above ? parentIndent + int(10 * f) : int(10 * f);
        break;
    }
    return in;
}

void CKxOrganizationController::queueDepartment(
    const CIMOrgDeptParam &dept, const QModelIndex &parent)
{
    auto in = inputsFor(parent, true);
    // The inputs are const as soon as inputsFor returns them, so the check mark of this one
    // department goes into a copy.
    auto copy = std::make_shared<RowInputs>(*in);
    copy->checked = checkedItems().contains(dept.departmentNumber());
    CGenDataJob job;
    job.kind = GENDATA_JOB_ORG_DEPT;
    // The job gets its own copy of the record and does not depend on the answer's list. The same
    // copy later becomes the registered record of the row.
    job.payload = new CIMOrgDeptParam(dept);
    job.parent = parent;
    job.inputs = copy;
    queueJob(job);
}

void CKxOrganizationController::queueUser(const CIMOrgUserParam &user, const QModelIndex &parent,
    std::shared_ptr<const RowInputs> *shared)
{
    // The users of one answer share the parent's inputs; a user that differs gets a copy.
    std::shared_ptr<const RowInputs> common
        = shared && *shared ? *shared : inputsFor(parent, false);
    // Hands the inputs back for the next user of the same answer. A caller that passes null has
    // them worked out for this user alone.
    if (shared)
        *shared = common;
    const bool hidden = hiddenItems().contains(user.uid());
    const bool preselected = preselectedItems().contains(user.uid());
    std::shared_ptr<const RowInputs> inputs = common;
    // Jobs already queued may be reading the shared inputs, so changing them in place would alter
    // other users' rows.
    if (hidden || preselected || user.cn().isEmpty()) {
        auto own = std::make_shared<RowInputs>(*common);
        own->hidden = hidden;
        own->preselected = preselected;
        // Looked up while queueing, so that buildUser finds the name ready and needs no call to
        // the core.
        if (user.cn().isEmpty())
            own->displayName = CIMModels::GetInstance()->getDisplayNameByJID(
                user.uid(), JID_TYPE_UNKNOWN, false, true);
        inputs = own;
    }
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    CGenDataJob job;
    job.kind = GENDATA_JOB_ORG_USER;
    job.payload = new CIMOrgUserParam(user);
    // May be null when there is no card model; buildUser then passes an empty photo path.
    job.card = cards ? cards->getUserVCardInfo(user.uid(), false) : nullptr;
    job.extra = new bool(false);
    job.parent = parent;
    job.inputs = inputs;
    queueJob(job);
}

// Runs the job kinds of this controller and leaves the others, such as the photo job that
// updateUserItem queues, to the base class. The static casts check nothing, so the types here have
// to match what queueDepartment, queueUser and refreshUser put into the job.
void CKxOrganizationController::buildJob(const CGenDataJob &job)
{
    switch (job.kind) {
    case GENDATA_JOB_ORG_DEPT:
        if (job.inputs)
            buildDepartment(static_cast<const CIMOrgDeptParam *>(job.payload), job.parent,
                *std::static_pointer_cast<const RowInputs>(job.inputs));
        break;
    case GENDATA_JOB_ORG_USER:
        if (job.inputs)
            buildUser(static_cast<CIMOrgUserParam *>(job.payload),
                static_cast<const CIMVCardParam *>(job.card), job.parent,
                *std::static_pointer_cast<const RowInputs>(job.inputs), false);
        break;
    case GENDATA_JOB_ORG_UPDATE_USER:
        updateUserItem(static_cast<const CIMVCardParam *>(job.payload), job.parent, false,
            static_cast<CBasicControllerItem *>(job.extra));
        break;
    default:
        CKxBasicController::buildJob(job);
        break;
    }
}

void CKxOrganizationController::buildDepartment(
    const CIMOrgDeptParam *dept, const QModelIndex &parent, const RowInputs &in)
{
    if (!dept || !hasTreeList())
        return;
    const CTreeItemLook &current = look();
    const int margin = int(11 * current.factor);
    // The margin belongs to the list widget and is therefore set on the GUI thread. The list is
    // asked for again there, since it may be gone by the time the call runs.
    postToGui(parent, [this, margin](const QModelIndex &) {
        if (CKxTreelist *list = treeList())
            list->setHeadphotoTextMargin(margin);
    });
    CTreeItemInfo info;
    info.m_jid = dept->departmentNumber();
    info.m_name = dept->displayName();
    info.m_dataType = kDepartmentRow;
    info.m_style = in.style;
    // Departments get a check box in mode 1 only, and even there departmentCheck can switch it
    // off.
    if (in.mode == 1) {
        info.m_checkable = in.departmentCheck;
        info.m_checked = in.checked;
    }
    // The row keeps the record: registered on the GUI thread, or freed when it is dropped.
    handOverRow(-1, createTreeListData(in.mode == 1 ? 23 : 13, &info, current), parent, 0,
        INSERT_ROW | REGISTER_DEPT, const_cast<CIMOrgDeptParam *>(dept));
}

// Past the first check the record is given away: it goes to handOverRow together with the row, or
// is deleted here for a hidden user. The caller must not use it after the call.
void CKxOrganizationController::buildUser(CIMOrgUserParam *user, const CIMVCardParam *card,
    const QModelIndex &parent, const RowInputs &in, bool showDepartment)
{
    if (!user || !hasTreeList())
        return;
    const CTreeItemLook &current = look();
    const QString uid = user->uid();
    QString name = user->cn().isEmpty() ? in.displayName : user->cn();
    QImage *headPhoto = nullptr;
    QImage photo;
    getUserHeadPhoto(
        getHeadPhotoMutex(), uid, 0, card ? card->photo() : QString(), false, headPhoto, photo);
    const QString second
        = showDepartment ? lastUnderscoreSegment(user->departmentname()) : user->positionname();
    // These modes put the department into the name itself: "Ann" with the segment "Sales" reads
    // "Ann - Sales". Trimming comes first, so a segment of blanks leaves no dangling dash.
    if (in.mode == 1 || in.mode == 2 || in.mode == 6) {
        const QString segment = lastUnderscoreSegment(user->departmentname()).trimmed();
        if (!segment.isEmpty())
            name += QStringLiteral(" - ") + segment;
    }
    CTreeItemInfo info;
    info.m_jid = uid;
    info.m_name = name;
    info.m_userDefineHeadPhoto = photo;
    info.m_headPhoto = headPhoto;
    info.m_dataType = kUserRow;
    info.m_style = in.style;
    int factory = 0;
    if (in.mode == 1 || in.mode == 6) {
        if (in.hidden) {
            // No row: the record goes with the job.
            delete user;
            return;
        }
        info.m_checkable = true;
        info.m_checked = in.preselected;
        factory = 24;
    } else if (in.mode == 2) {
        // The look may come without images; the row is then built without button pictures.
        if (current.images) {
            info.m_imageButton = current.images->getImage(61);
            info.m_imageButtonHover = current.images->getImage(62);
        }
        factory = 24;
    } else {
        // The other modes keep the name plain and carry the position or department as a sign. Mode
        // 0 also shows it in brackets, "Manager" as "( Manager )", and an empty text adds no bare
        // brackets.
        info.m_sign = second;
        if (in.mode == 0 && !second.isEmpty())
            info.m_infoText = QStringLiteral("( ") + second + QStringLiteral(" )");
        factory = in.mode == 0 ? 14 : 0;
    }
    CKxTreeListData *data = createTreeListData(factory, &info, current);
    if (data)
        data->setUserData(user, false);
    handOverRow(-1, data, parent, 0, INSERT_ROW | REGISTER_USER, user);
}

// Adds one user without the job queue and, unlike the queued path, can show the department segment
// instead of the position. The record passes on to buildUser, so the caller must not keep it.
void CKxOrganizationController::appendUserItem(CIMOrgUserParam *user, const CIMVCardParam *card,
    const QModelIndex &parent, bool showDepartment)
{
    if (!user)
        return;
    // Built here and now: the inputs need not outlive the call.
    RowInputs in = *inputsFor(parent, false);
    in.hidden = hiddenItems().contains(user->uid());
    in.preselected = preselectedItems().contains(user->uid());
    if (user->cn().isEmpty())
        in.displayName = CIMModels::GetInstance()->getDisplayNameByJID(
            user->uid(), JID_TYPE_UNKNOWN, false, true);
    buildUser(user, card, parent, in, showDepartment);
}

// Frees a record whose row was not taken into the tree. The record comes as an untyped pointer, so
// the flag that the builder passed to handOverRow is the only clue to its type and has to match
// the cast.
void CKxOrganizationController::releaseUserData(int flags, void *userData)
{
    if (flags & REGISTER_DEPT)
        delete static_cast<CIMOrgDeptParam *>(userData);
    else if (flags & REGISTER_USER)
        delete static_cast<CIMOrgUserParam *>(userData);
    else
        CKxBasicController::releaseUserData(flags, userData);
}

// The map owns the records. A new record for a known number replaces the old one and deletes it,
// while registering the same pointer again must not delete it, hence the comparison.
void CKxOrganizationController::registerDeptItem(void *record, const QModelIndex &parent)
{
    auto *dept = static_cast<CIMOrgDeptParam *>(record);
    if (!dept)
        return;
    const QString number = dept->departmentNumber();
    CIMOrgDeptParam *old = m_depts.value(number);
    if (old != dept)
        delete old;
    m_depts.insert(number, dept);
    // The top level is stored as an invalid index, which departmentIndex turns back into
    // rootIndex().
    m_deptParents.insert(
        number, parent == rootIndex() ? QPersistentModelIndex() : QPersistentModelIndex(parent));
}

void CKxOrganizationController::registerUserItem(void *record, const QModelIndex &parent)
{
    auto *user = static_cast<CIMOrgUserParam *>(record);
    if (!user)
        return;
    const QString uid = user->uid();
    // One look-up: a search registers its fifty users at each key.
    const auto known = m_users.find(uid);
    if (known == m_users.end()) {
        m_users.insert(uid, user);
    } else if (known.value() != user) {
        delete known.value();
        known.value() = user;
    }
    // The parent is overwritten along with the record, so later look-ups go to the place where the
    // user was added last.
    m_userParents.insert(
        uid, parent == rootIndex() ? QPersistentModelIndex() : QPersistentModelIndex(parent));
}

// Brings an existing row up to date from a card. The values are first copied into strings, because
// the lambda runs later on the GUI thread and the card need not live that long; for the same
// reason it must not capture the pointer.
void CKxOrganizationController::updateUserItem(const CIMVCardParam *card, const QModelIndex &parent,
    bool showDepartment, CBasicControllerItem *)
{
    if (!card || !hasTreeList())
        return;
    const QString uid = card->uid();
    const QString segment = lastUnderscoreSegment(card->departmentname());
    const QString text = showDepartment ? segment : card->positionname();
    const int mode = listMode();
    QString name = card->cn();
    if (mode == 1 || mode == 2 || mode == 6) {
        const QString trimmed = segment.trimmed();
        if (!trimmed.isEmpty())
            name += QStringLiteral(" - ") + trimmed;
    }
    const QString photoPath = card->photo();
    postToGui(parent, [this, uid, text, name, mode, photoPath](const QModelIndex &now) {
        // The row is searched by uid when the lambda runs, under the parent as it is by then. If
        // the row has gone in the meantime, no text changes and no photo is queued.
        const QModelIndex index = findItemIndex(uid, now);
        CKxTreeListData *row = listRowData(index);
        if (!row)
            return;
        // The text goes where buildUser put it for the mode: brackets in mode 0, the name in 1, 2
        // and 6, the sign elsewhere. An empty position in mode 0, or an empty name, leaves the old
        // text standing.
        if (mode == 0) {
            if (!text.isEmpty())
                row->setInfoText(QStringLiteral("( ") + text + QStringLiteral(" )"));
        } else if (mode == 1 || mode == 2 || mode == 6) {
            if (!name.isEmpty())
                row->setText(name);
        } else if (auto *contact = dynamic_cast<CKxContactsTreeListData *>(row)) {
            contact->setUserSign(text);
        }
        updateTreeList(index);
        // The photo follows as a job of its own, once the row is known to exist. It gets a new
        // card holding just the uid and the path, so it does not depend on the one this update
        // came from.
        CGenDataJob job;
        auto *status = new CBasicControllerItem;
        status->m_jid = uid;
        status->m_status = 1;
        job.kind = GENDATA_JOB_HEAD_PHOTO;
        job.payload = status;
        auto *photoCard = new CIMVCardParam;
        photoCard->setUid(uid);
        photoCard->setPhoto(photoPath);
        job.card = photoCard;
        job.parent = now;
        queueJob(job);
    });
}

// Does nothing unless the user has a row and the card model returns a card. The update job takes
// the row's parent, not the row, as its place, because updateUserItem searches below that parent.
void CKxOrganizationController::refreshUser(const QString &uid)
{
    const QModelIndex index = userIndex(uid);
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    if (!index.isValid() || !cards)
        return;
    CIMVCardParam *card = cards->getUserVCardInfo(uid, false);
    if (!card)
        return;
    auto *status = new CBasicControllerItem;
    status->m_jid = uid;
    status->m_status = 1;
    CGenDataJob job;
    job.kind = GENDATA_JOB_ORG_UPDATE_USER;
    job.payload = card;
    job.extra = status;
    job.parent = index.parent();
    queueJob(job);
}

// The ids may be users or departments: one without a user row is tried as a department number, and
// one without any row is skipped.
void CKxOrganizationController::setUsersChecked(const QStringList &jids, bool checked)
{
    for (const QString &jid : jids) {
        QModelIndex index = userIndex(jid);
        if (!index.isValid())
            index = departmentIndex(jid);
        if (CKxTreeListData *row = listRowData(index)) {
            row->setCheck(checked);
            updateTreeList(index);
        }
    }
}

// Sets the mark on the departments above the id, not on its own row, which setUsersChecked does.
// For a user in C, under B, under A, the rows C, B and A are marked in that order.
void CKxOrganizationController::setUserChecked(const QString &jid, bool checked)
{
    auto parentOf = [this](const QString &id) -> QString {
        const auto user = m_userParents.constFind(id);
        // An id is taken as a user first and as a department otherwise. An unknown id and a
        // top-level row both lead to an invalid index, so the result is empty and the walk ends.
        const QPersistentModelIndex under
            = user != m_userParents.constEnd() ? user.value() : m_deptParents.value(id);
        const CKxTreeListData *row = listRowData(under);
        return row ? row->getJID() : QString();
    };
    QString at = parentOf(jid);
    // Up to the top level, a cycle in the records ending it.
    for (int guard = 0; !at.isEmpty() && guard < 1000; ++guard) {
        const QModelIndex index = departmentIndex(at);
        CKxTreeListData *row = listRowData(index);
        if (!row)
            break;
        row->setCheck(checked);
        updateTreeList(index);
        at = parentOf(at);
    }
}

// The deletion is deferred because slot_jumpToMember calls this from within the timer's own
// signal. With the pointer reset to null, a second call does nothing.
void CKxOrganizationController::stopJumpTimer()
{
    if (!m_jumpTimer)
        return;
    m_jumpTimer->stop();
    m_jumpTimer->deleteLater();
    m_jumpTimer = nullptr;
}

// Prepares the walk to a user: it collects the departments to open and starts a timer that opens
// them one after another. The state is reset before the first return, so a failed look-up leaves
// neither an old target nor a running timer behind.
void CKxOrganizationController::locateMember(const QString &uid, bool selectDepartment)
{
    m_selectDepartment = selectDepartment;
    m_retries = 0;
    m_chain.clear();
    m_target.clear();
    stopJumpTimer();
    CIMOrgModel *model = orgModel();
    if (!treeList() || !model)
        return;
    CIMOrgUserParam user;
    if (!model->getUserInfo(uid, user, true))
        return;
    CIMOrgDeptParam dept;
    const bool found = model->getDeptInfo(user.departmentnumber(), dept);
    if (found) {
        // Read from the back, so that the outermost department comes first: a list of B, A and a
        // user in C give the chain A, B, C. The order matters, as a department's row exists only
        // after the one above it has been opened.
        const QStringList parents = dept.parentDeptList();
        for (int i = parents.size() - 1; i >= 0; --i)
            m_chain << parents.at(i);
    }
    m_chain << user.departmentnumber();
    // Without the department's record its parents are unknown, so no walk starts.
    if (!found)
        return;
    m_target = uid;
    m_jumpTimer = new QTimer(this);
    connect(m_jumpTimer, &QTimer::timeout, this, &CKxOrganizationController::slot_jumpToMember);
    m_jumpTimer->start(m_locateIntervalMs);
}

void CKxOrganizationController::resetLocate()
{
    stopJumpTimer();
    CKxTreelist *list = treeList();
    if (!list)
        return;
    // The open state is kept both in the view and in the row data, so both are reset.
    list->collapseAll();
    // Visits the recorded parents, since a row has to have children to be open. A parent comes up
    // once for each child, which does no more than repeat the reset, and the invalid index of
    // top-level rows yields no row data.
    for (auto it = m_deptParents.constBegin(); it != m_deptParents.constEnd(); ++it)
        if (CKxTreeListData *row = listRowData(it.value()))
            row->setExpand(false);
    for (auto it = m_userParents.constBegin(); it != m_userParents.constEnd(); ++it)
        if (CKxTreeListData *row = listRowData(it.value()))
            row->setExpand(false);
}

// One tick of the walk. It opens the next department of the chain if its row is there, and
// otherwise waits for a later tick, because itemActivated only requests the children. Once the
// chain is empty and the target's record is registered, it scrolls to the row and selects it.
void CKxOrganizationController::slot_jumpToMember()
{
    CKxTreelist *list = treeList();
    if (m_retries > kLocateRetries || m_target.isEmpty() || !list) {
        stopJumpTimer();
        return;
    }
    // The departments are open but the target has no record here, so another user of the same
    // department takes the place: with a7 and a3 loaded, a3 becomes the target. If none is loaded
    // yet, the target stays and the tick counts as a retry.
    if (m_chain.isEmpty() && !m_users.contains(m_target)) {
        CIMOrgUserParam target;
        CIMOrgModel *model = orgModel();
        if (model && model->getUserInfo(m_target, target, true)) {
            // The department's user with the lowest uid.
            const QString *first = nullptr;
            for (auto it = m_users.constBegin(); it != m_users.constEnd(); ++it)
                if (it.value()->departmentnumber() == target.departmentnumber()
                    && (!first || it.key() < *first))
                    first = &it.key();
            if (first)
                m_target = *first;
        }
    }
    if (!m_chain.isEmpty() || !m_users.contains(m_target)) {
        const QModelIndex index
            = m_chain.isEmpty() ? QModelIndex() : departmentIndex(m_chain.first());
        if (CKxTreeListData *row = listRowData(index)) {
            // The row data and the view each hold the open state, so both are set before the
            // children are requested.
            row->setExpand(true);
            list->setExpanded(index, true);
            itemActivated(index);
            m_chain.removeFirst();
            // Counting starts again with each opened department, so every level of a deep chain
            // gets the full wait.
            m_retries = 0;
        } else {
            ++m_retries;
        }
        return;
    }
    const QModelIndex user = userIndex(m_target);
    // Even when the department is wanted, the walk has to wait for a user's row, since the
    // department is reached as its parent.
    const QModelIndex target = m_selectDepartment ? user.parent() : user;
    if (target.isValid()) {
        list->scrollTo(target, QAbstractItemView::PositionAtCenter);
        QScrollBar *bar = list->verticalScrollBar();
        // Added after scrollTo, which moves the bar itself and would undo an earlier change.
        bar->setValue(bar->value() + 20);
        // Brings a deeply indented row into view sideways: an indentation of 60 gives a scroll
        // value of 40, and anything up to 20 gives 0.
        if (list->horizontalScrollBar() && list->treeDelegate())
            if (const CKxTreeListData *row = listRowData(target))
                list->treeDelegate()->setHorScrollValue(qMax(0, row->getIndentation() - 20));
        updateTreeList(target);
        list->setCurrentIndex(target);
    }
    // Ends the walk even if no valid row was found, as the user's record was already there.
    stopJumpTimer();
}

QAction *CKxOrganizationController::action(const char *slotName) const
{
    return m_actions.value(QString::fromLatin1(slotName));
}

// Needs the list, so a call made before there is one leaves the map empty and a later call can
// still fill it. Once filled, further calls change nothing.
void CKxOrganizationController::createMenuActions()
{
    CKxTreelist *list = treeList();
    if (!list || !m_actions.isEmpty())
        return;
    m_actions = createListActions(list, this, kActions);
    retranslateMenu();
}

void CKxOrganizationController::retranslateMenu()
{
    retranslateListActions(m_actions, kActions);
}

// Empties the menu and fills it again according to the row. Empty space and departments offer only
// the refresh, a row of type 0 gets no entries, the account's own row only the information, and
// other people the full set.
void CKxOrganizationController::prepareMenu(const QModelIndex &index)
{
    clearMenu();
    CKxMenu *menu = this->menu();
    if (!menu || m_actions.isEmpty())
        return;
    const CKxTreeListData *row = listRowData(index);
    if (!row) {
        menu->addAction(action("actionRefresh"));
        return;
    }
    const int type = row->getDataType();
    if (type == 0)
        return;
    if (type == kDepartmentRow || type == 22) {
        menu->addAction(action("actionRefresh"));
        return;
    }
    const CUserAccount *user = account();
    // Chatting with or befriending oneself makes no sense, so the own row stops here.
    if (user && row->getJID() == user->getUserId()) {
        menu->addAction(action("actionInformation"));
        return;
    }
    menu->addAction(action("actionChat"));
    menu->addAction(action("actionAddFriend"));
    menu->addAction(action("actionHistory"));
    menu->addAction(action("actionInformation"));
    // Offered only if neither the account nor the person on the row is an out user. When there is
    // no account, the person's jid alone decides.
    if (!(user && user->IsMeOutUser()) && !CIMRosterItem::IsOutUser(row->getJID())) {
        menu->addAction(action("actionNewDiscussion"));
        menu->addSeparator(action("actionNewDiscussion"));
    }
    menu->addAction(action("actionRefresh"));
}

// Without a current row the jid is empty, which the actions take as nothing to do, and the type is
// -1, which matches none of the row types tested here. The type pointer may be null.
QString CKxOrganizationController::currentJid(int *dataType) const
{
    CKxTreelist *list = treeList();
    const CKxTreeListData *row = list ? listRowData(list->currentIndex()) : nullptr;
    if (dataType)
        *dataType = row ? row->getDataType() : -1;
    return row ? row->getJID() : QString();
}

// Asks for a sync of the organization, whichever row the menu was opened on.
void CKxOrganizationController::actionRefresh()
{
    if (IMainWindowOps *ops = mainWindowOps())
        ops->startOrgSync();
}

void CKxOrganizationController::actionChat()
{
    IMainWindowOps *ops = mainWindowOps();
    // A jid that is not empty already proves that there is a list with a current row, so
    // treeList() needs no check of its own.
    if (ops && !currentJid().isEmpty())
        ops->listOrganizationDoubleClick(treeList()->currentIndex());
}

void CKxOrganizationController::actionAddFriend()
{
    forCurrentRow(&IMainWindowOps::addFriend);
}

void CKxOrganizationController::actionInformation()
{
    if (!currentJid().isEmpty())
        showCurrentItemInformation();
}

void CKxOrganizationController::actionHistory()
{
    forCurrentRow(&IMainWindowOps::locateChatHistory);
}

void CKxOrganizationController::actionNewDiscussion()
{
    const QString jid = currentJid();
    if (IMainWindowOps *ops = mainWindowOps(); ops && !jid.isEmpty())
        ops->showNewDiscussionDialog({ jid }, QStringList(), 1, QString());
}

void CKxOrganizationController::actionAddOrgToContacts()
{
    int type = -1;
    const QString jid = currentJid(&type);
    CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
    IMainWindowOps *ops = mainWindowOps();
    if (type != kDepartmentRow || !ops)
        return;
    // The type test above has shown that the current index has a row, so its data can be read
    // without a check.
    QString name = listRowData(treeList()->currentIndex())->getText();
    auto used = [roster](const QString &candidate) {
        if (!roster)
            return false;
        QList<int> groups;
        roster->getAllGroupIds(groups, false);
        for (int id : groups)
            if (roster->getGroupName(id) == candidate)
                return true;
        return false;
    };
    // The suffix is repeated, not counted up: if Sales and Sales_1 exist, the new group is called
    // Sales_1_1. Without a roster no name counts as used.
    while (used(name))
        name += QStringLiteral("_1");
    ops->addContactsGroup(name);
    // Requests the department's users and subdepartments unless they are loaded already.
    itemActivated(treeList()->currentIndex());
    m_waitDepartment = jid;
    m_waitTicks = 0;
    // A second click replaces the earlier wait; otherwise two timers would count in the same
    // m_waitTicks.
    delete m_waitTimer;
    m_waitTimer = new QTimer;
    connect(
        m_waitTimer, &QTimer::timeout, this, &CKxOrganizationController::slot_TimerAddfriendWait);
    m_waitTimer->start(500);
}

void CKxOrganizationController::slot_TimerAddfriendWait()
{
    // Whether the department's users are then to be added as contacts is open: it only waits.
    m_depts.value(m_waitDepartment);
    // The count is raised before the test, so the 21st tick is the last: at 500 ms each, about ten
    // and a half seconds. The deletion is deferred because this runs inside the timer's own
    // signal.
    if (++m_waitTicks > 20 && m_waitTimer) {
        m_waitTimer->stop();
        m_waitTimer->deleteLater();
        m_waitTimer = nullptr;
    }
}
