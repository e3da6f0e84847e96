/*
 * Hands out database objects, one per account for organisation and file data and a single one for
 * cards, and looks after the connection, tables and layout version of each. An object is given its
 * path by setDBInfo or retarget, and init then opens the file and creates or upgrades its tables.
 * The static maps, instances and callbacks are shared under one registry mutex, init and retarget
 * exclude each other through the object's own mutex, and table objects have a third. Table objects
 * run their statements through the connection held here, so they belong to their database object.
 */
#include "directory/db/ImDbDatabase.h"

#include "directory/db/tb_fileTable.h"
#include "directory/db/tb_org_deptTable.h"
#include "directory/db/tb_org_search_historyTable.h"
#include "directory/db/tb_org_userTable.h"
#include "directory/db/tb_vcard_userTable.h"
#include "directory/db/tb_versionTable.h"
#include "runtime/database/CDbConnection.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlQuery>

QMap<QString, ImDbDatabase *> ImDbDatabase::m_orgInstanceMap;
QMap<QString, ImDbDatabase *> ImDbDatabase::m_fileInstanceMap;
ImDbDatabase *ImDbDatabase::m_orgInstance = nullptr;
ImDbDatabase *ImDbDatabase::m_fileInstance = nullptr;
ImDbDatabase *ImDbDatabase::m_vcardInstance = nullptr;
QString ImDbDatabase::lastOrgUserId;
QString ImDbDatabase::lastFileUserId;

namespace {

// Guards the instance maps, the single instances, the last user ids and both callbacks below. It
// is not recursive, so code running under it must not call a function that takes it again.
QMutex g_registryMutex;
ImDbDatabase::AccountSource g_accountSource;
std::function<void()> g_searchIndexRefill;

// Creates the table object on first use.
template <class Table> Table *tableOf(Table *&slot, QMutex &mutex, ImDbDatabase *db)
{
    // The test and the creation share one lock, so two threads asking for a table at the same time
    // get the same object.
    QMutexLocker lock(&mutex);
    if (!slot)
        slot = new Table(db);
    return slot;
}

} // namespace

ImDbDatabase::ImDbDatabase() = default;

// Table objects hold a pointer back to this object and work through its connection, so they are
// deleted before the connection is.
ImDbDatabase::~ImDbDatabase()
{
    close();
    delete m_pOrgUserTable;
    m_pOrgUserTable = nullptr;
    delete m_pOrgDeptTable;
    m_pOrgDeptTable = nullptr;
    delete m_pVCardUserTable;
    m_pVCardUserTable = nullptr;
    delete m_pVersionTable;
    m_pVersionTable = nullptr;
    delete m_pFileTable;
    m_pFileTable = nullptr;
    delete m_pSearchHistoryTable;
    m_pSearchHistoryTable = nullptr;
    delete m_connection.exchange(nullptr);
    m_inited = false;
}

void ImDbDatabase::setAccountSource(AccountSource source)
{
    QMutexLocker lock(&g_registryMutex);
    g_accountSource = std::move(source);
}

// Picks the object for the current account. If the source reports "u1", the object for "u1" is
// returned and remembered; if it later reports no account, "u1" is still used. Before any account
// is known, the fallback object outside the map is returned.
ImDbDatabase *ImDbDatabase::instanceFor(
    QMap<QString, ImDbDatabase *> &map, ImDbDatabase *&fallback, QString &lastUserId)
{
    QMutexLocker lock(&g_registryMutex);
    QString key;
    // The account source runs with the registry mutex held, so it must not ask for an instance
    // itself.
    if (g_accountSource && g_accountSource(key)) {
        lastUserId = key;
    } else if (lastUserId.isEmpty()) {
        if (!fallback)
            fallback = new ImDbDatabase();
        return fallback;
    } else {
        key = lastUserId;
    }
    // Indexing the map inserts a null pointer for a new key, and the reference lets the assignment
    // below fill that same slot.
    ImDbDatabase *&db = map[key];
    if (!db)
        db = new ImDbDatabase();
    return db;
}

ImDbDatabase *ImDbDatabase::getOrgInstance()
{
    return instanceFor(m_orgInstanceMap, m_orgInstance, lastOrgUserId);
}

ImDbDatabase *ImDbDatabase::getFileInstance()
{
    return instanceFor(m_fileInstanceMap, m_fileInstance, lastFileUserId);
}

ImDbDatabase *ImDbDatabase::getVCardInstance()
{
    QMutexLocker lock(&g_registryMutex);
    if (!m_vcardInstance)
        m_vcardInstance = new ImDbDatabase();
    return m_vcardInstance;
}

// Pointers obtained earlier from getVCardInstance are invalid after this; the next call to it
// creates a new object.
void ImDbDatabase::releaseVCardInstance()
{
    QMutexLocker lock(&g_registryMutex);
    delete m_vcardInstance;
    m_vcardInstance = nullptr;
}

void ImDbDatabase::releaseOrgInstance()
{
    // The organisation objects live until the core shuts down (releaseAllInstances): pool tasks
    // may still hold them.
}

