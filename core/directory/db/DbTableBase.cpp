/*
 * Builds and runs the SQL of one table on behalf of its owning database object. Inserts, key
 * look-ups, readRows and readCachedRows use CDbStatement objects from the owner's connection,
 * while updates, deletes, CREATE TABLE and selectRows use QSqlQuery on the owner's QSqlDatabase.
 * Values travel as bound parameters, and table and column names are spliced into the text. Rows
 * come back by position, so the column list must follow the field order of the record. The mutex
 * is a reference supplied by the derived class and must outlive this object.
 */
#include "directory/db/DbTableBase.h"

#include "directory/db/ImDbDatabase.h"
#include "directory/db/OrgDbLog.h"
#include "runtime/database/CDbConnection.h"
#include "runtime/database/CDbStatement.h"

#include <QMutexLocker>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>

// The look-up text is built from m_texts while the members are being initialised, so m_texts must
// stay declared before m_selectByKeySql.
DbTableBase::DbTableBase(
    ImDbDatabase *db, const DbTableTexts &texts, QMutex &mutex, const QString &keyColumn)
    : m_db(db)
    , m_texts(texts)
    , m_insertSql(QString::fromLatin1(texts.insertSql))
    , m_mutex(mutex)
    , m_keyColumn(keyColumn)
    , m_selectByKeySql(keyColumn.isEmpty() ? QString() : selectByKeyText(keyColumn))
{
}

QString DbTableBase::selectByKeyText(const QString &keyColumn) const
{
    return QStringLiteral("select %1 from %2 where %3 = ?")
        .arg(QLatin1String(m_texts.columns), QLatin1String(m_texts.name), keyColumn);
}

DbTableBase::~DbTableBase() = default;

// Without an owner the result is an invalid QSqlDatabase, which createTable tests for before it
// runs anything.
QSqlDatabase DbTableBase::database() const
{
    return m_db ? m_db->database() : QSqlDatabase();
}

bool DbTableBase::createTable()
{
    QSqlDatabase db = database();
    if (!db.isValid())
        return false;
    QSqlQuery query(db);
    return query.exec(QString::fromLatin1(m_texts.createSql));
}

bool DbTableBase::addRecord(const RecordBase &record, AddLog log)
{
    CDbConnection *connection = m_db ? m_db->connection() : nullptr;
    if (!connection)
        return false;
    // The insert is the import's hot statement: each thread prepares it once and binds it
    // through SQLite's own interface.
    CDbStatement *insert = connection->cachedStatement(m_insertSql);
    // Binding goes by field position, so the placeholders of the insert text must stand in the
    // record's field order. A null statement is passed on, because execInsert turns it into a
    // logged failure.
    if (insert) {
        for (int i = 0; i < record.fieldCount(); ++i)
            insert->bind(i, record.value(i));
    }
    return execInsert(insert, log);
}

// The lock covers only the execution and the reading of the row id; the logging happens after it
// is released. *insertId is written once the statement succeeds, before the row count is checked,
// so callers should use it only when the result is true.
bool DbTableBase::execInsert(CDbStatement *insert, AddLog log, qint64 *insertId)
{
    bool ok = false;
    int rows = 0;
    if (insert) {
        QMutexLocker lock(&m_mutex);
        ok = insert->exec(&rows);
        if (ok && insertId)
            *insertId = insert->lastInsertId();
    }
    const QString sql = insert ? insert->sql() : m_insertSql;
    if (!ok) {
        const QString error = insert ? insert->errorText() : QStringLiteral("database not open");
        if (log == AddLog::LogWindow) {
            qCWarning(lcKxOrgDb, "Insert error::%s", qPrintable(sql));
        } else {
            qCWarning(lcKxOrgDb).noquote() << "Insert error: " + sql;
            qCWarning(lcKxOrgDb).noquote() << "Insert error: " + error;
        }
        return false;
    }
    // A statement can succeed and still insert nothing, so a count of 0 is reported as a failure
    // too.
    if (rows != 1) {
        if (log == AddLog::LogWindow) {
            qCWarning(lcKxOrgDb, "Insert didn't affect exactly one row:%s", qPrintable(sql));
        } else {
            qCWarning(lcKxOrgDb).noquote() << "Insert didn't affect exactly one row: " + sql;
        }
        return false;
    }
    return true;
}

