#pragma once

#include "models/IMJidType.h"
#include "runtime/KxCore2Global.h"
#include "store/CBaseManager.h"
#include "store/HistorySql.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

class CDbConnection;
class CJIDItem;
class CMessageHistoryItems;
class CMessageItem;
class CUserAccount;
class QTimer;

// The signed-in user's MessageHistory.db in the user's home folder: the message history, the
// conversation partners (JIDs) and the tables the unread-message, recent-session and shared-file
// managers work on (they borrow the connection through getDBConn and write through
// writeThrough). New messages wait in a memory cache, in the order they came, and are written
// in one transaction per flush; a message leaves the cache only once its row is committed.
//
// Threads: the file, its writes, the cache, the batches and the timer of the bounded flush
// belong to the thread that made the manager (the account's, the GUI thread); a write or a
// change from another thread is refused with a warning and changes nothing, and getDBConn
// answers only that thread. The reads (a message, a page, the JIDs, a look-up) may come from any
// thread, each on a connection of its own; a lock keeps the file from being swapped under them.
class KXCORE2_EXPORT CMessageHistoryManager : public CBaseManager
{
public:
    // What a look-up by message id found.
    enum Lookup { MessageAbsent, MessagePresent, LookupFailed };

    // The account whose home folder and id the manager uses (not owned; may be null, then there
    // is no file and the user is nobody).
    explicit CMessageHistoryManager(CUserAccount *account = nullptr);
    ~CMessageHistoryManager() override;

    // --- File ---
    // Closes whatever file is open (the cache stays) and opens the account's one, creating or
    // upgrading its tables. A damaged file is kept aside and the rows that can still be read are
    // copied into a new one; a file another program holds is left alone and nothing opens.
    bool openMessageDB();
    // The connection while the file is open, else null (also on another thread).
    CDbConnection *getDBConn() const;
    QString databasePath() const;
    // Writes the cached messages, the pending JIDs and the statements waiting in writeThrough in
    // one transaction. What went in leaves the cache; what did not stays for the next flush and
    // is logged at warning level. True when nothing is left waiting.
    bool saveCacheToDB();
    int getCachedMessageCount();
    // Writes that have failed since the manager was made (rows and commits).
    int getFlushFailureCount() const { return m_nFlushFailures; }
    void beginTranscation();
    void endTranscation();

    // --- Batches ---
    // Between beginBatch and endBatch (they nest) nothing is written: the messages added and the
    // statements given to writeThrough wait, and endBatch of the outermost batch writes them in
    // one transaction; its result is that of the flush. A push of the server is one batch, so
    // that what it brought is committed before its receipt goes out.
    void beginBatch();
    bool endBatch();
    // When the outermost batch began (what it brings is stamped with it); invalid outside one.
    QDateTime batchTime() const { return m_nBatchDepth > 0 ? m_batchTime : QDateTime(); }
    // A statement of another store of this file (the unread entries, the recent sessions) that
    // must reach it: in a batch it waits for the batch's transaction, otherwise it is written at
    // once (with whatever else waits). A statement that fails waits for the next flush, with the
    // ones after it. False when the file is not open (nothing waits then) or the write failed.
    // A waiting statement with the same non-empty key gives way to this one, which goes last (a
    // row written again in the same batch is written once, as it is last).
    bool writeThrough(
        const QString &sql, const QVariantList &binds, const QString &key = QString());
    // The longest a message added outside a batch waits in the cache (the user's own sent
    // messages): a flush follows within this many milliseconds. 1000 unless changed.
    int flushDelayMs() const { return m_nFlushDelayMs; }
    void setFlushDelayMs(int ms);

    // --- Writes ---
    // Stores a copy (the caller keeps its item); always true. A message whose duplicate look-up
    // failed (verify true, or its id's last look-up failed) is looked up again inside the
    // flush's transaction and written only when no row has its id.
    bool addMessageHistory(const CMessageItem *item);
    bool addMessageHistory(const CMessageItem *item, bool verify);
    bool checkMessageHistoryExist(const QString &msgId);
    // The look-up with its failure told apart from "absent".
    Lookup lookupMessage(const QString &msgId);
    bool updateMessageState(const QString &msgId, int state);
    bool updateMessageCancelState(const QString &msgId, int flag);
    bool updateMessageFileName(const QString &msgId, const QString &fileName);
    bool updateMessageContent(const QString &msgId, CMessageItem *item);
    bool updateReadedMembers(const QString &msgId, const QStringList &members);
    bool setMessageNotificationRead(const QString &msgId);
    bool setMessageHistoryItemDeleteFlag(const QString &msgId, bool deleted);
    // Gives the message its new id (the server's) and state; a non-null item gives its body and
    // stamp too.
    bool updateMessageSendStatus(
        const QString &msgId, int state, const QString &newMsgId, CMessageItem *item);
    bool removeMessageHistoryItem(const QString &msgId);
    bool updateMessageReadedState(QStringList msgIds, int flag);
    bool updateMessageReadedStateByJID(const QString &jid, int flag);
    // The conversation with jid (a person, the user's own devices for the own id, or a group,
    // discussion or service number); days > 0 keeps the messages newer than that many days.
    bool setMessageHistoryItemsDeleteFlag(const QString &jid, int days, bool deleted);
    bool removeMessageHistoryItems(const QString &jid, int days);
    bool removeNotificationItems(int days);
    bool removeServiceItems(int days);
    // Moves messages stamped more than a day ahead of now to 30 days ago.
    bool changeHistoryTimes();
    bool updateJIDName(const QString &jid, const QString &name);

