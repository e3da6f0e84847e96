// Rows to values and back, the language switch and the upkeep of the display flags.
#include "directory/db/ImDbDatabase.h"
#include "directory/db/tb_org_deptTable.h"
#include "directory/db/tb_org_userTable.h"
#include "directory/org/CIMOrgModel.h"
#include "directory/org/CIMRoleModel.h"
#include "directory/org/IDirectoryHost.h"
#include "directory/org/OrgLanguage.h"
#include "directory/org/OrgLog.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/CTask.h"
#include "runtime/database/CDbStatement.h"

#include <QElapsedTimer>

namespace {

// Refills tb_org_search from the display flags.
class CCopyDataToFTSTask : public CTask
{
public:
    CCopyDataToFTSTask() = default;
    // Initialises the database on the pool thread before using it. If it cannot be opened, the
    // index stays as it is.
    void run() override
    {
        ImDbDatabase *db = kxdir::orgDatabase();
        if (db->init() && db->isOpen())
            db->gettb_org_userTable()->copyDataToFTS();
    }
};

// Recomputes the display flags from the rules copied at queuing, then refills the index.
class CSetUserDspFlagTask : public CTask
{
public:
    explicit CSetUserDspFlagTask(const CIMRoleModel &roles)
        : m_roles(roles)
    {
    }
    // The flags must be written before the copy, because the index is filled from them; the other
    // way round it would reflect the previous rules.
    void run() override
    {
        ImDbDatabase *db = kxdir::orgDatabase();
        if (!db->init() || !db->isOpen())
            return;
        tb_org_userTable *table = db->gettb_org_userTable();
        QElapsedTimer timer;
        timer.start();
        table->setDispFlag(m_roles.getDeptsInclude(), m_roles.getDeptsExclude(),
            m_roles.getUsersInclude(), m_roles.getUsersExclude());
        // restart() returns the time so far and starts again from zero, so the later elapsed()
        // measures the copy alone.
        const qint64 flags = timer.restart();
        table->copyDataToFTS();
        qCDebug(lcKxOrg, "display flags %d ms, full-text copy %d ms", int(flags),
            int(timer.elapsed()));
    }

private:
    // A copy rather than a pointer, because CIMRoleHandler rewrites the shared role model on a
    // successful reply, possibly while this task still waits in the pool.
    CIMRoleModel m_roles;
};

// Takes ownership of the task. When the pool refuses it, nobody else will delete it, so it is
// deleted here.
void queueOnDbPool(CTask *task)
{
    if (!CMyThreadPool::GetDbInstance()->addTask(task)) {
        qCWarning(lcKxOrg) << "the database pool refused the display-flag upkeep";
        delete task;
    }
}

} // namespace

void CIMOrgModel::copyDataToFTS()
{
    queueOnDbPool(new CCopyDataToFTSTask());
}

void CIMOrgModel::setUserDispFlag()
{
    const CIMRoleModel *roles = kxdir::roleModel();
    // Without a role model the task gets a default-constructed one, so the upkeep still runs.
    queueOnDbPool(new CSetUserDspFlagTask(roles ? *roles : CIMRoleModel()));
}

// These four are handed to the field lists, which call them once per text field. With displayName
// and DisplayName, this one becomes dept.setDisplayName(record.getdisplayName()). They rely on
// local names, so the functions using them must call their parameters dept, user and record.
#define KX_DEPT_FROM_RECORD(name, Setter) dept.set##Setter(record.get##name());
#define KX_DEPT_TO_RECORD(name, Setter) record.set##name(dept.name());
#define KX_USER_FROM_RECORD(name, Setter) user.set##Setter(record.get##name());
#define KX_USER_TO_RECORD(name, Setter) record.set##name(user.name());

// The two counts and the parent list are not in the text list and are copied by hand. Another such
// field has to be added both here and in the reverse conversion, or it is lost on the way.
void CIMOrgModel::tb_org_deptRecord2CIMOrgDeptParam(tb_org_deptRecord &record, CIMOrgDeptParam &dept)
{
    KX_ORG_DEPT_TEXTS(KX_DEPT_FROM_RECORD)
    dept.setTotalMemCount(record.gettotalMemCount());
    dept.setChildMemCount(record.getchildMemCount());
    dept.setParentDeptList(record.getparentDeptList());
}

void CIMOrgModel::CIMOrgDeptParam2tb_org_deptRecord(CIMOrgDeptParam &dept, tb_org_deptRecord &record)
{
    KX_ORG_DEPT_TEXTS(KX_DEPT_TO_RECORD)
    record.settotalMemCount(dept.totalMemCount());
    record.setchildMemCount(dept.childMemCount());
    record.setparentDeptList(dept.parentDeptList());
}

void CIMOrgModel::tb_org_userRecord2CIMOrgUserParam(tb_org_userRecord &record, CIMOrgUserParam &user)
{
    KX_ORG_USER_TEXTS(KX_USER_FROM_RECORD)
}

// Fills the user straight from the statement, without a tb_org_userRecord in between. Columns are
// addressed by the record's col_ positions, so a query with another column order would put texts
// into the wrong fields.
void CIMOrgModel::readUserRow(const CDbStatement &row, CIMOrgUserParam &user)
{
    // Each column read once, as text: a search makes fifty users at every key.
#define KX_USER_FROM_ROW(name, Setter) user.set##Setter(row.text(tb_org_userRecord::col_##name));
    KX_ORG_USER_TEXTS(KX_USER_FROM_ROW)
#undef KX_USER_FROM_ROW
}

void CIMOrgModel::CIMOrgUserParam2tb_org_userRecord(CIMOrgUserParam &user, tb_org_userRecord &record)
{
    KX_ORG_USER_TEXTS(KX_USER_TO_RECORD)
}

// The second pass overwrites what the first one wrote for the pooled fields, so the order of the
// two lists decides that the cache wins.
void CIMOrgModel::CIMOrgUserParam2tb_org_userRecordCache(
    CIMOrgUserParam &user, tb_org_userRecord &record)
{
    // The user's own fields, then the seven pooled texts from the cache over them.
    KX_ORG_USER_TEXTS(KX_USER_TO_RECORD)
    const CIMOrgUserCache cache = user.getCache();
    // A null pointer in the cache becomes an empty text, which also replaces the user's own value
    // for that field.
    const auto pooled = [](const QString *text) { return text ? *text : QString(); };
#define KX_POOL_TO_RECORD(name, Setter) record.set##name(pooled(cache.name));
    KX_ORG_USER_POOLED_TEXTS(KX_POOL_TO_RECORD)
#undef KX_POOL_TO_RECORD
}

#undef KX_DEPT_FROM_RECORD
#undef KX_DEPT_TO_RECORD
#undef KX_USER_FROM_RECORD
#undef KX_USER_TO_RECORD

// Overwrites the names in place, and only where an English one exists. With departmentNameEn
// "Sales" and an empty displayNameEn, the department name becomes "Sales" and the display name
// stays. The original name is then gone from this value, so it should not be written back to
// org.db.
void CIMOrgModel::changeValueByLanguage(CIMOrgDeptParam *dept)
{
    if (!dept || !kxdir::englishNames())
        return;
    if (!dept->departmentNameEn().isEmpty())
        dept->setDepartmentName(dept->departmentNameEn());
    if (!dept->displayNameEn().isEmpty())
        dept->setDisplayName(dept->displayNameEn());
}

void CIMOrgModel::changeValueByLanguage(CIMOrgUserParam *user)
{
    if (user)
        switchPersonLanguage(*user);
}
