/*
 * Stores the departments of the directory and builds the conditions used to select them by name,
 * parent, number or ancestor. The criteria methods only collect conditions, which take effect when
 * the criteria is handed to a select. The table part passes its SQL texts and lock to DbTable and
 * adds a full clear and an upgrade for older files.
 */
#include "directory/db/tb_org_deptTable.h"

namespace {
QMutex s_mutex;
// Keep the column order equal to KX_TB_ORG_DEPT_COLUMNS, since "*" returns columns in the table's
// order.
const DbTableTexts s_texts = {
    "tb_org_dept",
    "CREATE TABLE tb_org_dept (`departmentName` VARCHAR , `departmentNumber` VARCHAR , "
    "`displayId` VARCHAR , `displayName` VARCHAR , `isRoot` VARCHAR , `mail` VARCHAR , "
    "`modifytimestamp` VARCHAR , `ostyle` VARCHAR , `parentId` VARCHAR , `parentName` VARCHAR , "
    "`personIncharge` VARCHAR ,`totalMemCount` INTEGER, `childMemCount` INTEGER,`parentDeptList` "
    "VARCHAR,`departmentNameEn` VARCHAR,`displayNameEn` VARCHAR,PRIMARY KEY (`departmentNumber`) )",
    "Insert into tb_org_dept(departmentName, departmentNumber, displayId, displayName, isRoot, "
    "mail, modifytimestamp, ostyle, parentId, parentName, personIncharge,totalMemCount,"
    "childMemCount,parentDeptList,departmentNameEn,displayNameEn) values (:departmentName, "
    ":departmentNumber, :displayId, :displayName, :isRoot, :mail, :modifytimestamp, :ostyle, "
    ":parentId, :parentName, :personIncharge,:totalMemCount,:childMemCount,:parentDeptList,"
    ":departmentNameEn,:displayNameEn)",
    "*",
};
} // namespace

tb_org_deptRecord::~tb_org_deptRecord() = default;
tb_org_deptSelectionCriteria::~tb_org_deptSelectionCriteria() = default;

void tb_org_deptSelectionCriteria::whereDepartmentNameEquals(const QString &name)
{
    addEquals(QStringLiteral("departmentName"), name);
}

void tb_org_deptSelectionCriteria::whereParentIdEquals(const QString &parentId)
{
    addEquals(QStringLiteral("parentId"), parentId);
}

void tb_org_deptSelectionCriteria::whereDepartmentNumberIn(const QStringList &numbers)
{
    addIn(QStringLiteral("departmentNumber"), numbers);
}

// Same condition as whereDepartmentNumberIn; the extra true negates it.
void tb_org_deptSelectionCriteria::whereDepartmentNumberNotIn(const QStringList &numbers)
{
    addIn(QStringLiteral("departmentNumber"), numbers, true);
}

void tb_org_deptSelectionCriteria::whereParentDeptListHolds(const QString &number)
{
    addListHolds(QStringLiteral("parentDeptList"), number);
}

void tb_org_deptSelectionCriteria::whereParentDeptListLacks(const QString &number)
{
    addListHolds(QStringLiteral("parentDeptList"), number, true);
}

tb_org_deptTable::tb_org_deptTable(ImDbDatabase *db)
    : DbTable(db, s_texts, s_mutex)
{
}

tb_org_deptTable::~tb_org_deptTable() = default;

bool tb_org_deptTable::add(const tb_org_deptRecord &record)
{
    return addRecord(record, AddLog::LogWindow);
}

bool tb_org_deptTable::deleteAll()
{
    return execLocked(QStringLiteral("delete from tb_org_dept"));
}

bool tb_org_deptTable::upgrade(const QString &oldVersion)
{
    // Files at 111 or above have both columns already, and adding a column twice is an error in
    // SQLite. A file at 110 gets both.
    if (versionNumber(oldVersion) >= 111)
        return true;
    // ALTER TABLE appends at the end, so this order ends in the same layout as the create
    // statement. The result returned is that of the second statement.
    execLocked(QStringLiteral(
        "ALTER TABLE tb_org_dept ADD COLUMN  departmentNameEn VARCHAR(255) default NULL"));
    return execLocked(QStringLiteral(
        "ALTER TABLE tb_org_dept ADD COLUMN  displayNameEn VARCHAR(255) default NULL"));
}