    // --- Queries ---
    // A new item owned by the caller, or null; *failed tells a failed read from a missing row.
    CMessageItem *getMessageHistoryItem(const QString &msgId, bool *failed = nullptr);
    QString GetLastedMesssageID(const QString &jid);
    void GetAllFromJIDs(QStringList &jids);
    void getMessageHistoryDateRange(const QString &jid, JID_TYPE type, QDate &first, QDate &last);
    // The paged reads are false when a statement failed: the page is then left as it was, so
    // that a read error never looks like "no messages".
    bool getMessageHistoryItems(const QString &jid, JID_TYPE type, CMessageHistoryItems &page);
    bool getMessageHistoryItems(JID_TYPE type, CMessageHistoryItems &page);
    bool getGroupNoticeItems(CMessageHistoryItems &page);
    bool getServiceNOItems(const QString &jid, CMessageHistoryItems &page);
    bool getZevServiceItems(CMessageHistoryItems &page, JID_TYPE serviceType);
    bool getInboxItems(const QString &jid, CMessageHistoryItems &page);
    bool getOutboxItems(const QString &jid, CMessageHistoryItems &page);
    bool getSystemInboxItems(CMessageHistoryItems &page);
    // New items, all owned by the caller.
    QList<CJIDItem *> getJIDsByType(JID_TYPE type);
    CJIDItem *getJidItem(const QString &jid);
    // The stored kind (a discussion reported as a group); remembered for the manager's life.
    JID_TYPE getJidType(const QString &jid);

private:
    struct PendingStatement
    {
        QString sql;
        QVariantList binds;
    };
    // One condition of a paged read: alternatives that no row meets twice (a person's two
    // directions), each read along the index in order and merged, or one condition.
    struct PageQuery;

    bool onOwnThread(const char *operation) const;
    // The connection of any thread, for the reads, which hold m_swapLock while they use it.
    CDbConnection *readConn() const { return m_bOpened ? m_db.get() : nullptr; }
    void closeDB();
    static QString getCreateSQL(const QString &table);
    void createSchema();
    bool upgradeSchema();
    void createPageIndexes();
    QString userId() const;

    int addMessageHistoryDB(CMessageItem *item, storesql::SqlError *error = nullptr);
    bool addJidDB(CJIDItem *item);
    bool checkJidExist(const QString &jid);
    void forgetCached(CMessageItem *item);
    void dropWrittenStatements(int done);
    bool flushStatementsOnly();
    void scheduleFlush();
    // On a cache hit change() runs on the cached item under the lock; otherwise the statement.
    template <class Change>
    bool changeOneMessage(
        const QString &msgId, Change change, const QString &sql, const QVariantList &binds);
    // The rows of the conversation with jid that the bulk changes touch, days applied.
    SqlCond conversationRows(const QString &jid, int days);

    bool getMessageHistoryItems(CMessageHistoryItems &page, const SqlCond &condition,
        bool withGroupNotices, const QString &order, const QList<SqlCond> &branches = {});
    bool getMessageHistoryItemList(QList<CMessageItem *> &list, const PageQuery &query, int limit,
        int offset, CMessageHistoryItems *anchorOf = nullptr);
    static SqlCond getFilterSQLByJidType(JID_TYPE type);
    SqlCond conversationCondition(const QString &jid, JID_TYPE type);
    QList<SqlCond> conversationBranches(const QString &jid, JID_TYPE type);
    bool countRows(const PageQuery &query, const SqlCond &extra, int &n);

    CUserAccount *m_pAccount;
    QThread *m_pThread;
    std::unique_ptr<CDbConnection> m_db;
    // Held for reading by every read, for writing while the file is swapped (open and close).
    mutable QReadWriteLock m_swapLock { QReadWriteLock::Recursive };
    std::atomic<bool> m_bOpened { false };
    // The cache: by id, and in the order the messages came.
    QHash<QString, CMessageItem *> m_mapCachedMessages;
    QList<CMessageItem *> m_cacheOrder;
    // Cached messages whose duplicate look-up failed, and ids whose look-up failed and that
    // are not added yet.
    QSet<CMessageItem *> m_unverified;
    QSet<QString> m_failedLookups;
    QList<CJIDItem *> m_listPendingJIDs;
    QList<PendingStatement> m_pendingStatements;
    // The place of each keyed statement waiting; one that gave way keeps its place, empty.
    QHash<QString, int> m_pendingKeys;
    QHash<QString, int> m_mapJidTypes;
    // JIDs known to be pending or stored in the open file (rows of JIDs are never removed), so a
    // message of a known partner costs no lookup.
    QSet<QString> m_knownJids;
    int m_nBatchDepth = 0;
    QDateTime m_batchTime;
    int m_nFlushDelayMs = 1000;
    // The flush after a failed one waits longer each time, up to a minute.
    int m_nRetryDelayMs = 0;
    bool m_bFlushFailing = false;
    int m_nFlushFailures = 0;
    std::unique_ptr<QTimer> m_flushTimer;
};
