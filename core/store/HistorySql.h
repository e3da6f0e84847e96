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
// of any length) are prepared for one use.
namespace storesql {

// Runs a statement that returns no rows (or whose rows are not wanted); false when it does not
// prepare or fails.
bool run(CDbConnection *db, const QString &sql, const QVariantList &binds, bool cached,
    qint64 *insertId = nullptr);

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
    QVariant value(int column) const;
    QString text(int column) const { return value(column).toString(); }
    int integer(int column) const { return value(column).toInt(); }

private:
    CDbStatement *m_statement = nullptr;
    std::unique_ptr<CDbStatement> m_owned;
};

// "?, ?, ..." with n placeholders.
QString placeholders(int n);

struct OpenedFile
{
    std::unique_ptr<CDbConnection> db; // null when nothing opened
    bool isNew = false;
};
// Opens path on a connection of its own named from prefix. A file that exists but cannot be a
// database or fails the probe (any error counts) is kept aside, never deleted, and a new one takes
// its path. A private file is made empty and owner-only before it is opened.
OpenedFile openProbed(
    const QString &path, const QString &prefix, const QString &probe, bool privateFile);

} // namespace storesql
