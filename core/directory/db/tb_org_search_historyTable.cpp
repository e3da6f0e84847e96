/*
 * Keeps the search terms each user has entered, with a type per entry. Adding a record lets SQLite
 * assign the id and writes it back into the caller's record, so that the entry can later be
 * removed by deleteById. Entries can also be removed for a whole uid at once.
 */
#include "directory/db/tb_org_search_historyTable.h"

#include "directory/db/ImDbDatabase.h"
#include "runtime/database/CDbConnection.h"
#include "runtime/database/CDbStatement.h"

namespace {
QMutex s_mutex;
// The insert leaves out id, which AUTOINCREMENT fills without reusing the ids of deleted rows. It
// names type, so the column's default of 1 does not apply to rows added this way.
const DbTableTexts s_texts = {
    "tb_org_search_history",
    "CREATE TABLE tb_org_search_history (id INTEGER PRIMARY KEY AUTOINCREMENT, uid VARCHAR "
    "(256) NOT NULL, search_key VARCHAR (256), type INT (4) DEFAULT (1))",
    "insert into tb_org_search_history (uid, search_key, type) values (?, ?, ?)",
    "*",
};
} // namespace

tb_org_search_historyRecord::~tb_org_search_historyRecord() = default;
tb_org_search_historySelectionCriteria::~tb_org_search_historySelectionCriteria() = default;

void tb_org_search_historySelectionCriteria::whereUidEquals(const QString &uid)
{
    addEquals(QStringLiteral("uid"), uid);
}

void tb_org_search_historySelectionCriteria::whereSearchKeyEquals(const QString &key)
{
    addEquals(QStringLiteral("search_key"), key);
}

void tb_org_search_historySelectionCriteria::whereSearchKeyContains(const QString &text)
{
    addContains(QStringLiteral("search_key"), text);
}

void tb_org_search_historySelectionCriteria::whereTypeEquals(int type)
{
    addEquals(QStringLiteral("type"), type);
}

tb_org_search_historyTable::tb_org_search_historyTable(ImDbDatabase *db)
    : DbTable(db, s_texts, s_mutex)
{
}

tb_org_search_historyTable::~tb_org_search_historyTable() = default;

bool tb_org_search_historyTable::add(tb_org_search_historyRecord &record)
{
    CDbConnection *connection = owner() ? owner()->connection() : nullptr;
    if (!connection)
        return false;
    CDbStatement *insert = connection->cachedStatement(insertStatement());
    // Positions count from 0 and follow the insert's column list: uid, search_key, type.
    if (insert) {
        insert->bind(0, record.value(tb_org_search_historyRecord::col_uid));
        insert->bind(1, record.value(tb_org_search_historyRecord::col_search_key));
        insert->bind(2, record.value(tb_org_search_historyRecord::col_type));
    }
    qint64 id = 0;
    if (!execInsert(insert, AddLog::Debug, &id))
        return false;
    // Set only after the insert succeeded; on failure the caller's record stays as it was.
    record.setValue(tb_org_search_historyRecord::col_id, id);
    return true;
}

// True only when exactly one row went, so an unknown id gives false.
bool tb_org_search_historyTable::deleteById(int id)
{
    int rows = 0;
    return execLocked(
               QStringLiteral("delete from tb_org_search_history where id = ?"), { id }, &rows)
        && rows == 1;
}

// Unlike deleteById, does not check how many rows were removed.
bool tb_org_search_historyTable::deleteByUid(const QString &uid)
{
    return execLocked(QStringLiteral("delete from tb_org_search_history where uid = ?"), { uid });
}

// The layout needs no change from any older version.
bool tb_org_search_historyTable::upgrade(const QString &oldVersion)
{
    Q_UNUSED(oldVersion);
    return true;
}
