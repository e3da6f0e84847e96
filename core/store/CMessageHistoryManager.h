#pragma once

#include "models/IMJidType.h"
#include "runtime/KxCore2Global.h"
#include "store/CBaseManager.h"
#include "store/HistorySql.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class CDbConnection;
class CJIDItem;
class CMessageHistoryItems;
class CMessageItem;
class CUserAccount;

// The signed-in user's MessageHistory.db in the user's home folder: the message history, the
// conversation partners (JIDs) and the tables the unread-message, recent-session and shared-file
// managers work on (they borrow the connection through getDBConn). New messages wait in a memory
// cache and are written in one transaction per flush. Any thread may call it; each thread runs
// its statements on a connection of its own.
class KXCORE2_EXPORT CMessageHistoryManager : public CBaseManager
{
public:
    // The account whose home folder and id the manager uses (not owned; may be null, then there
    // is no file and the user is nobody).
    explicit CMessageHistoryManager(CUserAccount *account = nullptr);
    ~CMessageHistoryManager() override;

    // --- File ---
    // Closes whatever file is open (the cache stays) and opens the account's one, creating or
    // upgrading its tables. A file that cannot be read is kept aside and a new one made.
    bool openMessageDB();
    // The connection while the file is open, else null.
    CDbConnection *getDBConn() const;
    QString databasePath() const;
    // Writes the cached messages and pending JIDs in one transaction and empties the cache.
    void saveCacheToDB();
    int getCachedMessageCount();
    void beginTranscation();
    void endTranscation();

    // --- Writes ---
    // Stores a copy (the caller keeps its item); always true.
    bool addMessageHistory(const CMessageItem *item);
    bool checkMessageHistoryExist(const QString &msgId);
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
    // A new item owned by the caller, or null.
    CMessageItem *getMessageHistoryItem(const QString &msgId);
    QString GetLastedMesssageID(const QString &jid);
    void GetAllFromJIDs(QStringList &jids);
    void getMessageHistoryDateRange(const QString &jid, JID_TYPE type, QDate &first, QDate &last);
    void getMessageHistoryItems(const QString &jid, JID_TYPE type, CMessageHistoryItems &page);
    void getMessageHistoryItems(JID_TYPE type, CMessageHistoryItems &page);
    void getGroupNoticeItems(CMessageHistoryItems &page);
    void getServiceNOItems(const QString &jid, CMessageHistoryItems &page);
    void getZevServiceItems(CMessageHistoryItems &page, JID_TYPE serviceType);
    void getInboxItems(const QString &jid, CMessageHistoryItems &page);
    void getOutboxItems(const QString &jid, CMessageHistoryItems &page);
    void getSystemInboxItems(CMessageHistoryItems &page);
    // New items, all owned by the caller.
    QList<CJIDItem *> getJIDsByType(JID_TYPE type);
    CJIDItem *getJidItem(const QString &jid);
    // The stored kind (a discussion reported as a group); remembered for the manager's life.
    JID_TYPE getJidType(const QString &jid);

private:
    void closeDB();
    static QString getCreateSQL(const QString &table);
    void createSchema();
    void upgradeSchema();
    QString userId() const;

    int addMessageHistoryDB(CMessageItem *item);
    bool addJidDB(CJIDItem *item);
    bool checkJidExist(const QString &jid);
    // On a cache hit change() runs on the cached item under the lock; otherwise the statement.
    template <class Change>
    bool changeOneMessage(
        const QString &msgId, Change change, const QString &sql, const QVariantList &binds);
    // The rows of the conversation with jid that the bulk changes touch, days applied.
    SqlCond conversationRows(const QString &jid, int days);

    void getMessageHistoryItems(CMessageHistoryItems &page, const SqlCond &condition,
        bool withGroupNotices, const QString &order);
    void getMessageHistoryItemList(QList<CMessageItem *> &list, const SqlCond &filter,
        const QString &order, int limit, int offset);
    static SqlCond getFilterSQLByJidType(JID_TYPE type);
    SqlCond conversationCondition(const QString &jid, JID_TYPE type);
    int countRows(const SqlCond &filter);

    CUserAccount *m_pAccount;
    std::unique_ptr<CDbConnection> m_db;
    std::atomic<bool> m_bOpened { false };
    QMap<QString, CMessageItem *> m_mapCachedMessages;
    QList<CJIDItem *> m_listPendingJIDs;
    QHash<QString, int> m_mapJidTypes;
    // JIDs known to be pending or stored in the open file (rows of JIDs are never removed), so a
    // message of a known partner costs no lookup.
    QSet<QString> m_knownJids;
};
