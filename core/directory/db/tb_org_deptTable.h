/*
 * Declares the department record, its selection conditions and its table. The tree is stored
 * twice: parentId names the direct parent, while parentDeptList holds the whole chain, so
 * everything below a department is found with one condition instead of a walk down the levels. The
 * user table's visibility rules read that list directly in SQL, so its comma form is shared
 * between the two tables.
 */
#pragma once

#include "directory/db/DbTableBase.h"

// org.db: the departments of the directory. parentDeptList keeps the ancestors as ",10,20".
#define KX_TB_ORG_DEPT_COLUMNS(COLUMN)                                                             \
    COLUMN(departmentName, FT_TEXT, QString, PLAIN)                                                \
    COLUMN(departmentNumber, FT_TEXT, QString, PLAIN)                                              \
    COLUMN(displayId, FT_TEXT, QString, PLAIN)                                                     \
    COLUMN(displayName, FT_TEXT, QString, PLAIN)                                                   \
    COLUMN(isRoot, FT_TEXT, QString, PLAIN)                                                        \
    COLUMN(mail, FT_TEXT, QString, PLAIN)                                                          \
    COLUMN(modifytimestamp, FT_TEXT, QString, PLAIN)                                               \
    COLUMN(ostyle, FT_TEXT, QString, PLAIN)                                                        \
    COLUMN(parentId, FT_TEXT, QString, PLAIN)                                                      \
    COLUMN(parentName, FT_TEXT, QString, PLAIN)                                                    \
    COLUMN(personIncharge, FT_TEXT, QString, PLAIN)                                                \
    COLUMN(totalMemCount, FT_INT, int, PLAIN)                                                      \
    COLUMN(childMemCount, FT_INT, int, PLAIN)                                                      \
    COLUMN(parentDeptList, FT_TEXT, QStringList, COMMA_LIST)                                       \
    COLUMN(departmentNameEn, FT_TEXT, QString, PLAIN)                                              \
    COLUMN(displayNameEn, FT_TEXT, QString, PLAIN)

// parentDeptList is a QStringList in the record but one text in the database, which is what
// COMMA_LIST marks. The record is keyed by departmentNumber, as in the create statement.
class KXCORE2_EXPORT tb_org_deptRecord : public RecordBase
{
    KX_RECORD_BODY(tb_org_deptRecord, "tb_org_dept", KX_TB_ORG_DEPT_COLUMNS, departmentNumber)
};

class KXCORE2_EXPORT tb_org_deptSelectionCriteria : public SelectionCriteriaBase
{
public:
    ~tb_org_deptSelectionCriteria() override;

    void whereDepartmentNameEquals(const QString &name);
    // Matches direct children only; use whereParentDeptListHolds for all levels.
    void whereParentIdEquals(const QString &parentId);
    void whereDepartmentNumberIn(const QStringList &numbers);
    void whereDepartmentNumberNotIn(const QStringList &numbers);
    // The department is (or is not) below the given one: its ancestor list holds the number.
    void whereParentDeptListHolds(const QString &number);
    void whereParentDeptListLacks(const QString &number);
};

// Offers no update of a single row: besides reading, callers can add departments or clear them
// all.
class KXCORE2_EXPORT tb_org_deptTable
    : public DbTable<tb_org_deptRecord, tb_org_deptSelectionCriteria>
{
public:
    explicit tb_org_deptTable(ImDbDatabase *db);
    ~tb_org_deptTable() override;

    using DbTable::createTable;
    using DbTable::select;
    // Failures go to the log window while it is open.
    bool add(const tb_org_deptRecord &record);
    // Empties the table but keeps it, so rows can be added again without createTable.
    bool deleteAll();
    // Adds the English name columns to a file older than 1.1.1.
    bool upgrade(const QString &oldVersion);
};
