/*
 * Saves logins as rows of one database file and turns them back into items. The constructor builds
 * the path and opens the file at once; openDB closes the folder to others, creates the tables of a
 * new file and upgrades an older one. Later statements go through db(), which gives null unless
 * opening succeeded. Passwords are enciphered when saved and deciphered in itemFromRow with the
 * same key. The record of fetched profiles lives in memory and never reaches the file.
 */
#include "store/CAccountManager.h"

#include "platform/CPrivateDir.h"
#include "runtime/CStringCipher.h"
#include "runtime/database/CDbConnection.h"
#include "store/CLoginAccountItem.h"
#include "store/HistorySql.h"
#include "store/StoreDbFile.h"
#include "store/StoreLog.h"

#include <QFileInfo>

namespace {

const QString kAccountsTable = QStringLiteral(
    "CREATE TABLE accounts (name VARCHAR(255), pass VARCHAR(255), autologin int, status int, "
    "modifydate datetime, UserID VARCHAR(255))");
const QString kVersionTable = QStringLiteral("CREATE TABLE version (version int)");

} // namespace

CAccountManager::CAccountManager(const QString &rootPath, quint64 cipherKey)
    : m_nCipherKey(cipherKey)
{
    // Either separator counts as present: "/data" and "/data/" both give "/data/accounts.db". An
    // empty root leaves the path empty, and openDB then answers false.
    QString root = rootPath;
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\')))
        root += QLatin1Char('/');
    if (!root.isEmpty())
        m_strPath = root + QStringLiteral("accounts.db");
    m_bOpened = openDB();
}

CAccountManager::~CAccountManager()
{
    // Commits what a beginTranscation without its end left open, before the connection goes.
    if (m_db && m_bOpened)
        m_db->database().commit();
    m_db.reset();
}

CDbConnection *CAccountManager::db() const
{
    return m_bOpened ? m_db.get() : nullptr;
}

bool CAccountManager::openDB()
{
    if (m_strPath.isEmpty())
        return false;
    const QString folder = QFileInfo(m_strPath).absolutePath();
    // The saved passwords are the user's: nobody else may enter the folder. One an earlier
    // version made open to others is closed to them.
    if (!CPrivateDir::ensurePrivate(folder, CPrivateDir::OpenFolder::Close))
        qCWarning(lcKxStore).noquote()
            << "cannot make the folder of the saved logins private:" << folder;

    // Made empty and private before the database opens it.
    storesql::OpenedFile file = storesql::openProbed(m_strPath, QStringLiteral("account"),
        QStringLiteral("select name from accounts where name=''"), true);
    if (!file.db)
        return false;
    // m_bOpened is still false while openDB runs, so db() would give null; the opening steps use
    // m_db directly.
    m_db = std::move(file.db);
    if (file.isNew) {
        storesql::run(m_db.get(), kAccountsTable, {}, false);
        if (!storesql::run(m_db.get(), kVersionTable, {}, false))
            return false;
    }
    UpgradeDB();
    return true;
}

// 0 stands for a missing version table as well as for an empty one, and both lead to the upgrade.
// The first query has a block of its own so that it is finished before the second begins.
int CAccountManager::getVersion()
{
    {
        storesql::Rows table(m_db.get(),
            QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type='table' and name = 'version'"),
            {}, false);
        if (!table.next())
            return 0;
    }
    storesql::Rows rows(m_db.get(), QStringLiteral("SELECT version from version"), {}, false);
    return rows.next() ? rows.value(0).toInt() : 0;
}

// A new file has an empty version table and the UserID column already: only the insert takes
// effect, and the next opening reads 1 and stops at the first test. An older file with neither
// gets all three steps.
bool CAccountManager::UpgradeDB()
{
    if (getVersion() != 0)
        return true;
    // Each may fail (the table or the column is there already) without stopping the others.
    storesql::run(m_db.get(), kVersionTable, {}, false);
    storesql::run(
        m_db.get(), QStringLiteral("insert into version (version) values (1)"), {}, false);
    storesql::run(m_db.get(),
        QStringLiteral("ALTER TABLE accounts ADD COLUMN  UserID VARCHAR(255)"), {}, false);
    return true;
}

bool CAccountManager::checkLoginAccountExist(const QString &loginName)
{
    storesql::Rows rows(
        db(), QStringLiteral("SELECT 1 FROM accounts WHERE name=? LIMIT 1"), { loginName });
    return rows.next();
}

// The table has no unique constraint on the name; looking first and then updating or inserting
// keeps one row for each. Saving again with remember off overwrites the stored password with an
// empty text.
bool CAccountManager::addLoginAccount(const QString &loginName, const QString &password,
    bool remember, bool autoLogin, int status, const QString &userId)
{
    if (!db())
        return false;
    QString stored;
    if (remember && !password.isEmpty())
        stored = CStringCipher(m_nCipherKey).encryptToString(password);
    const QString now = storedb::stampAfterDays(0);
    const int automatic = autoLogin ? 1 : 0;
    if (checkLoginAccountExist(loginName)) {
        return storesql::run(db(),
            QStringLiteral("UPDATE accounts SET pass=?, autologin=?, status=?, UserID=?, "
                           "modifydate=? WHERE name=?"),
            { stored, automatic, status, userId, now, loginName }, true);
    }
    return storesql::run(db(),
        QStringLiteral("INSERT INTO accounts (name, pass, autologin, status, modifydate, UserID) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        { loginName, stored, automatic, status, now, userId }, true);
}

// Columns are read by position, so both SELECT statements that feed this must keep the order name,
// pass, autologin, status, UserID.
CLoginAccountItem *CAccountManager::itemFromRow(const storesql::Rows &query)
{
    auto *item = new CLoginAccountItem();
    item->m_strLoginName = query.value(0).toString();
    const QString pass = query.value(1).toString();
    // A text that does not decipher (another key, a damaged row) gives an empty password.
    if (!pass.isEmpty())
        item->m_strPassword = CStringCipher(m_nCipherKey).decryptToString(pass);
    item->m_nAutoLogin = query.value(2).toInt();
    item->m_nStatus = query.value(3).toInt();
    item->m_strUserID = query.value(4).toString();
    return item;
}

void CAccountManager::getAllLoginAccounts(QList<CLoginAccountItem *> &accounts)
{
    storesql::Rows rows(db(),
        QStringLiteral("SELECT name, pass, autologin, status, UserID FROM accounts ORDER BY "
                       "modifydate DESC"),
        {});
    while (rows.next())
        accounts << itemFromRow(rows);
}

CLoginAccountItem *CAccountManager::getLoginAccount(const QString &loginName)
{
    storesql::Rows rows(db(),
        QStringLiteral("SELECT name, pass, autologin, status, UserID FROM accounts WHERE name=?"),
        { loginName });
    return rows.next() ? itemFromRow(rows) : nullptr;
}

bool CAccountManager::removeLoginAccount(const QString &loginName)
{
    return storesql::run(
        db(), QStringLiteral("DELETE FROM accounts WHERE name=?"), { loginName }, true);
}

void CAccountManager::beginTranscation()
{
    if (CDbConnection *conn = db())
        conn->beginTransaction();
}

void CAccountManager::endTranscation()
{
    if (CDbConnection *conn = db())
        conn->commitTransaction();
}

bool CAccountManager::IsUserInfoFetched(const QString &userId) const
{
    return m_mapFetched.contains(userId);
}

// Only the presence of the key counts; an id once set stays until the manager is destroyed.
void CAccountManager::SetUserInfoFetched(const QString &userId)
{
    m_mapFetched.insert(userId, true);
}
