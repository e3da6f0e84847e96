/*
 * Stores the directory's users, marks who is visible and answers the organisation search. An
 * import writes to a shadow table with addUtf8ToShadow between createShadowTable and
 * swapInShadowTable. Swapped-in rows start visible, so setDispFlag must run next, with the
 * departments already stored because it reads their ancestor lists. copyDataToFTS comes last: it
 * copies the visible users into the full-text table, which neither inserts nor the swap refresh.
 * Searches pick one of several statements by the shape of the key and hand rows to a callback
 * under the table's lock.
 */
#include "directory/db/tb_org_userTable.h"

#include "directory/db/ImDbDatabase.h"
#include "directory/db/OrgDbLog.h"
#include "runtime/CKxLog.h"
#include "runtime/database/CDbConnection.h"
#include "runtime/database/CDbStatement.h"

#include <QMutexLocker>
#include <QSqlError>

#include <sqlite3.h>

namespace {
// Not recursive: a search callback runs while this is held and must not call a method of this
// table that locks it again, or the thread deadlocks.
QMutex s_mutex;
// The insert leaves out dispFlag, so new rows get its default of 1. The last text names the
// columns because rows are read by position: positionnameEn is at index 25 in the record, but with
// "*" that position would hold dispFlag. The shadow table methods search these texts for "CREATE
// TABLE tb_org_user (" and for the quoted table name in the insert; if either spelling changes,
// the replacement finds nothing and the statement goes to the stored table.
const DbTableTexts s_texts = {
    "tb_org_user",
    "CREATE TABLE tb_org_user (`cn` VARCHAR , `companyname` VARCHAR , `companynumber` VARCHAR , "
    "`departmentname` VARCHAR , `departmentnumber` VARCHAR , `displayId` VARCHAR , "
    "`employeenumber` VARCHAR , `empstatus` VARCHAR , `gender` VARCHAR , `mail` VARCHAR , "
    "`manager` VARCHAR , `mobile` VARCHAR , `modifytimestamp` VARCHAR , `position` VARCHAR , "
    "`positionname` VARCHAR , `positiontype` VARCHAR , `py` VARCHAR , `rank` VARCHAR , "
    "`telephonenumber` VARCHAR , `uid` VARCHAR , `photo` VARCHAR,`contactExtras` "
    "VARCHAR,`extras` VARCHAR , `en` VARCHAR ,`departmentnameEn` VARCHAR,`dispFlag` int default "
    "1 ,`positionnameEn` VARCHAR,PRIMARY KEY (`uid`))",
    "Insert into \"tb_org_user\"(cn, companyname, companynumber, departmentname, "
    "departmentnumber, displayId, employeenumber, empstatus, gender, mail, manager, mobile, "
    "modifytimestamp, position, positionname, positiontype, py, rank, telephonenumber, uid, "
    "photo,contactExtras,extras,en,departmentnameEn,positionnameEn) values (:cn, :companyname, "
    ":companynumber, :departmentname, :departmentnumber, :displayId, :employeenumber, "
    ":empstatus, :gender, :mail, :manager, :mobile, :modifytimestamp, :position, :positionname, "
    ":positiontype, :py, :rank, :telephonenumber, :uid, :photo,:contactExtras,:extras,:en,"
    ":departmentnameEn,:positionnameEn)",
    "cn, companyname, companynumber, departmentname, departmentnumber, displayId, "
    "employeenumber, empstatus, gender, mail, manager, mobile, modifytimestamp, position, "
    "positionname, positiontype, py, rank, telephonenumber, uid, photo,contactExtras,extras,en,"
    "departmentnameEn,positionnameEn",
};

// swapInShadowTable replaces the leading words of this text to add IF NOT EXISTS, so keep them as
// they are.
const char *const kSearchTableCreate
    = "CREATE VIRTUAL TABLE %1 USING FTS3 (membername TEXT,memberaccount TEXT)";
const char *const kSearchTable = "tb_org_search";

// A user of the department or of any department below it. The department's number is matched
// whole in the ancestor lists (10 is not 100), its wildcards escaped.
const char *const kInDepartment
    = "departmentnumber = ? or departmentnumber in (select departmentNumber from tb_org_dept where "
      "(parentDeptList || ',') LIKE '%,' || ? || ',%' ESCAPE '\\')";

// SQLite's limit on the values of one statement is far above this.
const int kValuesPerStatement = 500;

// Tests for one character from U+4E00 to U+9FA5 anywhere in the text, so a mixed key such as "王a"
// counts. Characters outside that range, rarer ideographs included, send the key to the id and
// substring searches instead.
bool hasChinese(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5)
            return true;
    }
    return false;
}

