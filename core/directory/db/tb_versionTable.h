/*
 * Declares the record and the table for tb_version, the record built from one column list; the
 * table's operations come from DbTable and are made public by the using lines.
 */
#pragma once

#include "directory/db/DbTableBase.h"

// org.db and vcard.db: the one row that names the file's layout version.
#define KX_TB_VERSION_COLUMNS(COLUMN)                                                              \
    COLUMN(id, FT_INT, int, PLAIN)                                                                 \
    COLUMN(name, FT_TEXT, QString, PLAIN)                                                          \
    COLUMN(version, FT_TEXT, QString, PLAIN)

class KXCORE2_EXPORT tb_versionRecord : public RecordBase
{
    // The last argument names the key column, the PRIMARY KEY of the create text; the columns in
    // that text have to match the list above.
    KX_RECORD_BODY(tb_versionRecord, "tb_version", KX_TB_VERSION_COLUMNS, id)
};

class KXCORE2_EXPORT tb_versionTable : public DbTable<tb_versionRecord, SelectionCriteriaBase>
{
public:
    explicit tb_versionTable(ImDbDatabase *db);
    ~tb_versionTable() override;

    // Only when the table is missing.
    using DbTable::add;
    using DbTable::createTable;
    using DbTable::insertOrUpdate;
    using DbTable::selectByKey;
    using DbTable::update;
    using DbTable::updateByKey;
};
