// The cache of new messages and its flush: messages in the order they came, JIDs, the
// statements of the other stores of the file, batches and the bounded flush.
#include "store/CMessageHistoryManager.h"

#include "runtime/CKxClock.h"
#include "runtime/database/CDbConnection.h"
#include "servicenumbers/CIMSNModel.h"
#include "store/CJIDItem.h"
#include "store/CUserAccount.h"
#include "store/StoreDbFile.h"
#include "store/StoreLog.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/MessageItemContext.h"

#include <QReadLocker>
#include <QTimer>

namespace {

// The messages held before a flush: the 501st message flushes the 500 before it.
constexpr int kCacheLimit = 500;
// A flush that failed is tried again after the flush delay, doubled at each failure up to a
// minute.
constexpr int kLongestRetryMs = 60000;
// The failed rows of one flush logged one by one; the rest are counted.
constexpr int kLoggedRowsPerFlush = 10;

// With a flush delay of 1000 ms and no earlier delay (0), the results run 1000, 2000, 4000 and so
// on to 32000, then stay at 60000. A flush delay of 0 still gives 10, 20, 40, so a failing flush
// is not retried without a pause.
int nextRetryDelay(int last, int flushDelay)
{
    return qBound(qMax(flushDelay, 10), last * 2, kLongestRetryMs);
}

// IMMEDIATE takes SQLite's write lock at the start, so a file locked by another writer fails here
// and not halfway through the rows.
const QString kBegin = QStringLiteral("BEGIN IMMEDIATE");
const QString kCommit = QStringLiteral("COMMIT");
const QString kRollback = QStringLiteral("ROLLBACK");

} // namespace

// Takes the non-recursive lock itself, so it must not be called between enterCS and exitCS.
int CMessageHistoryManager::getCachedMessageCount()
{
    enterCS();
    const int n = m_mapCachedMessages.size();
    exitCS();
    return n;
}

// Takes effect at the next scheduleFlush; a timer already running keeps its time.
void CMessageHistoryManager::setFlushDelayMs(int ms)
{
    m_nFlushDelayMs = qMax(0, ms);
}

void CMessageHistoryManager::scheduleFlush()
{
    if (!m_flushTimer || m_nBatchDepth > 0)
        return;
    // While flushes fail, new messages use the longer retry delay too. With a delay of 500 ms, a
    // timer with 300 ms left is kept and one with 800 ms left is restarted at 500.
    const int delay = m_bFlushFailing ? m_nRetryDelayMs : m_nFlushDelayMs;
    // A flush already due comes no later for a newer message.
    if (m_flushTimer->isActive() && m_flushTimer->remainingTime() <= delay)
        return;
    m_flushTimer->start(delay);
}

// Opens the transaction on the connection that saveCacheToDB uses; a flush that finds it open
// writes nothing and leaves its rows for a later one.
void CMessageHistoryManager::beginTranscation()
{
    if (CDbConnection *db = getDBConn())
        db->beginTransaction();
}

void CMessageHistoryManager::endTranscation()
{
    if (CDbConnection *db = getDBConn())
        db->commitTransaction();
}

// Batches nest by depth: begin, begin, end leaves depth 1 and writes nothing, and the second end
// flushes. The time is taken only by the outermost begin.
void CMessageHistoryManager::beginBatch()
{
    if (!onOwnThread("beginBatch"))
        return;
    // Taken once for the batch, in a form whose stamp is written without asking the zone again.
    if (m_nBatchDepth++ == 0)
        m_batchTime = storedb::fromStamp(storedb::toStamp(CKxClock::now()));
}

bool CMessageHistoryManager::endBatch()
{
    if (!onOwnThread("endBatch"))
        return false;
    // The depth stays at 0 for an unmatched end: at -1 the next beginBatch would not see 0 and
    // would take no time for its batch.
    if (m_nBatchDepth == 0) {
        qCWarning(lcKxStore, "endBatch without beginBatch (%s:%d)", __FILE__, __LINE__);
        return saveCacheToDB();
    }
    if (--m_nBatchDepth > 0)
        return true;
    const bool written = saveCacheToDB();
    if (!written)
        scheduleFlush();
    return written;
}