// Placeholders for an IN list: marks(3) gives "?,?,?", and marks(0) an empty text.
QString marks(int n)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += i ? QStringLiteral(",?") : QStringLiteral("?");
    return text;
}

QString columns()
{
    return QLatin1String(s_texts.columns);
}

} // namespace

tb_org_userRecord::~tb_org_userRecord() = default;
tb_org_userSelectionCriteria::~tb_org_userSelectionCriteria() = default;

void tb_org_userSelectionCriteria::whereUidEquals(const QString &uid)
{
    addEquals(QStringLiteral("uid"), uid);
}

void tb_org_userSelectionCriteria::whereUidIn(const QStringList &uids)
{
    addIn(QStringLiteral("uid"), uids);
}

void tb_org_userSelectionCriteria::whereUidNotIn(const QStringList &uids)
{
    addIn(QStringLiteral("uid"), uids, true);
}

void tb_org_userSelectionCriteria::whereDepartmentnumberEquals(const QString &number)
{
    addEquals(QStringLiteral("departmentnumber"), number);
}

void tb_org_userSelectionCriteria::whereDepartmentnumberIn(const QStringList &numbers)
{
    addIn(QStringLiteral("departmentnumber"), numbers);
}

void tb_org_userSelectionCriteria::whereEmpstatusNotIn(const QStringList &states)
{
    addIn(QStringLiteral("empstatus"), states, true);
}

// The search texts are put together once here, since their wording never depends on the key. The
// full-text search has no dispFlag test: it relies on copyDataToFTS having stored visible users
// only. Its limit sits in the inner query, so it picks the ids first and the outer query sorts
// those by py. The id search has no dispFlag test either, which lets an exact id find a hidden
// user.
tb_org_userTable::tb_org_userTable(ImDbDatabase *db)
    : DbTable(db, s_texts, s_mutex)
    , m_fullTextSearchSql(
          QStringLiteral("select %1 from tb_org_user where uid in (select memberaccount from "
                         "tb_org_search where membername match ? limit ?) order by py")
              .arg(columns()))
    , m_uidSearchSql(QStringLiteral("select %1 from tb_org_user where uid = ?").arg(columns()))
    , m_containsSearchSql(
          QStringLiteral("select %1 from tb_org_user where dispFlag = 1 and (cn like ? escape '\\' "
                         "or en like ? escape '\\' or uid like ? escape '\\' or py like ? "
                         "escape '\\' or mobile like ? escape '\\' or telephonenumber like ? "
                         "escape '\\') order by py limit ?")
              .arg(columns()))
{
}

tb_org_userTable::~tb_org_userTable() = default;

bool tb_org_userTable::createTable()
{
    const QSqlDatabase db = database();
    if (!db.isValid())
        return false;
    QSqlQuery query(db);
    // Fails when the table exists already, but the full-text table is still tried, so a file that
    // lacks only that one gets it.
    query.exec(QString::fromLatin1(s_texts.createSql));
    return query.exec(QString::fromLatin1(kSearchTableCreate).arg(QLatin1String(kSearchTable)));
}

