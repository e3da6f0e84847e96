#pragma once

#include "directory/db/DbTableBase.h"
#include "directory/db/PersonColumns.h"

#include <memory>

// vcard.db: the users' cards fetched from the server, one per user id.
#define KX_TB_VCARD_USER_COLUMNS(COLUMN)                                                           \
    KX_TB_PERSON_COLUMNS(COLUMN)                                                                   \
    COLUMN(siptel, FT_TEXT, QString, PLAIN)                                                        \
    COLUMN(velkatel, FT_TEXT, QString, PLAIN)                                                      \
    COLUMN(workaddr, FT_TEXT, QString, PLAIN)                                                      \
    COLUMN(sign, FT_TEXT, QString, PLAIN)                                                          \
    KX_TB_PERSON_ENGLISH_COLUMNS(COLUMN)

class KXCORE2_EXPORT tb_vcard_userRecord : public RecordBase
{
    KX_RECORD_BODY(tb_vcard_userRecord, "tb_vcard_user", KX_TB_VCARD_USER_COLUMNS, uid)
};

class KXCORE2_EXPORT tb_vcard_userSelectionCriteria : public SelectionCriteriaBase
{
public:
    ~tb_vcard_userSelectionCriteria() override;
};

class KXCORE2_EXPORT tb_vcard_userTable
    : public DbTable<tb_vcard_userRecord, tb_vcard_userSelectionCriteria>
{
public:
    explicit tb_vcard_userTable(ImDbDatabase *db);
    ~tb_vcard_userTable() override;

    using DbTable::add;
    using DbTable::createTable;
    using DbTable::insertOrUpdate;
    using DbTable::select;
    using DbTable::selectByKey;
    using DbTable::update;
    using DbTable::updateByKey;
    // The rows of those ids that have one, in no particular order, appended; false when a read
    // failed (the rows read until then stay).
    bool selectByKeys(const QStringList &uids, QList<tb_vcard_userRecord> &rows);

private:
    // Prepared once per thread: the text stays for the life of the table.
    const QString m_selectByKeysSql;
    // Ids selectByKeys found without a row, under the table's mutex.
    struct Absent;
    const std::unique_ptr<Absent> m_absent;
};