// Deletes the objects themselves, so no task may still be using one. Clearing the last user ids
// keeps a later request without an account from landing on the former user's key.
void ImDbDatabase::releaseAllInstances()
{
    QMutexLocker lock(&g_registryMutex);
    qDeleteAll(m_orgInstanceMap);
    m_orgInstanceMap.clear();
    qDeleteAll(m_fileInstanceMap);
    m_fileInstanceMap.clear();
    delete m_orgInstance;
    m_orgInstance = nullptr;
    delete m_fileInstance;
    m_fileInstance = nullptr;
    delete m_vcardInstance;
    m_vcardInstance = nullptr;
    lastOrgUserId.clear();
    lastFileUserId.clear();
}

void ImDbDatabase::setSearchIndexRefill(std::function<void()> refill)
{
    QMutexLocker lock(&g_registryMutex);
    g_searchIndexRefill = std::move(refill);
}

// Only records the path and type. The connection goes on using m_filePath, which init copies from
// here.
void ImDbDatabase::setDBInfo(const QString &path, db_type_e type)
{
    m_dbPath = path;
    m_type = type;
}

// The same path keeps the open connection. A new one closes it and clears m_inited, so init must
// run again before the new file is opened.
void ImDbDatabase::retarget(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    if (path == m_dbPath)
        return;
    close();
    m_dbPath = path;
    m_inited = false;
}

void ImDbDatabase::createConnection(const QString &prefix)
{
    m_connectionName = CDbConnection::nextName(prefix);
    auto *connection = new CDbConnection(m_connectionName);
    connection->setFilePath(m_filePath);
    // The new connection is in place before the old one is deleted. Pointers or table statements
    // taken from the old one must not be used afterwards.
    delete m_connection.exchange(connection);
}

bool ImDbDatabase::init()
{
    QMutexLocker lock(&m_mutex);
    if (m_inited)
        return true;

    // Has to be asked before opening, because SQLite normally creates a missing file on open and a
    // new file would then pass for an old one.
    const bool existed = checkDbExsit(m_dbPath);
    m_filePath = m_dbPath;
    createConnection(QStringLiteral("im"));

    bool result = !m_filePath.isEmpty() && connection()->open();
    if (result) {
        // A new file gets its tables in the current layout. An existing DB_FILE file is opened as
        // it is, since createTables gives that type no version table to compare.
        if (!existed)
            createTables();
        else if (m_type == DB_ORG || m_type == DB_VCARD)
            updateVersionTable(m_type);
    }
    m_inited = true;
    return result;
}

void ImDbDatabase::createTables()
{
    switch (m_type) {
    case DB_ORG:
        gettb_org_deptTable()->createTable();
        gettb_org_userTable()->createTable();
        gettb_org_search_historyTable()->createTable();
        initVersionTable(DB_ORG);
        break;
    case DB_FILE:
        gettb_fileTable()->createTable();
        break;
    // Every type other than DB_ORG and DB_FILE gets the card layout, in line with currentVersion,
    // which returns the card version for all but DB_ORG.
    default:
        gettb_vcard_userTable()->createTable();
        initVersionTable(m_type);
        break;
    }
}

QString ImDbDatabase::currentVersion(db_type_e type)
{
    return type == DB_ORG ? currentOrgVersion() : currentVCardVersion();
}

// The version is kept in a single row with id 1, the key that updateVersionTable and
// checkDbVersionUpdate look up. Writing through insertOrUpdate replaces an earlier row instead of
// adding a second.
void ImDbDatabase::initVersionTable(db_type_e type)
{
    tb_versionTable *table = gettb_versionTable();
    table->createTable();
    tb_versionRecord record;
    record.setid(1);
    record.setname(QStringLiteral("version"));
    record.setversion(currentVersion(type));
    table->insertOrUpdate(record);
}

void ImDbDatabase::updateVersionTable(db_type_e type)
{
    const QString current = currentVersion(type);
    tb_versionTable *table = gettb_versionTable();
    // Runs before the look-up so that a file without a version table has one to read; the missing
    // row then leads to the fresh start below.
    table->createTable();
    tb_versionRecord record;
    if (table->selectByKey(QStringLiteral("1"), record)) {
        const QString stored = record.getversion();
        if (stored == current)
            return;
        if (type == DB_VCARD) {
            // Cached cards are fetched again on demand.
            dropTable(QStringLiteral("tb_vcard_user"));
            gettb_vcard_userTable()->createTable();
        } else {
            upgradeOrg(stored);
        }
        // The new version is stored after the layout work. If that work is cut short, the old
        // version stays in the file and the next init upgrades again.
        record.setversion(current);
        table->insertOrUpdate(record);
        return;
    }

    // A file without its version row is of no known layout: start it empty.
    initVersionTable(type);
    if (type == DB_VCARD) {
        dropTable(QStringLiteral("tb_vcard_user"));
        gettb_vcard_userTable()->createTable();
        return;
    }
    // Each table must be dropped before it is created, or the old layout and its rows would
    // remain.
    dropTable(QStringLiteral("tb_org_dept"));
    dropTable(QStringLiteral("tb_org_user"));
    dropTable(QStringLiteral("tb_org_search_history"));
    gettb_org_deptTable()->createTable();
    gettb_org_userTable()->createTable();
    gettb_org_search_historyTable()->createTable();
}

