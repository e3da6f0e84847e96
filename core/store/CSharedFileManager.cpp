/*
 * Maps shared-file records to ShareFiles rows through the storesql helpers. Each operation asks
 * the history manager for its connection anew, so a history opened or closed in between counts
 * from the next call. A failed statement is logged by storesql, and the caller sees only 0, false
 * or a list that ends early.
 */
#include "store/CSharedFileManager.h"

#include "store/CMessageHistoryManager.h"
#include "store/CSharedFileItem.h"
#include "store/HistorySql.h"

CSharedFileManager::CSharedFileManager(CMessageHistoryManager *history)
    : m_pHistory(history)
{
}

int CSharedFileManager::addSharedFile(CSharedFileItem *item)
{
    CDbConnection *db = m_pHistory ? m_pHistory->getDBConn() : nullptr;
    if (!item || !db)
        return 0;
    qint64 id = 0;
    if (!storesql::run(db,
            QStringLiteral("INSERT INTO ShareFiles (JID, FileID, FilePath, FileSize, FileType, "
                           "modifydate) VALUES (?, ?, ?, ?, ?, ?)"),
            { item->m_strJID, item->m_strFileID, item->m_strFilePath, item->m_nFileSize,
                item->m_nFileType, item->m_strModifyDate },
            true, &id))
        return 0;
    return int(id);
}

QList<CSharedFileItem *> CSharedFileManager::getSharedFiles(const QString &jid)
{
    QList<CSharedFileItem *> items;
    CDbConnection *db = m_pHistory ? m_pHistory->getDBConn() : nullptr;
    storesql::Rows rows(db,
        QStringLiteral("SELECT id, JID, FileID, FilePath, FileSize, FileType, modifydate FROM "
                       "ShareFiles WHERE JID=?"),
        { jid });
    // Without a connection the first next() is false and the list stays empty; a failure midway
    // keeps the items read so far.
    while (rows.next()) {
        const storesql::Rows &q = rows;
        auto *item = new CSharedFileItem();
        // The column numbers follow the SELECT list, so both must change together.
        item->m_nID = q.value(0).toInt();
        item->m_strJID = q.value(1).toString();
        item->m_strFileID = q.value(2).toString();
        item->m_strFilePath = q.value(3).toString();
        item->m_nFileSize = q.value(4).toLongLong();
        item->m_nFileType = q.value(5).toInt();
        item->m_strModifyDate = q.value(6).toString();
        items << item;
    }
    return items;
}

bool CSharedFileManager::updateSharedFile(CSharedFileItem *item)
{
    CDbConnection *db = m_pHistory ? m_pHistory->getDBConn() : nullptr;
    if (!item || !db)
        return false;
    // The modify date is not in the SET list, so the row keeps the one it was inserted with.
    return storesql::run(db,
        QStringLiteral("UPDATE ShareFiles SET JID=?, FileID=?, FilePath=?, FileSize=?, FileType=? "
                       "WHERE id=?"),
        { item->m_strJID, item->m_strFileID, item->m_strFilePath, item->m_nFileSize,
            item->m_nFileType, item->m_nID },
        true);
}

bool CSharedFileManager::removeSharedFile(int id)
{
    CDbConnection *db = m_pHistory ? m_pHistory->getDBConn() : nullptr;
    // No check for a null connection is needed here, since run returns false for one.
    return storesql::run(db, QStringLiteral("DELETE FROM ShareFiles WHERE id=?"), { id }, true);
}
