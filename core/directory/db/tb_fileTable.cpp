/*
 * Supplies the SQL texts and the lock from which the generic DbTable base builds the table of
 * known files; no file-specific logic is added.
 */
#include "directory/db/tb_fileTable.h"

namespace {
QMutex s_mutex;
// SQLite numbers rows itself only for a plain INTEGER PRIMARY KEY, which this key is not, so
// callers must supply file_id.
const DbTableTexts s_texts = {
    "tb_file",
    "CREATE TABLE tb_file (`file_id` INTEGER UNSIGNED, `file_path` VARCHAR, `task_id` "
    "VARCHAR,`file_size` BIGINT,`md5` VARCHAR,`state` INTEGER,`file_type` INTEGER,`create_time` "
    "VARCHAR,`update_time` VARCHAR,PRIMARY KEY (`file_id`) )",
    "Insert into tb_file(file_id, file_path, task_id,file_size,md5,state,file_type,create_time,"
    "update_time) values (:file_id, :file_path, :task_id,:file_size,:md5,:state,:file_type,"
    ":create_time,:update_time)",
    "*",
};
} // namespace

tb_fileRecord::~tb_fileRecord() = default;
tb_fileSelectionCriteria::~tb_fileSelectionCriteria() = default;

tb_fileTable::tb_fileTable(ImDbDatabase *db)
    : DbTable(db, s_texts, s_mutex)
{
}

tb_fileTable::~tb_fileTable() = default;
