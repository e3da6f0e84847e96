/*
 * Answers questions about departments and users from org.db or, for some user questions, from the
 * users of a running import. A fetch call packs its arguments into a COrgQueryRequest and queues
 * it on the database pool. There orgModelTaskProc finds the model again by its id, runRequest
 * picks the handler, and the handler queries under m_hMutex and posts an event with the caller's
 * parameter. The getters that do the querying can also be called directly. They must not lock
 * m_hMutex themselves: the handlers already hold it and it is not recursive, so a second lock on
 * the same thread would deadlock.
 */
#include "directory/org/CIMOrgModel.h"

#include "directory/db/ImDbDatabase.h"
#include "directory/db/tb_org_deptTable.h"
#include "directory/db/tb_org_userTable.h"
#include "directory/org/CIMOrgHandler.h"
#include "directory/org/COrgQueryRequest.h"
#include "directory/org/OrgLiveObjects.h"
#include "directory/org/OrgPoolTask.h"
#include "directory/org/CIMRoleModel.h"
#include "directory/org/IDirectoryHost.h"
#include "directory/org/OrgLog.h"
#include "directory/types/CIMOrgEvents.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/CTask.h"
#include "runtime/CThreadPortectBase.h"
#include "runtime/database/CDbStatement.h"

#include <QElapsedTimer>
#include <QMutexLocker>

#include <algorithm>

namespace {

ImDbDatabase *orgDb()
{
    return kxdir::orgDatabase();
}

bool orgOpen()
{
    return orgDb()->isOpen();
}

// The code and the caller's parameter go in before postEvent, and the event is not touched after
// it.
template <class Event> void post(Event *event, int code, void *userParam)
{
    event->setErrorCode(code);
    event->setUserParam(userParam);
    CIMEventBus::GetInstance()->postEvent(event);
}

// Tells whether the query ran, not whether it matched: a getter that returns true with an empty
// list still gives code 0.
int codeOf(bool ok)
{
    return ok ? 0 : 200;
}

// The users of a running import, when it holds any.
bool importUsers(QList<CIMOrgUserParam> &users)
{
    // Both conditions count. An import that has no users yet is treated as no import, so the
    // callers fall back to org.db instead of answering with an empty list.
    const bool handedOut = CIMOrgHandler::withLive(
        [&users](CIMOrgHandler *handler) { return handler && handler->getUserCacheMap(users); });
    return handedOut && !users.isEmpty();
}

// The id is stored as text and compared as a number, so "10" comes after "9". Text that is no
// number gives 0 and sorts with the zeros.
int displayOrder(const CIMOrgUserParam &user)
{
    return user.displayId().toInt();
}

} // namespace

// Runs on a thread of the database pool and owns the request until the handler returns. The
// database is initialised before the model is looked up, since the getters only test isOpen(). If
// the model has gone in the meantime, the request is dropped and no event is posted.
void orgModelTaskProc(std::unique_ptr<COrgQueryRequest> request)
{
    ImDbDatabase *db = orgDb();
    db->init();
    COrgLiveObjects<CIMOrgModel>::with(request->modelId,
        [&request](CIMOrgModel *model) { model->runRequest(request.get()); });
}

// Each handler posts its own event, so this is the one place where a kind is tied to its answer. A
// kind without a case here ends silently, and its asker gets no event.
void CIMOrgModel::runRequest(COrgQueryRequest *request)
{
    switch (request->kind) {
    case REQ_USER_INFO: return handleGetUser(request);
    case REQ_DEPT_INFO: return handleGetDept(request);
    case REQ_DEPT_USERS: return handleGetUserList(request);
    case REQ_DEPT_LIST: return handleGetDeptList(request);
    case REQ_SEARCH: return handleGetSearch(request);
    case REQ_DEPT_ALL_USERS: return handleGetAllUserList(request);
    case REQ_ROLE_USERS: return handleGetRoleUsers(request);
    default: return;
    }
}

CIMOrgModel::CIMOrgModel()
    : m_threadProtect(std::make_unique<CThreadPortectBase>(this))
{
    // From here on the pool tasks can find this model by its id, which comes from m_threadProtect
    // and therefore needs the initialiser list to have run.
    COrgLiveObjects<CIMOrgModel>::enter(modelId(), this);
    // An org.db upgraded from before 1.1.4 gets its full-text index back on the pool.
    ImDbDatabase::setSearchIndexRefill([] {
        if (CIMOrgModel *model = kxdir::orgModel())
            model->copyDataToFTS();
    });
}

