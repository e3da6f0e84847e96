// The file of the message history: opening, the schema and its upgrades, the cache and its flush.
#include "store/CMessageHistoryManager.h"

#include "runtime/database/CDbConnection.h"
#include "runtime/database/CDbTransaction.h"
#include "servicenumbers/CIMSNModel.h"
#include "store/CJIDItem.h"
#include "store/CUserAccount.h"
#include "store/MessageHistorySchema.h"
#include "store/StoreDbFile.h"
#include "store/StoreLog.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/MessageItemContext.h"

namespace {

const QString kFileName = QStringLiteral("MessageHistory.db");

// The messages held before a flush: the 501st message flushes the 500 before it.
constexpr int kCacheLimit = 500;

} // namespace

CMessageHistoryManager::CMessageHistoryManager(CUserAccount *account)
    : m_pAccount(account)
{
}

CMessageHistoryManager::~CMessageHistoryManager()
{
    closeDB();
    qDeleteAll(m_mapCachedMessages);
    m_mapCachedMessages.clear();
    qDeleteAll(m_listPendingJIDs);
    m_listPendingJIDs.clear();
}

QString CMessageHistoryManager::userId() const
{
    return m_pAccount ? m_pAccount->getUserId() : QString();
}

QString CMessageHistoryManager::databasePath() const
{
    const QString home = m_pAccount ? m_pAccount->getOrganizationDBPath() : QString();
    return home.isEmpty() ? QString() : home + kFileName;
}

CDbConnection *CMessageHistoryManager::getDBConn() const
{
    return m_bOpened ? m_db.get() : nullptr;
}

void CMessageHistoryManager::closeDB()
{
    if (!m_db)
        return;
    if (m_bOpened && m_db->database().isOpen())
        m_db->database().commit();
    m_bOpened = false;
    m_db.reset();
}

QString CMessageHistoryManager::getCreateSQL(const QString &table)
{
    if (table != QLatin1String("ShareFiles") && table != QLatin1String("M_Property"))
        return QString();
    return historyschema::createTableSql(table);
}

bool CMessageHistoryManager::openMessageDB()
{
    closeDB();
    const QString path = databasePath();
    if (path.isEmpty()) {
        qCWarning(lcKxStore) << "no home folder for the message history";
        return false;
    }

    storesql::OpenedFile file = storesql::openProbed(path, QStringLiteral("messagehistory"),
        QStringLiteral("SELECT ID FROM HistoryMessages WHERE ID=1"), false);
    if (!file.db)
        return false;
    m_db = std::move(file.db);

    enterCS();
    m_knownJids.clear();
    exitCS();
    if (file.isNew)
        createSchema();
    else
        upgradeSchema();
    m_bOpened = true;
    return true;
}

void CMessageHistoryManager::createSchema()
{
    CDbConnection *db = m_db.get();
    CDbTransaction transaction(db);
    for (const QString &sql : historyschema::newFileStatements())
        storesql::run(db, sql, {}, false);
    storesql::run(db, QStringLiteral("INSERT INTO M_Property (name, value) VALUES (?, ?)"),
        { QStringLiteral("Version"), historyschema::currentVersion() }, false);
    storesql::run(db, historyschema::createTableSql(QStringLiteral("ShareFiles")), {}, false);
    transaction.commit();
}

void CMessageHistoryManager::upgradeSchema()
{
    CDbConnection *db = m_db.get();
    CDbTransaction transaction(db);
    QString oldVersion;
    bool haveTable = false;
    {
        storesql::Rows rows(db, QStringLiteral("SELECT value FROM M_Property WHERE name=?"),
            { QStringLiteral("Version") }, false);
        if (rows.next())
            oldVersion = rows.value(0).toString();
        haveTable = rows.ok();
    }
    if (haveTable) {
        // A missing row stays missing: the update touches none.
        storesql::run(db, QStringLiteral("UPDATE M_Property SET value=? WHERE name=?"),
            { historyschema::currentVersion(), QStringLiteral("Version") }, false);
    } else {
        storesql::run(db, getCreateSQL(QStringLiteral("M_Property")), {}, false);
        storesql::run(db, QStringLiteral("INSERT INTO M_Property (name, value) VALUES (?, ?)"),
            { QStringLiteral("Version"), historyschema::currentVersion() }, false);
    }
    const int version = historyschema::versionNumber(oldVersion);
    for (const historyschema::UpgradeStep &step : historyschema::upgradeSteps()) {
        if (version >= step.runBelow)
            continue;
        // A column that exists already makes the step fail, harmlessly.
        storesql::run(db,
            QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                .arg(QLatin1String(step.table), QLatin1String(step.column)),
            {}, false);
    }
    transaction.commit();
}

void CMessageHistoryManager::saveCacheToDB()
{
    enterCS();
    if (m_mapCachedMessages.isEmpty() && m_listPendingJIDs.isEmpty()) {
        exitCS();
        return;
    }
    CDbConnection *db = getDBConn();
    if (!db) {
        qCWarning(lcKxStore) << "no open message history: dropping" << m_mapCachedMessages.size()
                             << "cached messages and" << m_listPendingJIDs.size() << "JIDs";
    }
    {
        CDbTransaction transaction(db);
        for (CMessageItem *item : qAsConst(m_mapCachedMessages)) {
            if (db)
                addMessageHistoryDB(item);
            delete item;
        }
        m_mapCachedMessages.clear();
        for (CJIDItem *jid : qAsConst(m_listPendingJIDs)) {
            if (!db || !addJidDB(jid))
                m_knownJids.remove(jid->m_strJid);
            delete jid;
        }
        m_listPendingJIDs.clear();
        transaction.commit();
    }
    exitCS();
}

int CMessageHistoryManager::getCachedMessageCount()
{
    enterCS();
    const int n = m_mapCachedMessages.size();
    exitCS();
    return n;
}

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

int CMessageHistoryManager::addMessageHistoryDB(CMessageItem *item)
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
    if (!storesql::run(getDBConn(), sql, binds, true, &id))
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
        storesql::Rows rows(getDBConn(), sql, { jid });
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
    if (!item)
        return true;
    if (getCachedMessageCount() >= kCacheLimit)
        saveCacheToDB();

    enterCS();
    auto it = m_mapCachedMessages.find(item->m_strMsgID);
    CMessageItem *cached = it != m_mapCachedMessages.end() ? it.value() : nullptr;
    if (!cached) {
        cached = new CMessageItem();
        m_mapCachedMessages.insert(item->m_strMsgID, cached);
    }
    // The copy keeps the cached read flag and has no row id.
    cached->clone(item);
    cached->m_nID = 0;
    exitCS();

    const bool toPeer = item->m_nJidType == JID_TYPE_GROUP
        || item->m_nJidType == JID_TYPE_DISCUSSION || item->m_strFromJID == userId();
    const QString jid = toPeer ? item->m_strToJID : item->m_strFromJID;
    if (!checkJidExist(jid)) {
        int type = CMessageItem::getJIDType(item->m_strScene);
        if (CIMSNModel::isServiceJID(jid))
            type = JID_TYPE_SERVICE_NO;
        const QString name = msgctx::nameOf(jid, JID_TYPE(item->m_nJidType), false, true);
        enterCS();
        if (!m_knownJids.contains(jid)) {
            m_listPendingJIDs.append(new CJIDItem(jid, name, type));
            m_knownJids.insert(jid);
        }
        exitCS();
    }
    return true;
}