// Queues a statement and, outside a batch, flushes at once. True inside a batch means queued, not
// yet written. After a flush that answers false the statement may still be queued and is tried
// again with the next one.
bool CMessageHistoryManager::writeThrough(
    const QString &sql, const QVariantList &binds, const QString &key)
{
    if (!onOwnThread("writeThrough") || !getDBConn())
        return false;
    if (!key.isEmpty()) {
        auto earlier = m_pendingKeys.find(key);
        if (earlier != m_pendingKeys.end()) {
            // A later statement with the same key replaces the earlier one, whose slot is blanked
            // and not removed because m_pendingKeys holds list positions. With key a at 0 and
            // another statement at 1, a second a blanks slot 0 and is recorded at 2, the position
            // the append below gives it.
            m_pendingStatements[earlier.value()] = PendingStatement();
            earlier.value() = m_pendingStatements.size();
        } else {
            m_pendingKeys.insert(key, m_pendingStatements.size());
        }
    }
    m_pendingStatements.append({ sql, binds });
    if (m_nBatchDepth > 0)
        return true;
    return saveCacheToDB();
}

// Removes the first done statements and moves the recorded positions along. With done = 2, a key
// at 1 is forgotten, as its statement is written, and a key at 2 moves to 0.
void CMessageHistoryManager::dropWrittenStatements(int done)
{
    m_pendingStatements.erase(m_pendingStatements.begin(), m_pendingStatements.begin() + done);
    if (m_pendingKeys.isEmpty())
        return;
    for (auto it = m_pendingKeys.begin(); it != m_pendingKeys.end();) {
        if (it.value() < done) {
            it = m_pendingKeys.erase(it);
        } else {
            it.value() -= done;
            ++it;
        }
    }
}

// Gives the new row id, or 0 when the insert fails, with the reason in error. The binds are
// matched to the 21 columns by position, so a new column must be added at the same place in the
// list, the placeholders and the binds.
int CMessageHistoryManager::addMessageHistoryDB(CMessageItem *item, storesql::SqlError *error)
{
    static const QString sql = QStringLiteral(
        "INSERT INTO HistoryMessages (MsgID, Scene, FromJID, FromName, ToJID, ToName, Type, "
        "SubType, Body, Object, Setting, Push, Stamp, FileName, Receipt, MsgState, MsgAtMembers, "
        "MsgReadedMembers, DeleteFlag, CancelFlag, ReadedFlag) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QVariantList binds = {
        item->m_strMsgID,
        item->m_strScene,
        item->m_strFromJID,
        item->m_strFromName,
        item->m_strToJID,
        item->m_strToName,
        item->m_nType,
        item->m_nSubType,
        storedb::toStoredText(item->m_strBody),
        item->m_strObject,
        item->m_strSetting,
        item->m_strPush,
        item->m_strStamp,
        item->m_strFileName,
        item->m_nReceipt,
        item->m_nMsgState,
        storedb::toStoredText(CMessageItem::getAtIdsString(item->m_listAtMembers)),
        storedb::toStoredText(CMessageItem::getReadedIdsString(item->m_listReadedMembers)),
        item->m_nDeleteFlag,
        item->m_nCancelFlag,
        item->m_nReadedFlag,
    };
    qint64 id = 0;
    if (!storesql::run(getDBConn(), sql, binds, true, &id, error))
        return 0;
    return int(id);
}

bool CMessageHistoryManager::addJidDB(CJIDItem *item)
{
    static const QString sql
        = QStringLiteral("INSERT INTO JIDs (Jid, Name, Type) VALUES (?, ?, ?)");
    return storesql::run(
        getDBConn(), sql, { item->m_strJid, item->m_strName, item->m_nType }, true);
}

// Deletes the item, so the caller must not touch it afterwards, nor be looping over m_cacheOrder,
// which is changed here.
void CMessageHistoryManager::forgetCached(CMessageItem *item)
{
    // Under the lock. The map may hold a newer copy under the same id only if this one moved.
    auto it = m_mapCachedMessages.find(item->m_strMsgID);
    if (it != m_mapCachedMessages.end() && it.value() == item)
        m_mapCachedMessages.erase(it);
    m_cacheOrder.removeOne(item);
    m_unverified.remove(item);
    delete item;
}

