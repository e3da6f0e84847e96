/*
 * Runs the stores' SQL and opens their database files after a check. run and Rows both get a
 * statement from statementFor, bind the values in order and log failures; run executes once, while
 * Rows steps until next() is false. openProbed uses Rows to try an existing file: a damaged or
 * foreign one is set aside and a new one started, but a locked or unreadable one is left in place
 * and not used. The SQLite code kept in SqlError decides between these outcomes.
 */
#include "store/HistorySql.h"

#include "runtime/database/CDbConnection.h"
#include "runtime/database/CDbStatement.h"
#include "store/StoreDbFile.h"
#include "store/StoreLog.h"

#include <QFileInfo>

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <sqlite3.h>

// The brackets keep an OR inside its own side, and the binds are appended in the order of the
// question marks. For example, "a=?" with 1 joined to "b=? OR c=?" with 2 and 3 gives "(a=?) AND
// (b=? OR c=?)" with 1, 2, 3. An empty side adds neither brackets nor AND.
SqlCond &SqlCond::andWith(const SqlCond &other)
{
    if (other.isEmpty())
        return *this;
    if (isEmpty()) {
        *this = other;
        return *this;
    }
    text = QLatin1Char('(') + text + QStringLiteral(") AND (") + other.text + QLatin1Char(')');
    binds += other.binds;
    return *this;
}

