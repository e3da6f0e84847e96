// The file of the message history: opening, a damaged file and what is read of it, the schema,
// its upgrades and the indexes of the page reads.
#include "store/CMessageHistoryManager.h"

#include "runtime/database/CDbConnection.h"
#include "store/CJIDItem.h"
#include "store/CUserAccount.h"
#include "store/MessageHistorySalvage.h"
#include "store/MessageHistorySchema.h"
#include "store/StoreDbFile.h"
#include "store/StoreLog.h"
#include "store/messages/CMessageItem.h"

#include <QTimer>
#include <QWriteLocker>

namespace {

const QString kFileName = QStringLiteral("MessageHistory.db");

} // namespace

// The thread that runs this constructor becomes the owner that onOwnThread checks against, and the
// flush timer fires only while that thread runs an event loop. No file is opened here; that is
// left to openMessageDB.
CMessageHistoryManager::CMessageHistoryManager(CUserAccount *account)
    : m_pAccount(account)
    , m_pThread(QThread::currentThread())
    , m_flushTimer(std::make_unique<QTimer>())
{
    m_flushTimer->setSingleShot(true);
    // The timer is single-shot, so a flush that leaves something waiting has to arm the next one
    // itself. After a complete flush the timer stays idle until something schedules it again.
    QObject::connect(m_flushTimer.get(), &QTimer::timeout, [this] {
        if (!saveCacheToDB())
            scheduleFlush();
    });
}

CMessageHistoryManager::~CMessageHistoryManager()
{
    // The timer goes first because its handler uses this object. Nothing is flushed on the way
    // out: messages still in the cache are deleted unwritten, so saveCacheToDB has to run before
    // destruction if they are to be kept.
    m_flushTimer.reset();
    closeDB();
    // The list is the one that deletes the items; the map holds the same pointers and is only
    // cleared.
    qDeleteAll(m_cacheOrder);
    m_cacheOrder.clear();
    m_mapCachedMessages.clear();
    qDeleteAll(m_listPendingJIDs);
    m_listPendingJIDs.clear();
}

bool CMessageHistoryManager::onOwnThread(const char *operation) const
{
    if (QThread::currentThread() == m_pThread)
        return true;
    qCWarning(lcKxStore, "%s: called off the message history's thread; refused (%s:%d)", operation,
        __FILE__, __LINE__);
    return false;
}

QString CMessageHistoryManager::userId() const
{
    return m_pAccount ? m_pAccount->getUserId() : QString();
}

QString CMessageHistoryManager::databasePath() const
{
    const QString home = m_pAccount ? m_pAccount->getOrganizationDBPath() : QString();
    // The name is appended without a separator, so the home path has to end with one. An empty
    // result means there is no file to open.
    return home.isEmpty() ? QString() : home + kFileName;
}

CDbConnection *CMessageHistoryManager::getDBConn() const
{
    // The open flag is tested first, so a call from another thread while no file is open gets null
    // without a warning.
    if (!m_bOpened || !onOwnThread("getDBConn"))
        return nullptr;
    return m_db.get();
}

void CMessageHistoryManager::closeDB()
{
    // Waits until the reads holding the lock have finished, so none of them loses its connection
    // halfway.
    QWriteLocker swap(&m_swapLock);
    if (!m_db)
        return;
    // Whatever is still open was not finished: a half of a batch is not committed.
    if (m_bOpened && m_db->isOpen() && m_db->inTransaction()) {
        qCWarning(lcKxStore) << "an unfinished transaction of the message history is rolled back";
        m_db->rollbackTransaction();
    }
    m_bOpened = false;
    m_db.reset();
}

// Answers for two tables only; any other name gives an empty string, which callers must not run as
// a statement.
QString CMessageHistoryManager::getCreateSQL(const QString &table)
{
    if (table != QLatin1String("ShareFiles") && table != QLatin1String("M_Property"))
        return QString();
    return historyschema::createTableSql(table);
}