bool tb_org_userTable::add(const tb_org_userRecord &record)
{
    if (!database().isValid()) {
        qCWarning(lcKxOrgDb) << "_database->database().isValid() failed!";
        return false;
    }
    return addRecord(record);
}

bool tb_org_userTable::addUtf8(const char *const (&data)[tb_org_userRecord::ColumnCount],
    const int (&sizes)[tb_org_userRecord::ColumnCount])
{
    CDbConnection *connection = m_db ? m_db->connection() : nullptr;
    CDbStatement *insert = connection ? connection->cachedStatement(m_insertSql) : nullptr;
    // The array index is also the placeholder position, so the insert's column list must follow
    // the record's column order. Without a connection or statement, the null pointer still goes to
    // execInsert, which decides the result.
    if (insert) {
        for (int i = 0; i < tb_org_userRecord::ColumnCount; ++i)
            insert->bindUtf8(i, data[i], sizes[i]);
    }
    return execInsert(insert);
}

bool tb_org_userTable::createShadowTable()
{
    // Only the table name is changed, so the new table keeps the primary key on uid, and that key
    // is what makes a repeated user id fail in addUtf8ToShadow.
    QString create = QString::fromLatin1(s_texts.createSql);
    create.replace(QStringLiteral("CREATE TABLE tb_org_user ("),
        QStringLiteral("CREATE TABLE %1 (").arg(shadowTableName()));
    return dropShadowTable() && execLocked(create);
}

bool tb_org_userTable::addUtf8ToShadow(const char *const (&data)[tb_org_userRecord::ColumnCount],
    const int (&sizes)[tb_org_userRecord::ColumnCount], bool *refused)
{
    // Built on the first call and kept, so each row of an import asks for the cached statement
    // with the same text.
    static const QString sql = [] {
        QString text = QString::fromLatin1(s_texts.insertSql);
        text.replace(
            QStringLiteral("\"tb_org_user\""), QStringLiteral("\"%1\"").arg(shadowTableName()));
        return text;
    }();
    CDbConnection *connection = m_db ? m_db->connection() : nullptr;
    CDbStatement *insert = connection ? connection->cachedStatement(sql) : nullptr;
    if (insert) {
        for (int i = 0; i < tb_org_userRecord::ColumnCount; ++i)
            insert->bindUtf8(i, data[i], sizes[i]);
    }
    const bool ok = execInsert(insert);
    // SQLite's extended codes keep the primary code in the low byte: a primary key violation is
    // 1555, and 1555 & 0xFF is 19, SQLITE_CONSTRAINT. Other failures, or a missing statement,
    // leave *refused false, so the caller can skip a duplicate row yet stop on a real write error.
    if (refused)
        *refused = !ok && insert && (insert->errorCode() & 0xFF) == SQLITE_CONSTRAINT;
    return ok;
}

