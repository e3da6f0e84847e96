// The visibility helpers of the directory import and the organisation model.
#include "directory/org/CIMOrgHandler.h"
#include "directory/org/CIMRoleModel.h"
#include "directory/org/IDirectoryHost.h"

namespace {

// Turns the role rules in force and the department tree in m_deptMap into maps used as sets, each
// id mapped to itself, and decides from them which departments are visible. getDeptRoleMap reads
// the rules and deptVisible matches them against a department's stored ancestor list, so m_deptMap
// and those lists must be filled first.
void insertAll(QMap<QString, QString> &map, const QList<QString> &ids)
{
    for (const QString &id : ids)
        map.insert(id, id);
}

} // namespace

QString CIMOrgHandler::getDeptParent(
    QMap<QString, CIMOrgDeptParam *> &map, const QString &department)
{
    const CIMOrgDeptParam *dept = map.value(department);
    if (!dept || dept->parentId() == department)
        return QString();
    return dept->parentId();
}

// Nearest parent first: with 5 under 3 and 3 under 1, the result for 5 is 3, 1. A parent id
// missing from the map is still appended, and the walk ends there.
QStringList CIMOrgHandler::ancestorsOf(QMap<QString, CIMOrgDeptParam *> &map, const QString &number)
{
    QStringList ancestors;
    QSet<QString> seen { number };
    for (QString parent = getDeptParent(map, number); !parent.isEmpty();
         parent = getDeptParent(map, parent)) {
        // Parent ids can form a loop; the set starts with the department itself, so it never
        // becomes its own ancestor.
        if (seen.contains(parent))
            break;
        seen.insert(parent);
        ancestors.append(parent);
    }
    return ancestors;
}

QStringList CIMOrgHandler::getParentDeptsIncludeMySelf(const QString &department)
{
    const CIMOrgDeptParam *dept = m_deptMap.value(department);
    if (!dept)
        return QStringList();
    return dept->parentDeptList() << department;
}

void CIMOrgHandler::getDeptRoleMap(
    QMap<QString, QString> &include, QMap<QString, QString> &exclude, bool withAncestors)
{
    const CIMRoleModel roles = kxdir::rolesInForce();
    for (const QString &dept : roles.getDeptsInclude()) {
        include.insert(dept, dept);
        // Ancestors keep the path to an included department: insertDeptData stores a department
        // found here even when deptVisible rejects it. They are walked by parent id because
        // insertDeptData calls this before it sets the stored lists.
        if (withAncestors) {
            for (const QString &ancestor : ancestorsOf(m_deptMap, dept))
                include.insert(ancestor, ancestor);
        }
    }
    insertAll(exclude, roles.getDeptsExclude());
}

void CIMOrgHandler::getUserRoleMap(QMap<QString, QString> &include, QMap<QString, QString> &exclude)
{
    const CIMRoleModel roles = kxdir::rolesInForce();
    insertAll(include, roles.getUsersInclude());
    insertAll(exclude, roles.getUsersExclude());
}

void CIMOrgHandler::getAllDeptsUserHideMap(
    QMap<QString, QString> &first, QMap<QString, QString> &hiddenUsers)
{
    Q_UNUSED(first);
    insertAll(hiddenUsers, kxdir::rolesInForce().getUserHide());
}

void CIMOrgHandler::getChildDeptByMem(
    const QString &department, QStringList &out, QSet<QString> *seen)
{
    QSet<QString> own;
    // The outermost call owns the set and the recursive ones share it, so a loop of parent ids
    // ends and no department is listed twice.
    if (!seen) {
        own.insert(department);
        seen = &own;
    }
    for (auto it = m_deptMap.cbegin(); it != m_deptMap.cend(); ++it) {
        if (it.value()->parentId() != department || seen->contains(it.key()))
            continue;
        seen->insert(it.key());
        out.append(it.key());
        getChildDeptByMem(it.key(), out, seen);
    }
}

void CIMOrgHandler::getAllRoleMap(QMap<QString, QString> &deptsIncluded,
    QMap<QString, QString> &deptsExcluded, QMap<QString, QString> &usersIncluded,
    QMap<QString, QString> &usersExcluded)
{
    const CIMRoleModel roles = kxdir::rolesInForce();
    // Rules widen downwards here, so a lookup by id needs no ancestor chain. With m_deptMap empty,
    // just the named departments go in.
    const auto withDescendants = [](QMap<QString, QString> &map, const QList<QString> &depts) {
        for (const QString &dept : depts) {
            map.insert(dept, dept);
            QStringList children;
            getChildDeptByMem(dept, children);
            insertAll(map, children);
        }
    };
    withDescendants(deptsIncluded, roles.getDeptsInclude());
    withDescendants(deptsExcluded, roles.getDeptsExclude());
    insertAll(usersIncluded, roles.getUsersInclude());
    insertAll(usersExcluded, roles.getUsersExclude());
}

bool CIMOrgHandler::getDeptNeedAdd(const QString &department)
{
    QMap<QString, QString> include;
    QMap<QString, QString> exclude;
    getDeptRoleMap(include, exclude, false);
    return deptVisible(department, include, exclude);
}

bool CIMOrgHandler::deptVisible(const QString &department, const QMap<QString, QString> &include,
    const QMap<QString, QString> &exclude)
{
    QStringList chain;
    if (!include.isEmpty() || !exclude.isEmpty())
        chain = getParentDeptsIncludeMySelf(department);
    // A department missing from m_deptMap has an empty chain, passes both tests and counts as
    // visible.
    if (!include.isEmpty() && !chain.isEmpty()) {
        bool included = false;
        for (const QString &dept : qAsConst(chain))
            included = included || include.contains(dept);
        if (!included)
            return false;
    }
    // Exclusion wins at any level: with chain 3, 1, 5, include 3 and exclude 1, department 5
    // passes the test above and is hidden here.
    if (!exclude.isEmpty()) {
        for (const QString &dept : qAsConst(chain)) {
            if (exclude.contains(dept))
                return false;
        }
    }
    return true;
}

bool CIMOrgHandler::getUserCacheMap(QList<CIMOrgUserParam> &out)
{
    // The state lock is released before m_hOrgMutex is taken: bufferHandle takes it while holding
    // m_hOrgMutex, so the opposite nesting here could deadlock.
    const auto usersWaiting = [this] {
        QMutexLocker state(&m_stateMutex);
        return !m_state.usersWritten;
    };
    if (!usersWaiting())
        return false;
    {
        QMutexLocker lock(&m_hOrgMutex);
        // The copies outlive the pool: they keep the values, never the pointers.
        for (const OrgImportedUser *user : qAsConst(m_userMap))
            out.append(userOf(*user));
    }
    // Asked again because endRefresh may set usersWritten and then empty m_userMap while this
    // waits for the lock. On false the list may be incomplete, even if it already holds copies.
    return usersWaiting();
}