CIMOrgModel::~CIMOrgModel()
{
    // The order matters. The refill hook goes first, so that no new upkeep starts through it, and
    // leave() needs modelId(), which would be -1 once m_threadProtect is reset.
    ImDbDatabase::setSearchIndexRefill({});
    // A question under way ends before the model goes; later ones find nothing.
    COrgLiveObjects<CIMOrgModel>::leave(modelId());
    m_threadProtect.reset();
}

int CIMOrgModel::modelId() const
{
    return m_threadProtect ? m_threadProtect->getSeq() : -1;
}

// Returns a copy taken under the lock, because handleGetRoleUsers clears and refills the map on
// the pool.
QMap<QString, QString> CIMOrgModel::roleUsers() const
{
    QMutexLocker lock(&m_hMutex);
    return m_roleUserMap;
}

// Takes ownership of text and list, either of which may be null when the kind does not use it. The
// request holds the model's id rather than its address, so a task that runs after the model's end
// finds no model instead of a dangling pointer.
bool CIMOrgModel::queue(int kind, QString *text, QList<QString> *list, void *userParam)
{
    auto request = std::make_unique<COrgQueryRequest>();
    request->text.reset(text);
    request->list.reset(list);
    request->kind = kind;
    request->modelId = modelId();
    request->userParam = userParam;
    auto *task = new COrgPoolTask<COrgQueryRequest>(&orgModelTaskProc, std::move(request));
    // A refused task still belongs to this method, and deleting it frees the request inside it as
    // well.
    if (!CMyThreadPool::GetDbInstance()->addTask(task)) {
        qCWarning(lcKxOrg) << "the database pool refused a directory question";
        delete task;
    }
    return true;
}

// The ids are moved into a list that the request owns, so the caller's list need not outlive the
// call. The text slot stays null because handleGetUser reads only the list.
bool CIMOrgModel::fetchUserInfo(QList<QString> uids, void *userParam)
{
    return queue(REQ_USER_INFO, nullptr, new QList<QString>(std::move(uids)), userParam);
}

bool CIMOrgModel::fetchDeptInfo(QList<QString> numbers, void *userParam)
{
    return queue(REQ_DEPT_INFO, nullptr, new QList<QString>(std::move(numbers)), userParam);
}

bool CIMOrgModel::fecthOrgUser(const QString &number, void *userParam)
{
    return queue(REQ_DEPT_USERS, new QString(number), nullptr, userParam);
}

bool CIMOrgModel::fetchOrgGroup(const QString &number, void *userParam)
{
    return queue(REQ_DEPT_LIST, new QString(number), nullptr, userParam);
}

bool CIMOrgModel::searchOrgUser(const QString &key, void *userParam)
{
    return queue(REQ_SEARCH, new QString(key), nullptr, userParam);
}

bool CIMOrgModel::fetchDeptAllUsers(const QString &number, void *userParam)
{
    return queue(REQ_DEPT_ALL_USERS, new QString(number), nullptr, userParam);
}

// Needs no arguments: handleGetRoleUsers takes its ids from the rules in force when the task runs,
// not when it was queued.
bool CIMOrgModel::fetchRoleUsers(void *userParam)
{
    return queue(REQ_ROLE_USERS, nullptr, nullptr, userParam);
}

namespace {

const COrgQueryRequest &requestOf(void *p)
{
    return *static_cast<const COrgQueryRequest *>(p);
}

// A request queued without a text reads as an empty one, so the handlers need no null test. listOf
// does the same for the list.
QString textOf(const COrgQueryRequest &request)
{
    return request.text ? *request.text : QString();
}

QList<QString> listOf(const COrgQueryRequest &request)
{
    return request.list ? *request.list : QList<QString>();
}

// A task body: the query under the model's lock, then its answer with the request's pointer,
// 0 when the query found something and 200 otherwise.
template <class Event, class Item, class Query>
void answer(QMutex &mutex, const COrgQueryRequest &request,
    void (Event::*set)(const QList<Item> &), Query query)
{
    QList<Item> items;
    bool ok = false;
    {
        // The lock covers the query alone and is released before the event is built and posted, so
        // posting never happens with m_hMutex held.
        QMutexLocker lock(&mutex);
        ok = query(items);
    }
    auto *event = new Event();
    (event->*set)(items);
    // Posted on failure too, with code 200 and whatever the query had collected, so the asker is
    // not left waiting.
    post(event, codeOf(ok), request.userParam);
}

} // namespace