// Writes the queued statements in a transaction of their own, without the cached messages. It
// stops at the first failure, commits those before it and keeps the rest, so false can also mean
// partly written. An empty queue gives true even without an open database.
bool CMessageHistoryManager::flushStatementsOnly()
{
    CDbConnection *db = getDBConn();
    if (!db || m_pendingStatements.isEmpty())
        return m_pendingStatements.isEmpty();
    if (!storesql::run(db, kBegin, {}, true))
        return false;
    int done = 0;
    for (const PendingStatement &statement : qAsConst(m_pendingStatements)) {
        if (!statement.sql.isEmpty() && !storesql::run(db, statement.sql, statement.binds, true))
            break;
        // A blanked slot counts as done, so that the number matches list positions.
        ++done;
    }
    if (!storesql::run(db, kCommit, {}, true)) {
        storesql::run(db, kRollback, {}, true);
        return false;
    }
    dropWrittenStatements(done);
    return m_pendingStatements.isEmpty();
}

// Writes messages, JIDs and queued statements in one transaction. Nothing leaves memory before the
// commit succeeded, so a failed flush loses no row. The lock is held from start to end, so the
// cache cannot change between writing a row and forgetting it; the caller must not hold it. True
// means that nothing is left waiting.
bool CMessageHistoryManager::saveCacheToDB()
{
    if (!onOwnThread("saveCacheToDB"))
        return false;
    enterCS();
    if (m_cacheOrder.isEmpty() && m_listPendingJIDs.isEmpty() && m_pendingStatements.isEmpty()) {
        exitCS();
        m_bFlushFailing = false;
        return true;
    }
    CDbConnection *db = getDBConn();
    if (!db) {
        // Kept: they are written once a file is open.
        qCWarning(lcKxStore) << "no open message history:" << m_cacheOrder.size() << "messages and"
                             << m_listPendingJIDs.size() << "JIDs wait in memory";
        m_bFlushFailing = true;
        exitCS();
        return false;
    }
    // Someone else's transaction is open on this connection: what is written now would be
    // theirs to commit or lose.
    if (db->inTransaction() || !storesql::run(db, kBegin, {}, true)) {
        qCWarning(lcKxStore) << "the message history's flush cannot begin its transaction;"
                             << m_cacheOrder.size() << "messages wait for the next flush";
        ++m_nFlushFailures;
        m_bFlushFailing = true;
        m_nRetryDelayMs = nextRetryDelay(m_nRetryDelayMs, m_nFlushDelayMs);
        exitCS();
        return false;
    }

    // Rows are written in the order the messages came.
    QList<CMessageItem *> written;
    QList<CMessageItem *> duplicates;
    int failed = 0;
    bool aborted = false;
    static const QString exists
        = QStringLiteral("SELECT 1 FROM HistoryMessages WHERE MsgID=? LIMIT 1");
    for (CMessageItem *item : qAsConst(m_cacheOrder)) {
        // Only messages added after an uncertain look-up cost this extra query. A query that fails
        // is not taken for "absent": the message is neither written nor dropped and waits for the
        // next flush.
        if (m_unverified.contains(item)) {
            storesql::Rows rows(db, exists, { item->m_strMsgID });
            const bool stored = rows.next();
            if (!rows.ok()) {
                ++failed;
                continue;
            }
            if (stored) {
                duplicates << item;
                continue;
            }
        }
        storesql::SqlError error;
        if (addMessageHistoryDB(item, &error) > 0) {
            written << item;
            continue;
        }
        if (++failed <= kLoggedRowsPerFlush)
            qCWarning(lcKxStore).noquote()
                << "message" << item->m_strMsgID
                << "is not written and stays for the next flush:" << error.describe();
        // Some failures (a full disk, an I/O error) end the transaction: nothing of it stays.
        if (!db->inTransaction()) {
            aborted = true;
            break;
        }
    }
    QList<CJIDItem *> jidsWritten;
    // A JID that fails stays in its list without counting in failed; the list is then not empty,
    // so the flush still answers false.
    for (CJIDItem *jid : qAsConst(m_listPendingJIDs)) {
        if (aborted)
            break;
        if (addJidDB(jid))
            jidsWritten << jid;
        else
            aborted = !db->inTransaction();
    }
    int statementsDone = 0;
    // Statements run after the inserts, so one that changes a message first written in this flush
    // can find its row.
    for (const PendingStatement &statement : qAsConst(m_pendingStatements)) {
        if (aborted)
            break;
        // In order: one that fails keeps the ones after it waiting too.
        if (!statement.sql.isEmpty() && !storesql::run(db, statement.sql, statement.binds, true)) {
            aborted = !db->inTransaction();
            ++failed;
            break;
        }
        ++statementsDone;
    }

    storesql::SqlError commitError;
    const bool committed = !aborted && storesql::run(db, kCommit, {}, true, nullptr, &commitError);
    if (!committed) {
        // When the transaction ended by itself there is nothing left to roll back.
        if (db->inTransaction())
            storesql::run(db, kRollback, {}, true);
        qCWarning(lcKxStore).noquote()
            << "the message history's flush was not committed:"
            << (aborted ? QStringLiteral("its transaction ended early") : commitError.describe())
            << ";" << m_cacheOrder.size() << "messages," << m_listPendingJIDs.size() << "JIDs and"
            << m_pendingStatements.size() << "other writes wait for the next flush";
        // One for the flush itself plus one for each failed write: three failed rows and a failed
        // commit add 4.
        m_nFlushFailures += 1 + failed;
        m_bFlushFailing = true;
        m_nRetryDelayMs = nextRetryDelay(m_nRetryDelayMs, m_nFlushDelayMs);
        exitCS();
        return false;
    }

    // Safe to forget only now that the rows are committed. The loop runs over a separate list
    // because forgetCached takes items out of m_cacheOrder.
    for (CMessageItem *item : qAsConst(written))
        forgetCached(item);
    for (CMessageItem *item : qAsConst(duplicates)) {
        qCInfo(lcKxStore).noquote()
            << "message" << item->m_strMsgID << "was stored already; its second copy is dropped";
        forgetCached(item);
    }
    for (CJIDItem *jid : qAsConst(jidsWritten)) {
        m_listPendingJIDs.removeOne(jid);
        delete jid;
    }
    dropWrittenStatements(statementsDone);
    // Single failures do not undo the rest: with five messages of which one fails, four are
    // committed and forgotten, one stays cached, and the answer is false with a longer retry
    // delay.
    const bool all
        = m_cacheOrder.isEmpty() && m_listPendingJIDs.isEmpty() && m_pendingStatements.isEmpty();
    if (failed > kLoggedRowsPerFlush)
        qCWarning(lcKxStore) << failed - kLoggedRowsPerFlush
                             << "more writes of this flush failed and wait for the next one";
    m_nFlushFailures += failed;
    m_bFlushFailing = !all;
    if (all)
        m_nRetryDelayMs = 0;
    else
        m_nRetryDelayMs = nextRetryDelay(m_nRetryDelayMs, m_nFlushDelayMs);
    exitCS();
    return all;
}

