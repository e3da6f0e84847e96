/*
 * Declares the record, criteria and table types for stored files, all driven by one column list.
 * The list gives each column its name, field type, C++ type and storage form, and the record is
 * generated from it. Its order matches the create statement, which matters because the table is
 * read with "*".
 */
#pragma once

#include "directory/db/DbTableBase.h"

#include <QDate>

// file.db: the files the file model knows.
#define KX_TB_FILE_COLUMNS(COLUMN)                                                                 \
    COLUMN(file_id, FT_INT, quint32, PLAIN)                                                        \
    COLUMN(file_path, FT_TEXT, QString, PLAIN)                                                     \
    COLUMN(task_id, FT_TEXT, QString, PLAIN)                                                       \
    COLUMN(file_size, FT_INT, quint64, PLAIN)                                                      \
    COLUMN(md5, FT_TEXT, QString, PLAIN)                                                           \
    COLUMN(state, FT_INT, int, PLAIN)                                                              \
    COLUMN(file_type, FT_INT, int, PLAIN)                                                          \
    COLUMN(create_time, FT_DATE, QDate, PLAIN)                                                     \
    COLUMN(update_time, FT_DATE, QDate, PLAIN)

class KXCORE2_EXPORT tb_fileRecord : public RecordBase
{
    // The last argument names the same column as the PRIMARY KEY in the create statement; change
    // both together.
    KX_RECORD_BODY(tb_fileRecord, "tb_file", KX_TB_FILE_COLUMNS, file_id)
};

class KXCORE2_EXPORT tb_fileSelectionCriteria : public SelectionCriteriaBase
{
public:
    ~tb_fileSelectionCriteria() override;
};

// Adds no operations of its own: the using lines make the chosen base operations public here.
class KXCORE2_EXPORT tb_fileTable : public DbTable<tb_fileRecord, tb_fileSelectionCriteria>
{
public:
    explicit tb_fileTable(ImDbDatabase *db);
    ~tb_fileTable() override;

    using DbTable::add;
    using DbTable::createTable;
    using DbTable::deleteBy;
    using DbTable::insertOrUpdate;
    using DbTable::select;
    using DbTable::selectByKey;
    using DbTable::update;
    using DbTable::updateByKey;
};