// Asks for the names in the current language. The list is copied first because getUserInfo takes a
// non-const reference while the request is const.
void CIMOrgModel::handleGetUser(void *p)
{
    const COrgQueryRequest &request = requestOf(p);
    answer(m_hMutex, request, &CIMOrgGetUserInfoEvent::setOrgUserInfo,
        [&](QList<CIMOrgUserParam> &users) {
            QList<QString> uids = listOf(request);
            return getUserInfo(uids, users, true);
        });
}

// Looks the departments up by number without the visibility rules, unlike handleGetDeptList.
void CIMOrgModel::handleGetDept(void *p)
{
    const COrgQueryRequest &request = requestOf(p);
    answer(m_hMutex, request, &CIMOrgGetDeptInfoEvent::setOrgDeptInfo,
        [&](QList<CIMOrgDeptParam> &depts) {
            tb_org_deptSelectionCriteria criteria;
            criteria.whereDepartmentNumberIn(listOf(request));
            return orgOpen() && selectDepts(criteria, depts);
        });
}

void CIMOrgModel::handleGetUserList(void *p)
{
    const COrgQueryRequest &request = requestOf(p);
    answer(m_hMutex, request, &CIMOrgGetUserListEvent::setOrgUserList,
        [&](QList<CIMOrgUserParam> &users) { return getDeptUsers(textOf(request), users); });
}

// Lists the direct children of one department under the visibility rules.
void CIMOrgModel::handleGetDeptList(void *p)
{
    const COrgQueryRequest &request = requestOf(p);
    QElapsedTimer timer;
    timer.start();
    answer(m_hMutex, request, &CIMOrgGetDeptListEvent::setOrgDeptList,
        [&](QList<CIMOrgDeptParam> &depts) {
            tb_org_deptSelectionCriteria criteria;
            criteria.whereParentIdEquals(textOf(request));
            // Ancestors are let in here so that a tree opened level by level can reach an included
            // department. If only C is included and its parents are A and B, then A and B must be
            // listed or C could not be reached.
            getDeptRole(criteria, true);
            criteria.addOrderBy(QStringLiteral("displayId"), true, true);
            const bool ok = orgOpen() && selectDepts(criteria, depts);
            for (CIMOrgDeptParam &dept : depts)
                dept.setCount(1);
            qCDebug(lcKxOrg, "handle dept list time=%d", int(timer.elapsed()));
            return ok;
        });
}

void CIMOrgModel::handleGetSearch(void *p)
{
    const COrgQueryRequest &request = requestOf(p);
    answer(m_hMutex, request, &CIMOrgGetUserInfoEvent::setOrgUserInfo,
        [&](QList<CIMOrgUserParam> &users) { return searchOrgList(textOf(request), users); });
}

// Does not go through answer() because its event carries two lists. The code is 0 in every case,
// so an empty result and a closed org.db look the same to the asker.
void CIMOrgModel::handleGetAllUserList(void *p)
{
    const COrgQueryRequest &request = requestOf(p);
    QList<CIMOrgDeptParam> depts;
    QList<CIMOrgUserParam> users;
    {
        QMutexLocker lock(&m_hMutex);
        getDeptAllUsers(textOf(request), depts, users);
    }
    auto *event = new CIMOrgGetAllUserListEvent();
    event->setOrgDeptList(depts);
    event->setOrgUserList(users);
    post(event, 0, request.userParam);
}

// Appends to out and leaves earlier entries alone. The caller has to test that org.db is open.
// Names are switched to the current language here, so callers must not treat them as the stored
// ones.
bool CIMOrgModel::selectDepts(tb_org_deptSelectionCriteria &criteria, QList<CIMOrgDeptParam> &out)
{
    QList<tb_org_deptRecord> rows;
    if (!orgDb()->gettb_org_deptTable()->select(rows, criteria))
        return false;
    for (tb_org_deptRecord &row : rows) {
        CIMOrgDeptParam dept;
        tb_org_deptRecord2CIMOrgDeptParam(row, dept);
        changeValueByLanguage(&dept);
        out.append(dept);
    }
    return true;
}

// Returns true when the query ran, even if no row matched, and dept then keeps what it held.
// Callers that need to know whether the department exists must test its number, as
// getDeptTotalMemberCount does. The names stay as stored, with no language switch.
bool CIMOrgModel::getDeptInfo(const QString &number, CIMOrgDeptParam &dept)
{
    // A closed org.db knows no department.
    if (!orgOpen())
        return false;
    tb_org_deptSelectionCriteria criteria;
    criteria.whereDepartmentNumberIn({ number });
    QList<tb_org_deptRecord> rows;
    if (!orgDb()->gettb_org_deptTable()->select(rows, criteria))
        return false;
    for (tb_org_deptRecord &row : rows)
        tb_org_deptRecord2CIMOrgDeptParam(row, dept);
    return true;
}