// Tells "absent" from "could not be read". The cache is asked first, as a message waiting for its
// flush has no row yet. The swap lock is taken before the cache lock; code that needs both should
// keep that order.
CMessageHistoryManager::Lookup CMessageHistoryManager::lookupMessage(const QString &msgId)
{
    QReadLocker swap(&m_swapLock);
    enterCS();
    auto it = m_mapCachedMessages.constFind(msgId);
    const bool cached = it != m_mapCachedMessages.constEnd() && it.value()->m_strMsgID == msgId;
    exitCS();
    if (cached)
        return MessagePresent;
    CDbConnection *db = readConn();
    Lookup found = LookupFailed;
    if (db) {
        static const QString sql
            = QStringLiteral("SELECT 1 FROM HistoryMessages WHERE MsgID=? LIMIT 1");
        storesql::Rows rows(db, sql, { msgId });
        const bool stored = rows.next();
        if (rows.ok())
            found = stored ? MessagePresent : MessageAbsent;
    }
    // A caller that takes "not found" for "absent" and adds the message gets it checked again
    // when it is written, so that a failed look-up stores no second copy.
    enterCS();
    if (found == LookupFailed) {
        // Bounds the set at 500 ids, so that a database that stays unreadable does not make it
        // grow without end.
        if (m_failedLookups.size() >= kCacheLimit)
            m_failedLookups.clear();
        m_failedLookups.insert(msgId);
    } else {
        m_failedLookups.remove(msgId);
    }
    exitCS();
    return found;
}