bool CMessageHistoryManager::openMessageDB()
{
    if (!onOwnThread("openMessageDB"))
        return false;
    // Statements of the file being closed go to it or nowhere.
    if (m_bOpened && !flushStatementsOnly()) {
        qCWarning(lcKxStore) << m_pendingStatements.size()
                             << "writes of the unread entries and recent sessions could not be "
                                "made before the file changes; they are dropped";
    }
    m_pendingStatements.clear();
    // The keys map to positions in m_pendingStatements, so the two are emptied together.
    m_pendingKeys.clear();
    closeDB();
    const QString path = databasePath();
    if (path.isEmpty()) {
        qCWarning(lcKxStore) << "no home folder for the message history";
        return false;
    }

    storesql::OpenedFile file = storesql::openProbed(path, QStringLiteral("messagehistory"),
        QStringLiteral("SELECT ID FROM HistoryMessages WHERE ID=1"), false, true);
    // The previous file is already closed here, so a failed open leaves the manager with no file
    // at all.
    if (!file.db)
        return false;
    // Held until the function returns, so reads on other threads wait until tables, salvage and
    // indexes are done. Nothing below may call a method that takes m_swapLock for reading: even a
    // recursive QReadWriteLock does not let its writing thread lock for reading.
    QWriteLocker swap(&m_swapLock);
    m_db = std::move(file.db);

    // The set describes the file that was open before. A JID left in it would count as stored and
    // never get its row in the new file.
    enterCS();
    m_knownJids.clear();
    exitCS();
    m_bOpened = true;
    // A commit is on the disk before the server is told that what it held is stored.
    storesql::run(m_db.get(), QStringLiteral("PRAGMA synchronous=FULL"), {}, false);
    if (file.isNew) {
        createSchema();
        if (file.damaged) {
            // Runs after createSchema has ended its transaction, since the copy is given the path
            // and not this connection.
            const historysalvage::Report report
                = historysalvage::copyReadable(file.keptAside, path);
            qCWarning(lcKxStore).noquote()
                << "read from the damaged history" << file.keptAside << ":" << report.summary()
                << (report.skipped ? QStringLiteral("; %1 stretches of rows could not be read")
                                         .arg(report.skipped)
                                   : QString());
        }
    } else {
        // The result is not used: a file whose upgrade failed is still opened with its old layout,
        // so a true result of openMessageDB does not promise the current schema.
        upgradeSchema();
    }
    createPageIndexes();
    return true;
}

// Tables and version row go into one transaction, so a new file ends up with all of them or none.
void CMessageHistoryManager::createSchema()
{
    CDbConnection *db = m_db.get();
    storesql::run(db, QStringLiteral("BEGIN IMMEDIATE"), {}, false);
    bool ok = true;
    for (const QString &sql : historyschema::newFileStatements())
        ok = storesql::run(db, sql, {}, false) && ok;
    // The call stands before "&& ok" so that it runs even after an earlier failure; one failure is
    // enough to keep ok false and lead to the rollback.
    ok = storesql::run(db, QStringLiteral("INSERT INTO M_Property (name, value) VALUES (?, ?)"),
             { QStringLiteral("Version"), historyschema::currentVersion() }, false)
        && ok;
    ok = storesql::run(db, historyschema::createTableSql(QStringLiteral("ShareFiles")), {}, false)
        && ok;
    if (!ok || !storesql::run(db, QStringLiteral("COMMIT"), {}, false)) {
        storesql::run(db, QStringLiteral("ROLLBACK"), {}, false);
        qCWarning(lcKxStore) << "the tables of a new message history could not be made";
    }
}