void ImDbDatabase::upgradeOrg(const QString &oldVersion)
{
    gettb_org_deptTable()->upgrade(oldVersion);
    tb_org_userTable *users = gettb_org_userTable();
    users->upgrade(oldVersion);
    gettb_org_search_historyTable()->upgrade(oldVersion);

    // "1.1.3" gives 113 and still has its search data rebuilt, while "1.1.4" gives 114 and does
    // not. A version that is not a number gives 0 and counts as old.
    if (DbTableBase::versionNumber(oldVersion) <= 113) {
        std::function<void()> refill;
        {
            // The callback is copied under the lock and called after it is released, so it may ask
            // for an instance, which takes the same mutex.
            QMutexLocker lock(&g_registryMutex);
            refill = g_searchIndexRefill;
        }
        if (refill)
            refill();
        else
            users->copyDataToFTS();
    }
}

// Only compares and upgrades nothing, though it may create the version table. A missing row counts
// as needing an update.
bool ImDbDatabase::checkDbVersionUpdate(db_type_e type)
{
    tb_versionTable *table = gettb_versionTable();
    table->createTable();
    tb_versionRecord record;
    if (!table->selectByKey(QStringLiteral("1"), record))
        return true;
    return record.getversion() != currentVersion(type);
}

// Reopens the file named by m_filePath, as set by init or setFilePath, and makes a connection if
// there is none. It creates and upgrades no tables; that is left to init.
bool ImDbDatabase::open()
{
    if (isOpen())
        return true;
    if (m_filePath.isEmpty())
        return false;
    if (!connection())
        createConnection(QStringLiteral("im"));
    connection()->setFilePath(m_filePath);
    return connection()->open();
}

// The connection object is kept, so a later open can reuse it.
void ImDbDatabase::close()
{
    if (CDbConnection *c = connection())
        c->close();
}

bool ImDbDatabase::isOpen() const
{
    const CDbConnection *c = connection();
    return c && c->isOpen();
}

QSqlDatabase ImDbDatabase::database() const
{
    const CDbConnection *c = connection();
    return c ? c->database() : QSqlDatabase();
}

bool ImDbDatabase::beginTransaction()
{
    CDbConnection *c = connection();
    // Without a connection the result is false, as in the commit and rollback below.
    return c && c->beginTransaction();
}

bool ImDbDatabase::commitTransaction()
{
    CDbConnection *c = connection();
    return c && c->commitTransaction();
}

bool ImDbDatabase::rollbackTransaction()
{
    CDbConnection *c = connection();
    return c && c->rollbackTransaction();
}

QString ImDbDatabase::filePath() const
{
    return m_filePath;
}

// Takes effect at the next open that finds the connection closed, since open returns at once when
// it is already open.
void ImDbDatabase::setFilePath(const QString &path)
{
    m_filePath = path;
}

// Accepts both kinds of separator and keeps the last one: "data/im.db" gives "data/", and a bare
// "im.db" gives an empty text.
QString ImDbDatabase::getDbDir() const
{
    const int cut
        = qMax(m_dbPath.lastIndexOf(QLatin1Char('/')), m_dbPath.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : m_dbPath.left(cut + 1);
}

bool ImDbDatabase::checkDbExsit(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool ImDbDatabase::dropTable(const QString &tableName)
{
    const QSqlDatabase db = database();
    if (!db.isValid())
        return false;
    QSqlQuery query(db);
    // The name is spliced into the quoted text, so it must be a fixed table name without quotes. A
    // table that does not exist is no error.
    return query.exec(QStringLiteral("DROP TABLE IF EXISTS '") + tableName + QLatin1Char('\''));
}

// Like the getters below, this returns an object that the database owns and deletes in its
// destructor; callers must not delete it or keep it longer.
tb_fileTable *ImDbDatabase::gettb_fileTable()
{
    return tableOf(m_pFileTable, m_tablesMutex, this);
}

tb_org_deptTable *ImDbDatabase::gettb_org_deptTable()
{
    return tableOf(m_pOrgDeptTable, m_tablesMutex, this);
}

tb_org_search_historyTable *ImDbDatabase::gettb_org_search_historyTable()
{
    return tableOf(m_pSearchHistoryTable, m_tablesMutex, this);
}

tb_org_userTable *ImDbDatabase::gettb_org_userTable()
{
    return tableOf(m_pOrgUserTable, m_tablesMutex, this);
}

tb_vcard_userTable *ImDbDatabase::gettb_vcard_userTable()
{
    return tableOf(m_pVCardUserTable, m_tablesMutex, this);
}

tb_versionTable *ImDbDatabase::gettb_versionTable()
{
    return tableOf(m_pVersionTable, m_tablesMutex, this);
}