// A failed look-up also answers false; the id recorded by lookupMessage makes addMessageHistory
// mark the message for a check at its flush.
bool CMessageHistoryManager::checkMessageHistoryExist(const QString &msgId)
{
    return lookupMessage(msgId) == MessagePresent;
}

// Only a found JID is remembered, since an absent one may be added later. JIDs still waiting for
// their flush are in m_knownJids too and so count as existing.
bool CMessageHistoryManager::checkJidExist(const QString &jid)
{
    enterCS();
    const bool known = m_knownJids.contains(jid);
    exitCS();
    if (known)
        return true;
    static const QString sql = QStringLiteral("SELECT 1 FROM JIDs WHERE Jid=? LIMIT 1");
    bool stored = false;
    {
        QReadLocker swap(&m_swapLock);
        storesql::Rows rows(readConn(), sql, { jid });
        stored = rows.next();
    }
    if (stored) {
        enterCS();
        m_knownJids.insert(jid);
        exitCS();
    }
    return stored;
}

bool CMessageHistoryManager::addMessageHistory(const CMessageItem *item)
{
    return addMessageHistory(item, false);
}

bool CMessageHistoryManager::addMessageHistory(const CMessageItem *item, bool verify)
{
    if (!item || !onOwnThread("addMessageHistory"))
        return true;
    // A batch is written whole at its end; a flush that failed is tried again by its timer.
    if (m_nBatchDepth == 0 && !m_bFlushFailing && getCachedMessageCount() >= kCacheLimit)
        saveCacheToDB();

    enterCS();
    // The mark is used up here: it applies to the first message added under that id after the
    // failed look-up.
    if (m_failedLookups.remove(item->m_strMsgID))
        verify = true;
    auto it = m_mapCachedMessages.find(item->m_strMsgID);
    CMessageItem *cached = it != m_mapCachedMessages.end() ? it.value() : nullptr;
    // A message whose id is cached already is overwritten in place: it keeps its position in the
    // write order and gives one row, not two.
    if (!cached) {
        cached = new CMessageItem();
        m_mapCachedMessages.insert(item->m_strMsgID, cached);
        m_cacheOrder.append(cached);
        if (verify)
            m_unverified.insert(cached);
    }
    // The copy keeps the cached read flag and has no row id.
    cached->clone(item);
    cached->m_nID = 0;
    exitCS();

    // Finds the conversation partner. For user A, a message from A to B gives B, one from B to A
    // also gives B, and one from B to group G gives G.
    const bool toPeer = item->m_nJidType == JID_TYPE_GROUP
        || item->m_nJidType == JID_TYPE_DISCUSSION || item->m_strFromJID == userId();
    const QString jid = toPeer ? item->m_strToJID : item->m_strFromJID;
    if (!checkJidExist(jid)) {
        int type = CMessageItem::getJIDType(item->m_strScene);
        if (CIMSNModel::isServiceJID(jid))
            type = JID_TYPE_SERVICE_NO;
        const QString name = msgctx::nameOf(jid, JID_TYPE(item->m_nJidType), false, true);
        enterCS();
        // Asked again because the name was looked up without the lock, and the JID may have become
        // known meanwhile. Without this test it could be queued twice.
        if (!m_knownJids.contains(jid)) {
            m_listPendingJIDs.append(new CJIDItem(jid, name, type));
            m_knownJids.insert(jid);
        }
        exitCS();
    }
    // Inside a batch no timer is needed: the outermost endBatch flushes.
    if (m_nBatchDepth == 0)
        scheduleFlush();
    return true;
}
