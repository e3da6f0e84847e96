#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

class CDbConnection;
class CDbStatement;

// A WHERE condition of the store's statements with its bound values, in placeholder order.
struct SqlCond
{
    SqlCond() = default;
    SqlCond(const QString &t, const QVariantList &b = {})
        : text(t)
        , binds(b)
    {
    }
    bool isEmpty() const { return text.isEmpty(); }
    // Joins other with AND, each side in parentheses.
    SqlCond &andWith(const SqlCond &other);

    QString text;
    QVariantList binds;
};

// Statements of the store on the calling thread's connection. A statement whose text comes back
// (cached = true) is prepared once per thread and kept; texts that vary without bound (an IN list
// of any length) are prepared for one use. A statement that fails is logged once, at warning
// level, with SQLite's own text.
namespace storesql {

// Why a statement failed: SQLite's extended result code and text (code 0: none ran, the file is
// not open).
struct SqlError
{
    int code = 0;
    QString text;
    // A damaged file: SQLITE_CORRUPT or SQLITE_NOTADB.
    bool isDamage() const;
    // Another connection holds the file: SQLITE_BUSY or SQLITE_LOCKED.
    bool isLock() const;
    // What the log says of it: "damaged", "locked" or "failed", and SQLite's text.
    QString describe() const;
};

// Runs a statement that returns no rows (or whose rows are not wanted); false when it does not
// prepare or fails (why in *error).
bool run(CDbConnection *db, const QString &sql, const QVariantList &binds, bool cached,
    qint64 *insertId = nullptr, SqlError *error = nullptr);

// The rows of a query, read at once; the statement is reset when the object goes.
class Rows
{
public:
    Rows(CDbConnection *db, const QString &sql, const QVariantList &binds, bool cached = true);
    ~Rows();
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

    bool next();
    // Whether the statement prepared and no step failed.
    bool ok() const;
    // Why it did not (code 0 while the file is not open).
    SqlError error() const { return m_error; }
    QVariant value(int column) const;
    QString text(int column) const { return value(column).toString(); }
    int integer(int column) const { return value(column).toInt(); }

private:
    CDbStatement *m_statement = nullptr;
    std::unique_ptr<CDbStatement> m_owned;
    SqlError m_error;
};

// "?, ?, ..." with n placeholders.
QString placeholders(int n);

struct OpenedFile
{
    std::unique_ptr<CDbConnection> db; // null when nothing opened
    bool isNew = false;
    // The file that could not be used and now lies there, never deleted; empty when none.
    QString keptAside;
    // Whether the kept file was damaged (SQLite found bad pages or no database header), so that
    // what can still be read of it is worth copying; otherwise it is of another layout.
    bool damaged = false;
};
// Opens path on a connection of its own named from prefix. A file that cannot be a database,
// that is damaged (SQLITE_CORRUPT, SQLITE_NOTADB or, with quickCheck, SQLite's quick_check finds
// faults) or whose probe statement does not prepare (not the store's layout) is kept aside, never
// deleted, and a new one takes its path. A file that another connection holds (SQLITE_BUSY or
// SQLITE_LOCKED once the busy time-out has passed) or that fails for another reason (an I/O
// error) is left as it is and nothing opens. A private file is made empty and owner-only before
// it is opened.
OpenedFile openProbed(const QString &path, const QString &prefix, const QString &probe,
    bool privateFile, bool quickCheck = false);

} // namespace storesql