bool DbTableBase::selectByKey(const QString &key, RecordBase &record)
{
    CDbConnection *connection = m_db ? m_db->connection() : nullptr;
    if (!connection)
        return false;
    // Card and version look-ups come in bursts (a search shows fifty directory rows, each
    // asking for its card): the table's own look-up is prepared once per thread and connection.
    // The cache lives in the connection, so a reopened or retargeted database prepares anew.
    const QString keyColumn = record.fieldName(record.keyIndex());
    // Owns a one-off statement until the method returns. The pointer below only borrows, either
    // from here or from the connection's cache, and must not be deleted.
    std::unique_ptr<CDbStatement> once;
    CDbStatement *statement = nullptr;
    if (keyColumn == m_keyColumn) {
        statement = connection->cachedStatement(m_selectByKeySql);
    } else {
        once = connection->prepare(selectByKeyText(keyColumn));
        statement = once.get();
    }
    if (!statement || !statement->isPrepared())
        return false;
    statement->bind(0, key);
    {
        QMutexLocker lock(&m_mutex);
        const bool found = statement->next();
        const bool failed = statement->failed();
        // The row has to be copied before the reset, since its column values are there only while
        // the statement stands on it.
        if (found)
            readRow(*statement, statement->columnCount(), record);
        // Reset at once: a statement left on its row would hold its read snapshot, and the
        // next look-up on this thread would not see other connections' writes.
        statement->reset();
        if (found)
            return true;
        // False covers both a failed read and an absent key; only the absent key reaches the debug
        // line below.
        if (failed)
            return false;
    }
    qCDebug(lcKxOrgDb).noquote() << "Can't find key " + key;
    return false;
}

// Writes only the fields marked as changed since the record was loaded. A record without changes
// writes nothing and gives false.
bool DbTableBase::update(const RecordBase &record)
{
    return updateByKey(record.keyValue().toString(), record.changedValues(), record);
}

// For key "7" in column id and one value for column name, this builds "update t set name = ? where
// id = ?" and binds the name, then "7". The hash has no fixed order, so the text and the bound
// values grow in the same loop to stay in step.
bool DbTableBase::updateByKey(
    const QString &key, const QHash<QString, QVariant> &values, const RecordBase &sample)
{
    if (values.isEmpty())
        return false;
    QStringList sets;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Column names are spliced into the statement: only the table's own are taken.
        if (sample.fieldIndex(it.key()) < 0) {
            qCWarning(lcKxOrgDb).noquote()
                << QStringLiteral("update of %1: no column \"%2\"; nothing written")
                       .arg(QLatin1String(m_texts.name), it.key());
            return false;
        }
        sets << it.key() + QStringLiteral(" = ?");
        bound << it.value();
    }
    // The key goes last because its placeholder is the last one in the text.
    bound << key;
    const QString sql = QStringLiteral("update %1 set %2 where %3 = ?")
                            .arg(QLatin1String(m_texts.name), sets.join(QStringLiteral(", ")),
                                sample.fieldName(sample.keyIndex()));
    // A key that matches no row leaves the count at 0, so the caller gets false although the
    // statement itself ran.
    int rows = 0;
    return execLocked(sql, bound, &rows) && rows == 1;
}

// The column name becomes part of the SQL text, so it must be one of the table's own; only the key
// is bound.
bool DbTableBase::deleteByKey(const QString &keyColumn, const QString &key)
{
    int rows = 0;
    return execLocked(QStringLiteral("delete from %1 where %2 = ?")
                          .arg(QLatin1String(m_texts.name), keyColumn),
               { key }, &rows)
        && rows == 1;
}

void DbTableBase::bind(QSqlQuery &query, int index, const QVariant &value)
{
    // A text never set is an empty text, not NULL: "x = ''" and "x not in (...)" must see it.
    static const QVariant empty = QVariant(QStringLiteral(""));
    // Only a null QString is replaced. Null values of other types are bound as they are and reach
    // the database as NULL.
    if (value.userType() == QMetaType::QString && value.isNull())
        query.bindValue(index, empty);
    else
        query.bindValue(index, value);
}

// Without values it reports success and leaves the query unprepared, which is why runBound needs
// the text again. Both halves must be given the same text and values.
bool DbTableBase::prepareBound(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (values.isEmpty())
        return true;
    if (!query.prepare(sql))
        return false;
    for (int i = 0; i < values.size(); ++i)
        bind(query, i, values.at(i));
    return true;
}

bool DbTableBase::runBound(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    // exec(sql) runs the text directly, while exec() runs what prepareBound has prepared.
    return values.isEmpty() ? query.exec(sql) : query.exec();
}

bool DbTableBase::exec(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    return prepareBound(query, sql, values) && runBound(query, sql, values);
}

// Preparing and binding happen before the lock, so other threads wait only for the execution. On
// failure *rowsAffected is left alone, so callers start it at 0.
bool DbTableBase::execLocked(const QString &sql, const QVariantList &values, int *rowsAffected)
{
    QSqlQuery query(database());
    if (!prepareBound(query, sql, values))
        return false;
    QMutexLocker lock(&m_mutex);
    const bool ok = runBound(query, sql, values);
    if (ok && rowsAffected)
        *rowsAffected = query.numRowsAffected();
    if (!ok)
        qCWarning(lcKxOrgDb).noquote()
            << "statement failed:" << sql << ":" << query.lastError().text();
    return ok;
}

