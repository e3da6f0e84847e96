// The visibility rules as the organisation model applies them.
#include "directory/db/ImDbDatabase.h"
#include "directory/db/tb_org_deptTable.h"
#include "directory/org/CIMOrgHandler.h"
#include "directory/org/CIMOrgModel.h"
#include "directory/org/COrgQueryRequest.h"
#include "directory/org/CIMRoleModel.h"
#include "directory/org/IDirectoryHost.h"
#include "directory/types/CIMOrgEvents.h"
#include "runtime/CIMEventBus.h"

#include <QMutexLocker>

namespace {

} // namespace

// Adds the department rules to a query the caller has begun. With B included, A its parent and D
// excluded, rows pass if they are B, lie below B or, with withAncestors, are A; D and everything
// below it then drop out, even inside B. An empty include list sets no limit, and an empty exclude
// list removes nothing.
void CIMOrgModel::getDeptRole(tb_org_deptSelectionCriteria &criteria, bool withAncestors)
{
    const CIMRoleModel roles = kxdir::rolesInForce();
    const QList<QString> included = roles.getDeptsInclude();
    const QList<QString> excluded = roles.getDeptsExcludedOrHidden();
    ImDbDatabase *db = kxdir::orgDatabase();
    if (!included.isEmpty()) {
        QStringList ancestors;
        if (withAncestors && db->isOpen()) {
            tb_org_deptSelectionCriteria own;
            own.whereDepartmentNumberIn(included);
            QList<tb_org_deptRecord> rows;
            db->gettb_org_deptTable()->select(rows, own);
            for (const tb_org_deptRecord &row : qAsConst(rows)) {
                for (const QString &ancestor : row.getparentDeptList()) {
                    // Included departments often share parents, so each ancestor is kept once to
                    // keep the IN list short.
                    if (!ancestors.contains(ancestor))
                        ancestors.append(ancestor);
                }
            }
        }
        // The parentheses hold the OR terms together. Without them, a condition set earlier, such
        // as the parent id in handleGetDeptList, would bind to the first term only.
        criteria.openParen();
        criteria.whereDepartmentNumberIn(included);
        if (withAncestors) {
            criteria.addOr();
            criteria.whereDepartmentNumberIn(ancestors);
        }
        for (const QString &dept : included) {
            criteria.addOr();
            criteria.whereParentDeptListHolds(dept);
        }
        criteria.closeParen();
    }
    if (!excluded.isEmpty()) {
        criteria.openParen();
        criteria.whereDepartmentNumberNotIn(excluded);
        for (const QString &dept : qAsConst(excluded))
            criteria.whereParentDeptListLacks(dept);
        criteria.closeParen();
    }
}

bool CIMOrgModel::isDeptHasRight(const QString &number)
{
    ImDbDatabase *db = kxdir::orgDatabase();
    if (!db->isOpen())
        return false;
    tb_org_deptSelectionCriteria criteria;
    criteria.whereDepartmentNumberIn({ number });
    getDeptRole(criteria, false);
    QList<tb_org_deptRecord> rows;
    return db->gettb_org_deptTable()->select(rows, criteria);
}

// Looks at the user rules alone, not at the user's department. It gives import users the same test
// that getDeptUsers puts into its query for org.db.
bool CIMOrgModel::userHasRight(CIMOrgUserParam &user)
{
    return !kxdir::rolesInForce().getUsersExcludedOrHidden().contains(user.uid());
}

// Collects the users whom the rules include by id, and rebuilds m_roleUserMap from them. A null
// request is accepted and answers with a null parameter.
void CIMOrgModel::handleGetRoleUsers(void *p)
{
    void *userParam = p ? static_cast<COrgQueryRequest *>(p)->userParam : nullptr;
    QList<CIMOrgUserParam> answer;
    QMap<QString, QString> unused;
    QMap<QString, QString> hidden;
    CIMOrgHandler::getAllDeptsUserHideMap(unused, hidden);
    const QList<QString> included = kxdir::rolesInForce().getUsersInclude();
    {
        // Held for the whole rebuild, so handlers that list users under this lock see either the
        // old map or the complete new one.
        QMutexLocker lock(&m_hMutex);
        m_roleUserMap.clear();
        for (const QString &uid : included) {
            CIMOrgUserParam user;
            const bool found = getUserInfo(uid, user, true);
            if (found && isDeptHasRight(user.departmentnumber()))
                continue;
            // An id that was not found leaves user empty, so the cn test drops it here.
            if (!user.cn().isEmpty() && !hidden.contains(user.uid())) {
                answer.append(user);
                m_roleUserMap.insert(user.uid(), user.cn());
            }
        }
    }
    auto *event = new CIMOrgRoleGetUsersEvent();
    event->setOrgUserList(answer);
    event->setErrorCode(0);
    event->setUserParam(userParam);
    CIMEventBus::GetInstance()->postEvent(event);
}