bool CIMOrgModel::getDeptInfos(const QString &parentNumber, QList<CIMOrgDeptParam> &out)
{
    if (!orgOpen())
        return false;
    tb_org_deptSelectionCriteria criteria;
    criteria.whereParentIdEquals(parentNumber);
    return selectDepts(criteria, out);
}

// Finds departments at any depth with one query, because each row stores the list of its parents:
// a row with parents A and B is found when asking for A as well as for B.
bool CIMOrgModel::getAllChildDeptInfos(CIMOrgDeptParam &dept, QList<CIMOrgDeptParam> &out)
{
    if (!orgOpen())
        return false;
    tb_org_deptSelectionCriteria criteria;
    criteria.whereParentDeptListHolds(dept.departmentNumber());
    return selectDepts(criteria, out);
}

// Fills depts with the departments below number, not number itself, while users includes its own
// users. With A over B and C, and D under B, pending goes from [A] to [B, C], [D, C] and [C].
// Users are therefore fetched for A, B, D, C, but depts reads B, C, D, since children are added
// when their parent is visited.
void CIMOrgModel::getDeptAllUsers(
    const QString &number, QList<CIMOrgDeptParam> &depts, QList<CIMOrgUserParam> &users)
{
    // Depth first without recursion, so a deep tree (or a loop in the parents) cannot exhaust
    // the stack: each department's children follow it before its next sibling.
    QList<QString> pending { number };
    // Holds the start as well, so a parent loop that leads back to it ends there. A department met
    // twice is visited once.
    QSet<QString> seen { number };
    while (!pending.isEmpty()) {
        const QString current = pending.takeFirst();
        getDeptUsers(current, users);
        QList<CIMOrgDeptParam> children;
        if (!getDeptInfos(current, children))
            continue;
        QList<QString> next;
        for (const CIMOrgDeptParam &child : qAsConst(children)) {
            if (seen.contains(child.departmentNumber()))
                continue;
            seen.insert(child.departmentNumber());
            depts.append(child);
            next.append(child.departmentNumber());
        }
        // Children go in front of the waiting siblings; appending them instead would turn the walk
        // into breadth first.
        pending = next + pending;
    }
}

// Lists the users directly in one department, leaving out those with an invalid status, those the
// rules exclude or hide, and those of the last role answer. Both sources apply the same three
// rules, so a change to one has to be made in the other. Results are appended to users.
bool CIMOrgModel::getDeptUsers(const QString &number, QList<CIMOrgUserParam> &users)
{
    QList<QString> invalid;
    getInValidUserStatus(invalid);
    const QList<QString> excluded = kxdir::rolesInForce().getUsersExcludedOrHidden();
    QList<CIMOrgUserParam> imported;
    if (importUsers(imported)) {
        for (CIMOrgUserParam &user : imported) {
            if (user.departmentnumber() != number || invalid.contains(user.empstatus())
                || !userHasRight(user) || m_roleUserMap.contains(user.uid()))
                continue;
            changeValueByLanguage(&user);
            users.append(user);
        }
        std::sort(users.begin(), users.end(), [](const CIMOrgUserParam &a, const CIMOrgUserParam &b) {
            return displayOrder(a) < displayOrder(b);
        });
        return true;
    }
    if (!orgOpen())
        return false;
    tb_org_userSelectionCriteria criteria;
    criteria.whereDepartmentnumberEquals(number);
    criteria.whereEmpstatusNotIn(invalid);
    if (!excluded.isEmpty())
        criteria.whereUidNotIn(excluded);
    criteria.addOrderBy(QStringLiteral("displayId"), true, true);
    QList<tb_org_userRecord> rows;
    if (!orgDb()->gettb_org_userTable()->select(rows, criteria))
        return false;
    for (tb_org_userRecord &row : rows) {
        CIMOrgUserParam user;
        tb_org_userRecord2CIMOrgUserParam(row, user);
        // Checked in code since the role users live in memory, not in org.db. handleGetRoleUsers
        // reports them separately, so they are not repeated under their department.
        if (m_roleUserMap.contains(user.uid()))
            continue;
        changeValueByLanguage(&user);
        users.append(user);
    }
    return true;
}

