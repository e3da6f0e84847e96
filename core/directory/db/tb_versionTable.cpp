/*
 * Supplies the fixed texts and the mutex that tb_versionTable passes to DbTable, so all instances
 * of the table share one lock and one set of SQL.
 */
#include "directory/db/tb_versionTable.h"

namespace {
QMutex s_mutex;
const DbTableTexts s_texts = {
    "tb_version",
    "CREATE TABLE IF NOT EXISTS tb_version (`id` INTEGER , `name` VARCHAR , `version` VARCHAR "
    ",PRIMARY KEY (`id`) )",
    "Insert into tb_version(id, name, version) values (:id, :name, :version)",
    "*",
};
} // namespace

tb_versionRecord::~tb_versionRecord() = default;

tb_versionTable::tb_versionTable(ImDbDatabase *db)
    : DbTable(db, s_texts, s_mutex)
{
}

tb_versionTable::~tb_versionTable() = default;
