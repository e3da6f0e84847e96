/*
 * Records, lists and clears a user's search keys in one database table. Recency is carried by the
 * row id alone: reading sorts by id, highest first, and recording a key again deletes its old rows
 * and adds a new one, which relies on the new row getting the highest id. Every access gets the
 * table through a helper that initialises the database first.
 */
#include "directory/org/CIMSearchHistoryModel.h"

#include "directory/db/ImDbDatabase.h"
#include "directory/db/tb_org_search_historyTable.h"
#include "directory/org/IDirectoryHost.h"

namespace {

tb_org_search_historyTable *historyTable()
{
    ImDbDatabase *db = kxdir::orgDatabase();
    db->init();
    return db->gettb_org_search_historyTable();
}

} // namespace

CIMSearchHistoryModel::CIMSearchHistoryModel() = default;
CIMSearchHistoryModel::~CIMSearchHistoryModel() = default;

QList<CIMSearchHistroyItem> CIMSearchHistoryModel::getSearchHistory(
    const QString &uid, const QString &key, SEARCHHISTORY_MODEL_TYPE type)
{
    tb_org_search_historySelectionCriteria criteria;
    // An empty key sets no text filter, so the newest entries are returned whatever their text.
    if (!key.isEmpty())
        criteria.whereSearchKeyContains(key);
    criteria.whereUidEquals(uid);
    criteria.whereTypeEquals(int(type));
    criteria.setLimit(0, 10);
    criteria.addOrderBy(QStringLiteral("id"), false);
    QList<tb_org_search_historyRecord> rows;
    QList<CIMSearchHistroyItem> items;
    // A failed query gives an empty list, which the caller cannot tell from an empty history.
    if (!historyTable()->select(rows, criteria))
        return items;
    for (const tb_org_search_historyRecord &row : qAsConst(rows)) {
        CIMSearchHistroyItem item;
        item.setId(QString::number(row.getid()));
        item.setUid(row.getuid());
        item.setSearchKey(row.getsearch_key());
        item.setType(row.gettype());
        items.append(item);
    }
    return items;
}

bool CIMSearchHistoryModel::setSearchKey(
    const QString &uid, const QString &key, SEARCHHISTORY_MODEL_TYPE type)
{
    // An empty key is not recorded and leaves the table untouched.
    if (key.isEmpty())
        return false;
    tb_org_search_historyTable *table = historyTable();
    tb_org_search_historySelectionCriteria criteria;
    criteria.whereSearchKeyEquals(key);
    criteria.whereUidEquals(uid);
    criteria.whereTypeEquals(int(type));
    QList<tb_org_search_historyRecord> rows;
    table->select(rows, criteria);
    ImDbDatabase *db = kxdir::orgDatabase();
    // Deleting and adding share one transaction, so the old entry is not removed separately from
    // the new one being written. All matching rows go, which also folds earlier duplicates into
    // one.
    db->beginTransaction();
    for (const tb_org_search_historyRecord &row : qAsConst(rows))
        table->deleteById(row.getid());
    tb_org_search_historyRecord record;
    record.setuid(uid);
    record.setsearch_key(key);
    record.settype(uint(type));
    table->add(record);
    db->commitTransaction();
    return false;
}

bool CIMSearchHistoryModel::clearHistory(const QString &uid, SEARCHHISTORY_MODEL_TYPE type)
{
    Q_UNUSED(type);
    return historyTable()->deleteByUid(uid);
}