namespace {

bool hasTable(CDbConnection *db, const QString &table)
{
    // SQLite compares this name case-sensitively, so the table must be spelled as it was when
    // created.
    storesql::Rows rows(
        db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"), { table });
    return rows.next();
}

bool hasColumn(CDbConnection *db, const QString &table, const QString &column)
{
    storesql::Rows rows(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), { table });
    while (rows.next()) {
        // SQLite column names ignore case: adding "flag" beside an existing "Flag" would fail as a
        // duplicate.
        if (rows.text(0).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// Reads the stored version, runs the steps above it and records the new version, all in one
// transaction. Every step checks what the file really has, so repeating the upgrade after a
// failure is harmless.
bool CMessageHistoryManager::upgradeSchema()
{
    CDbConnection *db = m_db.get();
    // IMMEDIATE takes the write lock before the version is read, so no other connection can change
    // the layout between the check and the steps.
    if (!storesql::run(db, QStringLiteral("BEGIN IMMEDIATE"), {}, false)) {
        qCWarning(lcKxStore) << "the message history's layout cannot be checked now; it stays as "
                                "it is until the next sign-in";
        return false;
    }
    const bool haveTable = hasTable(db, QStringLiteral("M_Property"));
    QString oldVersion;
    bool haveRow = false;
    bool ok = true;
    if (haveTable) {
        storesql::Rows rows(db, QStringLiteral("SELECT value FROM M_Property WHERE name=?"),
            { QStringLiteral("Version") }, false);
        if (rows.next()) {
            oldVersion = rows.value(0).toString();
            haveRow = true;
        }
        // Tells a failed read from a missing row; after a failed read no step runs and the
        // transaction is rolled back.
        ok = rows.ok();
    }
    const int version = historyschema::versionNumber(oldVersion);
    for (const historyschema::UpgradeStep &step : historyschema::upgradeSteps()) {
        // runBelow is exclusive: a file of version 3 skips a step with runBelow 3 and runs one
        // with runBelow 4. Once a step fails, the rest are passed over.
        if (!ok || version >= step.runBelow)
            continue;
        const QString table = QLatin1String(step.table);
        // The step holds a whole column definition; the text before the first space is the name,
        // so "Flag INTEGER DEFAULT 0" gives "Flag".
        const QString column = QString::fromLatin1(step.column).section(QLatin1Char(' '), 0, 0);
        if (!hasTable(db, table)) {
            // A table the file never had is made whole, with every column of now.
            ok = storesql::run(db, historyschema::createTableSql(table), {}, false);
            continue;
        }
        // Also met when an earlier step of this loop made the whole table, which then already has
        // the columns of the later steps.
        if (hasColumn(db, table, column))
            continue;
        // Identifiers and column definitions cannot be bound in SQLite, so they are put into the
        // text; they come from the schema's own steps, not from stored data.
        ok = storesql::run(db,
            QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, QLatin1String(step.column)),
            {}, false);
    }
    // The version goes last: a file whose steps did not all run keeps its old one.
    if (ok && !haveTable) {
        ok = storesql::run(db, getCreateSQL(QStringLiteral("M_Property")), {}, false)
            && storesql::run(db,
                QStringLiteral("INSERT INTO M_Property (name, value) VALUES (?, ?)"),
                { QStringLiteral("Version"), historyschema::currentVersion() }, false);
    } else if (ok && haveRow && oldVersion != historyschema::currentVersion()) {
        // A missing row stays missing: the update touches none.
        ok = storesql::run(db, QStringLiteral("UPDATE M_Property SET value=? WHERE name=?"),
            { historyschema::currentVersion(), QStringLiteral("Version") }, false);
    }
    if (ok && storesql::run(db, QStringLiteral("COMMIT"), {}, false))
        return true;
    // SQLite rolls back table and column changes like rows, so columns already added in this run
    // disappear too.
    storesql::run(db, QStringLiteral("ROLLBACK"), {}, false);
    qCWarning(lcKxStore).noquote() << "the message history could not be brought from version"
                                   << (haveRow ? oldVersion : QStringLiteral("(none)")) << "to"
                                   << historyschema::currentVersion()
                                   << "; it stays as it was and is tried again at the next sign-in";
    return false;
}

void CMessageHistoryManager::createPageIndexes()
{
    // Each index is made outside a transaction, so one that fails does not undo the others.
    CDbConnection *db = m_db.get();
    const QStringList indexes = historyschema::pageIndexStatements();
    for (const QString &sql : indexes) {
        // Made once for an older file; a file that cannot take it is read without it.
        if (!storesql::run(db, sql, {}, false))
            qCWarning(lcKxStore) << "the history's pages are read without their index";
    }
}