bool tb_org_userTable::swapInShadowTable()
{
    // The stored table must go first, because a rename to a name in use fails. Each step runs only
    // if the one before succeeded; a failure after the drop leaves no tb_org_user, so the caller
    // has to roll its transaction back. An existing full-text table keeps its old rows until
    // copyDataToFTS.
    return execLocked(QStringLiteral("DROP TABLE IF EXISTS tb_org_user"))
        && execLocked(QStringLiteral("ALTER TABLE %1 RENAME TO tb_org_user").arg(shadowTableName()))
        && execLocked(QString::fromLatin1(kSearchTableCreate)
                          .arg(QLatin1String(kSearchTable))
                          .replace(QStringLiteral("CREATE VIRTUAL TABLE"),
                              QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS")));
}

bool tb_org_userTable::dropShadowTable()
{
    return execLocked(QStringLiteral("DROP TABLE IF EXISTS %1").arg(shadowTableName()));
}

// On failure n keeps the value the caller passed in.
bool tb_org_userTable::count(int &n, const tb_org_userSelectionCriteria &criteria)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    QMutexLocker lock(&mutex());
    if (!exec(query, selectText(QStringLiteral("count(*)"), criteria), criteria.whereValues()))
        return false;
    if (query.next())
        n = query.value(0).toInt();
    return true;
}

// Doubles the quotes inside the key and puts the star before the closing quote: a"b becomes
// "a""b*".
QString tb_org_userTable::ftsPrefixQuery(const QString &key)
{
    QString phrase = key;
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + phrase + QStringLiteral("*\"");
}

bool tb_org_userTable::searchByKey(QList<tb_org_userRecord> &results, const QString &key, int limit)
{
    return searchByKey(
        key, limit, [&results](tb_org_userRecord &record) { results.append(record); });
}

// The callback gets a reference to the one record that the next row overwrites, so it must copy
// whatever it wants to keep.
bool tb_org_userTable::searchByKey(
    const QString &key, int limit, const std::function<void(tb_org_userRecord &)> &onRecord)
{
    tb_org_userRecord record;
    return searchRowsByKey(key, limit, [&record, &onRecord](const CDbStatement &row) {
        readRow(row, tb_org_userRecord::ColumnCount, record);
        onRecord(record);
    });
}

bool tb_org_userTable::searchRowsByKey(
    const QString &key, int limit, const std::function<void(const CDbStatement &)> &onRow)
{
    QMutexLocker lock(&mutex());
    CKxLog::KX_LOG(QStringLiteral("tb_org_userTable::searchByKey:%1").arg(key));

    // "a b" gives two keys, and so does "a;b", which has no blank. "a;b c" is split at the blank
    // only, into "a;b" and "c". With fewer than two parts, the searches below use the key as
    // typed, with any outer blanks or semicolon still in it.
    QStringList keys = key.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (keys.size() < 2)
        keys = key.split(QLatin1Char(';'), Qt::SkipEmptyParts);

    if (keys.size() >= 2) {
        const QString in = marks(keys.size());
        QVariantList values;
        // The same list of marks stands in the statement three times, so the keys are bound three
        // times: two keys make six values, then the limit.
        for (int i = 0; i < 3; ++i) {
            for (const QString &k : keys)
                values << k;
        }
        values << qMax(limit, int(keys.size()));
        // Not cached like the others, because the text changes with the number of keys.
        readRows(QStringLiteral("select %1 from tb_org_user where dispFlag = 1 and (cn in (%2) or "
                                "en in (%2) or uid in (%2)) order by py limit ?")
                     .arg(columns(), in),
            values, onRow);
    } else if (hasChinese(key)) {
        readCachedRows(m_fullTextSearchSql, { ftsPrefixQuery(key), limit }, onRow);
    } else {
        // An exact id ends the search: if "1001" is a user's id, users whose mobile number
        // contains 1001 are not looked for. The row has already gone to onRow by then.
        bool found = false;
        readCachedRows(m_uidSearchSql, { key }, [&found, &onRow](const CDbStatement &row) {
            found = true;
            onRow(row);
        });
        if (found)
            return true;
        const QString pattern = likeContainsPattern(key);
        QVariantList values;
        // One pattern for each of the six LIKE tests in m_containsSearchSql; a column added there
        // needs another value here.
        for (int i = 0; i < 6; ++i)
            values << pattern;
        values << limit;
        readCachedRows(m_containsSearchSql, values, onRow);
    }
    CKxLog::KX_LOG(QStringLiteral("end tb_org_userTable::searchByKey"));
    return true;
}

// Takes no lock; setDispFlag holds it for the whole run. "is not" also catches rows whose flag is
// null, which "<>" would pass over.
bool tb_org_userTable::updateDispFlag(
    QSqlQuery &query, int flag, const QString &condition, const QVariantList &values)
{
    // Rows that hold the flag already are left alone: after an import every row holds 1.
    QString sql
        = QStringLiteral("update tb_org_user set dispFlag = %1 where dispFlag is not %1").arg(flag);
    // Added after arg() has run, so the % signs of a LIKE condition are not taken for place
    // markers. The brackets are needed because kInDepartment contains an "or": without them the
    // flag test would cover only its first half.
    if (!condition.isEmpty())
        sql += QStringLiteral(" and (") + condition + QLatin1Char(')');
    return exec(query, sql, values);
}

// Later steps override earlier ones, so their order is the rule itself. A user in an excluded
// department who is also in usersInclude ends up visible, and a user in both user lists does too.
bool tb_org_userTable::setDispFlag(const QStringList &deptsInclude, const QStringList &deptsExclude,
    const QStringList &usersInclude, const QStringList &usersExclude)
{
    QMutexLocker lock(&mutex());
    QSqlQuery query(database());
    bool ok = true;
    if (deptsInclude.isEmpty()) {
        ok = updateDispFlag(query, 1, QString(), {});
    } else {
        // With an include list everybody is hidden first, so only the listed departments come
        // back.
        ok = updateDispFlag(query, 0, QString(), {});
        if (!ok) {
            qCWarning(lcKxOrgDb, "sql error:code:%s,%s",
                qPrintable(query.lastError().nativeErrorCode()),
                qPrintable(query.lastError().text()));
        }
        // The number is bound twice: as it is for the equality test, and escaped for the LIKE test
        // on the ancestor lists.
        for (const QString &dept : deptsInclude)
            ok = updateDispFlag(
                query, 1, QLatin1String(kInDepartment), { dept, likeEscaped(dept) });
    }
    for (const QString &dept : deptsExclude)
        ok = updateDispFlag(query, 0, QLatin1String(kInDepartment), { dept, likeEscaped(dept) });

    const auto byUsers = [&](int flag, const QStringList &uids) {
        // 1200 ids run as three statements of 500, 500 and 200 values.
        for (int from = 0; from < uids.size(); from += kValuesPerStatement) {
            const QStringList part = uids.mid(from, kValuesPerStatement);
            ok = updateDispFlag(query, flag, QStringLiteral("uid in (%1)").arg(marks(part.size())),
                QVariantList(part.cbegin(), part.cend()));
        }
    };
    byUsers(0, usersExclude);
    byUsers(1, usersInclude);
    return ok;
}

// The old rows go first because a full-text table has no unique key: without the delete, each
// refill would add every user again.
bool tb_org_userTable::copyDataToFTS()
{
    QMutexLocker lock(&mutex());
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("delete from tb_org_search")))
        return false;
    return query.exec(QStringLiteral("insert into tb_org_search (memberaccount,membername) select "
                                     "uid,cn from tb_org_user where dispFlag=1"));
}