// Appends the users it finds, in the order of the source and not of uids. True does not mean that
// all or any ids were found, so callers have to look at out.
bool CIMOrgModel::getUserInfo(QList<QString> &uids, QList<CIMOrgUserParam> &out, bool switchLanguage)
{
    QList<CIMOrgUserParam> imported;
    if (importUsers(imported)) {
        int found = 0;
        for (const CIMOrgUserParam &user : qAsConst(imported)) {
            // Stops the scan once as many users are found as ids were asked for: with two ids, the
            // loop ends after the second match and the rest of the import is not looked at.
            if (found >= uids.size())
                break;
            if (uids.contains(user.uid())) {
                out.append(user);
                ++found;
            }
        }
        return true;
    }
    if (!orgOpen())
        return false;
    tb_org_userSelectionCriteria criteria;
    if (uids.size() == 1)
        criteria.whereUidEquals(uids.first());
    else
        criteria.whereUidIn(uids);
    QList<tb_org_userRecord> rows;
    if (!orgDb()->gettb_org_userTable()->select(rows, criteria))
        return false;
    for (tb_org_userRecord &row : rows) {
        CIMOrgUserParam user;
        tb_org_userRecord2CIMOrgUserParam(row, user);
        if (switchLanguage)
            changeValueByLanguage(&user);
        out.append(user);
    }
    return true;
}

// Turns the list answer into found or not found: an empty result counts as false, and user is
// written only on success.
bool CIMOrgModel::getUserInfo(const QString &uid, CIMOrgUserParam &user, bool switchLanguage)
{
    QList<QString> uids { uid };
    QList<CIMOrgUserParam> found;
    if (!getUserInfo(uids, found, switchLanguage) || found.isEmpty())
        return false;
    user = found.first();
    return true;
}

bool CIMOrgModel::getDeptTotalMemberCount(const QString &number, int &count)
{
    CIMOrgDeptParam dept;
    // The empty-number test catches a department that does not exist, for which getDeptInfo can
    // still return true.
    if (!getDeptInfo(number, dept) || dept.departmentNumber().isEmpty())
        return false;
    QList<CIMOrgDeptParam> children;
    getAllChildDeptInfos(dept, children);
    QStringList numbers;
    for (const CIMOrgDeptParam &child : qAsConst(children))
        numbers << child.departmentNumber();
    // The department's own number joins those below it, so two sub-departments give a query over
    // three numbers. Neither status nor visibility rules apply, so the count can exceed the users
    // that getDeptUsers lists.
    numbers << number;
    tb_org_userSelectionCriteria criteria;
    criteria.whereDepartmentnumberIn(numbers);
    return orgDb()->gettb_org_userTable()->count(count, criteria);
}

// Searches org.db only, for at most 50 users. Until the handler reports the directory as fetched,
// it returns true with nothing added, so a search made too early answers with code 0 and an empty
// list rather than an error.
bool CIMOrgModel::searchOrgList(const QString &key, QList<CIMOrgUserParam> &out)
{
    const bool fetched = CIMOrgHandler::withLive(
        [](CIMOrgHandler *handler) { return handler && handler->getOrgFetched(); });
    if (!fetched)
        return true;
    ImDbDatabase *db = orgDb();
    if (!db->isOpen())
        return false;
    // Each row becomes a user as it is read: the search box runs this at every key.
    const int first = out.size();
    // An empty user is appended and then filled in place, which saves a copy per row. If out
    // already held 3 users, first is 3 and the language loop leaves those three alone.
    const bool ok
        = db->gettb_org_userTable()->searchRowsByKey(key, 50, [&out](const CDbStatement &row) {
              out.append(CIMOrgUserParam());
              readUserRow(row, out.last());
          });
    // The language switch outside the table's lock.
    for (int i = first; i < out.size(); ++i)
        changeValueByLanguage(&out[i]);
    return ok;
}

// The values are texts because empstatus is compared as text. A user from an import whose status
// is not listed here, such as "11", is kept.
void CIMOrgModel::getInValidUserStatus(QList<QString> &states)
{
    states << QStringLiteral("3") << QStringLiteral("4") << QStringLiteral("5")
           << QStringLiteral("6");
}

void CIMOrgModel::getValidUserStatus(QList<QString> &states)
{
    states << QStringLiteral("1") << QStringLiteral("2") << QStringLiteral("7")
           << QStringLiteral("8") << QStringLiteral("9") << QStringLiteral("10");
}