// The clauses are added in the order SQL demands, each only when the criteria supply it: "select a
// from t where b = ? order by c limit 5". The where values are not in the text and must be bound
// separately.
QString DbTableBase::selectText(const QString &what, const SelectionCriteriaBase &criteria) const
{
    QString sql = QStringLiteral("select %1 from %2").arg(what, QLatin1String(m_texts.name));
    const QString where = criteria.balancedWhere();
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    if (!criteria.orderBy().isEmpty())
        sql += QStringLiteral(" order by ") + criteria.orderBy();
    if (!criteria.limit().isEmpty())
        sql += QStringLiteral(" limit ") + criteria.limit();
    return sql;
}

// Surplus columns are ignored, and fields without a column keep the value they had. Clearing the
// change marks matters for update, which would otherwise write back every field just loaded.
void DbTableBase::readRow(const QSqlQuery &query, int columns, RecordBase &record)
{
    const int n = qMin(columns, record.fieldCount());
    for (int i = 0; i < n; ++i)
        record.loadValue(i, query.value(i));
    record.clearChanged();
}

// Prepares a fresh statement for each call and frees it on return. An absent connection or a text
// that cannot be prepared gives false before onRow is called.
bool DbTableBase::readRows(const QString &sql, const QVariantList &values,
    const std::function<void(const CDbStatement &)> &onRow) const
{
    CDbConnection *connection = m_db ? m_db->connection() : nullptr;
    const std::unique_ptr<CDbStatement> statement = connection ? connection->prepare(sql) : nullptr;
    if (!statement || !statement->isPrepared())
        return false;
    for (int i = 0; i < values.size(); ++i)
        statement->bind(i, values.at(i));
    return stepRows(*statement, onRow);
}

bool DbTableBase::readCachedRows(const QString &sql, const QVariantList &values,
    const std::function<void(const CDbStatement &)> &onRow) const
{
    CDbConnection *connection = m_db ? m_db->connection() : nullptr;
    CDbStatement *statement = connection ? connection->cachedStatement(sql) : nullptr;
    if (!statement || !statement->isPrepared())
        return false;
    for (int i = 0; i < values.size(); ++i)
        statement->bind(i, values.at(i));
    // The statement is shared through the cache, so onRow must not start the same cached read on
    // this thread: it would rebind and move the statement this loop is stepping.
    const bool ok = stepRows(*statement, onRow);
    // Reset at once, as the key look-up does: a statement left unreset keeps its read snapshot.
    statement->reset();
    return ok;
}

// next() returns false both at the end and on an error, and failed() tells them apart. A result
// without rows therefore counts as success here, whereas selectRows returns false for it.
bool DbTableBase::stepRows(
    CDbStatement &statement, const std::function<void(const CDbStatement &)> &onRow)
{
    while (statement.next())
        onRow(statement);
    return !statement.failed();
}

void DbTableBase::readRow(const CDbStatement &statement, int columns, RecordBase &record)
{
    const int n = qMin(columns, record.fieldCount());
    for (int i = 0; i < n; ++i)
        record.loadValue(i, statement.value(i));
    record.clearChanged();
}

bool DbTableBase::selectRows(
    const SelectionCriteriaBase &criteria, const std::function<void(const QSqlQuery &, int)> &onRow)
{
    return selectRows(
        selectText(QLatin1String(m_texts.columns), criteria), criteria.whereValues(), onRow);
}

bool DbTableBase::selectRows(const QString &sql, const QVariantList &values,
    const std::function<void(const QSqlQuery &, int)> &onRow)
{
    QSqlQuery query(database());
    // The rows are visited once, in order, so the driver need not keep earlier ones.
    query.setForwardOnly(true);
    if (!prepareBound(query, sql, values))
        return false;
    // The lock is held while onRow runs. With a plain, non-recursive mutex, a callback that calls
    // a locking operation on the same table would wait for itself forever.
    QMutexLocker lock(&m_mutex);
    if (!runBound(query, sql, values))
        return false;
    const int columns = query.record().count();
    bool any = false;
    while (query.next()) {
        onRow(query, columns);
        any = true;
    }
    return any;
}

// The digits are simply joined, so "1.2" gives 12 and "1.1.3" gives 113; the numbers compare
// sensibly only between versions of the same shape. An empty text is not a number and gives 0.
int DbTableBase::versionNumber(const QString &version)
{
    bool ok = false;
    const int number = QString(version).remove(QLatin1Char('.')).toInt(&ok);
    return ok ? number : 0;
}