// The steps build on each other: a file at 112 gets positionnameEn and the full-text table, one at
// 110 gets everything. Columns are appended, so this order gives the layout of the create
// statement.
bool tb_org_userTable::upgrade(const QString &oldVersion)
{
    const int version = versionNumber(oldVersion);
    bool ok = true;
    if (version < 111) {
        execLocked(
            QStringLiteral("ALTER TABLE tb_org_user ADD COLUMN  en VARCHAR(255) default NULL"));
        ok = execLocked(QStringLiteral(
            "ALTER TABLE tb_org_user ADD COLUMN  departmentnameEn VARCHAR(255) default NULL"));
    }
    // SQLite gives existing rows the default as well, so all stored users start out visible.
    if (version < 112)
        ok = execLocked(
            QStringLiteral("ALTER TABLE tb_org_user ADD COLUMN dispFlag int default 1"));
    if (version < 113) {
        ok = execLocked(QStringLiteral(
            "ALTER TABLE tb_org_user ADD COLUMN  positionnameEn VARCHAR(255) default NULL"));
    }
    if (version < 114) {
        // The new table is empty; Chinese keys find nobody until copyDataToFTS has filled it.
        ok = execLocked(QString::fromLatin1(kSearchTableCreate).arg(QLatin1String(kSearchTable)));
    }
    return ok;
}