namespace storesql {

bool SqlError::isDamage() const
{
    // The low byte of an extended SQLite code is its primary code: 267 & 0xFF is 11,
    // SQLITE_CORRUPT.
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool SqlError::isLock() const
{
    const int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

QString SqlError::describe() const
{
    if (code == 0)
        return QStringLiteral("not open");
    const char *what = isDamage() ? "damaged" : isLock() ? "locked" : "failed";
    return QStringLiteral("%1 (%2, code %3)").arg(QLatin1String(what), text).arg(code);
}

namespace {

SqlError errorOf(const CDbStatement *statement)
{
    SqlError error;
    if (statement) {
        // A failed statement that reports no code gets SQLITE_ERROR, because code 0 would be
        // described as "not open" and taken by probeFile for a successful prepare.
        error.code = statement->errorCode() ? statement->errorCode() : SQLITE_ERROR;
        error.text = statement->errorText();
    }
    return error;
}

// The connection keeps statements by the address of their text; one stored copy per text keeps
// that address (the texts that come back are few: their values are bound).
const QString &intern(const QString &sql)
{
    static QMutex mutex;
    static QSet<QString> texts;
    // The set is shared by all callers, so lookup and insert happen under one lock. Nothing is
    // removed from it, so a text that differs on each call belongs on the uncached path.
    QMutexLocker lock(&mutex);
    auto it = texts.constFind(sql);
    if (it == texts.constEnd())
        it = texts.insert(sql);
    return *it;
}

// A cached statement stays with the connection; an uncached one is placed in owned, which must
// outlive the returned pointer. Null means no connection, with error left untouched, or a failed
// prepare, with error filled.
CDbStatement *statementFor(CDbConnection *db, const QString &sql, bool cached,
    std::unique_ptr<CDbStatement> &owned, SqlError *error)
{
    if (!db)
        return nullptr;
    CDbStatement *statement = nullptr;
    if (cached) {
        statement = db->cachedStatement(intern(sql));
    } else {
        owned = db->prepare(sql);
        statement = owned.get();
    }
    if (statement && !statement->isPrepared()) {
        const SqlError why = errorOf(statement);
        qCWarning(lcKxStore).noquote() << "cannot prepare" << sql << ":" << why.describe();
        if (error)
            *error = why;
        return nullptr;
    }
    return statement;
}

void bindAll(CDbStatement *statement, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i)
        statement->bind(i, binds.at(i));
}

} // namespace

// insertId is written only on success and error only when a statement fails. A null connection
// changes neither, so callers should preset both.
bool run(CDbConnection *db, const QString &sql, const QVariantList &binds, bool cached,
    qint64 *insertId, SqlError *error)
{
    std::unique_ptr<CDbStatement> owned;
    CDbStatement *statement = statementFor(db, sql, cached, owned, error);
    if (!statement)
        return false;
    bindAll(statement, binds);
    const bool ok = statement->exec();
    if (!ok) {
        const SqlError why = errorOf(statement);
        qCWarning(lcKxStore).noquote() << "statement failed:" << sql << ":" << why.describe();
        if (error)
            *error = why;
    } else if (insertId) {
        *insertId = statement->lastInsertId();
    }
    return ok;
}

// Nothing is stepped here. A failed prepare leaves m_statement null, which makes next() and ok()
// false.
Rows::Rows(CDbConnection *db, const QString &sql, const QVariantList &binds, bool cached)
{
    m_statement = statementFor(db, sql, cached, m_owned, &m_error);
    if (m_statement)
        bindAll(m_statement, binds);
}

// An uncached statement goes away with m_owned, so only one borrowed from the connection needs a
// reset.
Rows::~Rows()
{
    // A statement left running would hold its read lock.
    if (m_statement && !m_owned)
        m_statement->reset();
}

bool Rows::next()
{
    if (!m_statement)
        return false;
    const bool row = m_statement->next();
    // False from next() can mean the end or a failure; only the failure sets the error, and ok()
    // tells the two apart afterwards.
    if (!row && m_statement->failed()) {
        m_error = errorOf(m_statement);
        qCWarning(lcKxStore).noquote()
            << "query failed:" << m_statement->sql() << ":" << m_error.describe();
    }
    return row;
}

bool Rows::ok() const
{
    return m_statement && !m_statement->failed();
}

QVariant Rows::value(int column) const
{
    return m_statement ? m_statement->value(column) : QVariant();
}

namespace {

enum class ProbeResult { Usable, Damaged, ForeignLayout, Locked, Failed };

const char *probeWord(ProbeResult result)
{
    switch (result) {
    case ProbeResult::Damaged:
        return "damaged";
    case ProbeResult::ForeignLayout:
        return "not of this store's layout";
    case ProbeResult::Locked:
        return "locked by another program";
    default:
        return "not readable";
    }
}

// The moment of failure matters: SQLITE_ERROR while preparing, as for a missing column, means a
// foreign layout and the file is set aside. The same code while stepping is only Failed, and the
// file stays in place.
ProbeResult classify(const SqlError &error, bool prepared)
{
    if (error.isDamage())
        return ProbeResult::Damaged;
    if (error.isLock())
        return ProbeResult::Locked;
    // A statement that does not prepare for another reason names what the file lacks.
    if (!prepared && (error.code & 0xFF) == SQLITE_ERROR)
        return ProbeResult::ForeignLayout;
    return ProbeResult::Failed;
}

ProbeResult probeFile(CDbConnection *db, const QString &probe, bool quickCheck, QString &why)
{
    {
        Rows rows(db, probe, {}, false);
        // Read before stepping, since next() may store an error of its own and the two cases could
        // no longer be told apart.
        const bool prepared = rows.error().code == 0;
        // The rows are read to the end because a bad page shows only when it is reached.
        while (rows.next()) { }
        if (!rows.ok()) {
            why = rows.error().describe();
            return classify(rows.error(), prepared);
        }
    }
    if (!quickCheck)
        return ProbeResult::Usable;
    Rows check(db, QStringLiteral("PRAGMA quick_check"), {}, false);
    QStringList faults;
    while (check.next()) {
        const QString line = check.text(0);
        // An intact file yields the single row "ok". Five faults are enough for the log, but the
        // loop runs on so that ok() covers the whole check.
        if (line != QLatin1String("ok") && faults.size() < 5)
            faults << line;
    }
    if (!check.ok()) {
        why = check.error().describe();
        // The probe query has already succeeded here, so a failure other than a lock counts as
        // damage.
        return check.error().isLock() ? ProbeResult::Locked : ProbeResult::Damaged;
    }
    if (faults.isEmpty())
        return ProbeResult::Usable;
    why = QStringLiteral("quick_check: ") + faults.join(QStringLiteral("; "));
    return ProbeResult::Damaged;
}

} // namespace

OpenedFile openProbed(const QString &path, const QString &prefix, const QString &probe,
    bool privateFile, bool quickCheck)
{
    // A private file is created before SQLite opens the path, so that SQLite finds it there
    // instead of creating it. If that fails, it is logged and the open is still tried.
    auto connect = [&] {
        if (privateFile && !QFileInfo::exists(path) && !storedb::createPrivateFile(path))
            qCWarning(lcKxStore).noquote() << "cannot create" << path;
        auto db = std::make_unique<CDbConnection>(CDbConnection::nextName(prefix));
        db->setFilePath(path);
        return db;
    };
    OpenedFile file;
    // This must be asked before connect(), which may create the file and make a new database look
    // like an existing one.
    file.isNew = !QFileInfo::exists(path);
    file.db = connect();
    if (!file.isNew) {
        ProbeResult result = ProbeResult::Usable;
        QString why;
        if (!storedb::mayBeDatabase(path)) {
            result = ProbeResult::Damaged;
            why = QStringLiteral("no SQLite header");
        } else if (!file.db->open()) {
            result = ProbeResult::Failed;
            why = QStringLiteral("cannot open");
        } else {
            result = probeFile(file.db.get(), probe, quickCheck, why);
        }
        if (result == ProbeResult::Locked || result == ProbeResult::Failed) {
            // Not damage: the file may hold all the user has; it stays as it is.
            qCWarning(lcKxStore).noquote() << "the database" << path << "is" << probeWord(result)
                                           << "(" << why << "); it is left as it is and not used";
            return OpenedFile();
        }
        if (result != ProbeResult::Usable) {
            qCWarning(lcKxStore).noquote()
                << "the database" << path << "is" << probeWord(result) << "(" << why << ")";
            // The connection is dropped before the file is set aside. If that fails, an empty
            // result is returned, so no new database is started over the old file.
            file.db.reset();
            file.keptAside = storedb::keepAside(path);
            if (file.keptAside.isEmpty())
                return OpenedFile();
            // A foreign layout leaves damaged false, though keptAside is set in both cases. isNew
            // tells the caller that the database starts empty.
            file.damaged = result == ProbeResult::Damaged;
            file.isNew = true;
            file.db = connect();
        }
    }
    // An existing file that passed the probe was opened above, so open() has to accept a
    // connection that is already open.
    if (!file.db->open()) {
        qCWarning(lcKxStore).noquote() << "cannot open the database" << path;
        return OpenedFile();
    }
    return file;
}

// For example, 3 gives "?, ?, ?" and 0 gives an empty text. Three characters per mark is slightly
// more than needed, 9 reserved for 7 used.
QString placeholders(int n)
{
    QString text;
    text.reserve(n * 3);
    for (int i = 0; i < n; ++i) {
        if (i)
            text += QLatin1String(", ");
        text += QLatin1Char('?');
    }
    return text;
}

} // namespace storesql
