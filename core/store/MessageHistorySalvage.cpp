/*
 * Rescues rows from a damaged SQLite file through the C API, reading from a temporary copy.
 * copyReadable makes the copy, opens it and the target, and runs copyTable for each name of
 * tables() inside one transaction on the target; the counts go into the Report in that same order.
 * copyTable reads in rowid order and searches its way past stretches that fail. Connections and
 * statements are owned by unique_ptr, and both connections close before the copy is deleted.
 */
#include "store/MessageHistorySalvage.h"

#include "store/StoreLog.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <limits>
#include <memory>

namespace historysalvage {

namespace {

const char kMagic[] = "SQLite format 3"; // with its terminating zero: the 16 bytes of a header
const int kChunk = 500;
// Stretches of unreadable rows are stepped over by doubling steps up to this far.
const qint64 kFurthestStep = qint64(1) << 40;

// sqlite3_close refuses while a statement of the connection is not finalized, so each Statement
// has to be destroyed before its Handle.
struct Closer
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using Handle = std::unique_ptr<sqlite3, Closer>;

struct Finalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

Handle openFile(const QString &path)
{
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new, empty database.
    const int rc
        = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // SQLite may hand out a connection even when opening fails, so it is owned before rc is looked
    // at and gets closed either way.
    Handle handle(db);
    if (rc != SQLITE_OK)
        return Handle();
    sqlite3_busy_timeout(db, 5000);
    return handle;
}

Statement prepare(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), sql.size(), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return Statement();
    }
    return Statement(statement);
}

QStringList columnsOf(sqlite3 *db, const QString &table)
{
    QStringList names;
    Statement info = prepare(db, "PRAGMA table_info(" + table.toLatin1() + ")");
    if (!info)
        return names;
    while (sqlite3_step(info.get()) == SQLITE_ROW)
        names << QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 1)));
    return names;
}

// A copy of the damaged file (and its write-ahead log) to read from, with the header's first
// sixteen bytes mended when they are what is wrong.
bool makeWorkingCopy(const QString &from, const QString &copy)
{
    // QFile::copy does not overwrite, and a -wal left from an earlier run would be taken for the
    // log of the new copy.
    QFile::remove(copy);
    QFile::remove(copy + QLatin1String("-wal"));
    QFile::remove(copy + QLatin1String("-shm"));
    if (!QFile::copy(from, copy))
        return false;
    if (QFileInfo::exists(from + QLatin1String("-wal")))
        QFile::copy(from + QLatin1String("-wal"), copy + QLatin1String("-wal"));
    QFile file(copy);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray header = file.read(16);
    if (header.size() == 16 && header != QByteArray(kMagic, 16)) {
        // Reading the header moved the position to 16, so without the seek the magic would land
        // behind it.
        file.seek(0);
        file.write(kMagic, 16);
    }
    return true;
}

void removeWorkingCopy(const QString &copy)
{
    for (const char *suffix : { "", "-wal", "-shm", "-journal" })
        QFile::remove(copy + QLatin1String(suffix));
}

// Copies the readable rows of one table in rowid order; the rows copied.
int copyTable(sqlite3 *from, sqlite3 *to, const QString &table, int &skipped)
{
    const QStringList source = columnsOf(from, table);
    const QStringList target = columnsOf(to, table);
    QStringList shared;
    // Names compare without case, as in SQLite, so a file with Cancelflag still fills CancelFlag.
    for (const QString &column : target) {
        if (source.contains(column, Qt::CaseInsensitive))
            shared << column;
    }
    if (shared.isEmpty())
        return 0;
    const QByteArray list = shared.join(QStringLiteral(", ")).toLatin1();
    Statement read = prepare(from,
        "SELECT rowid, " + list + " FROM " + table.toLatin1()
            + " WHERE rowid > ? ORDER BY rowid LIMIT " + QByteArray::number(kChunk));
    QByteArray marks;
    for (int i = 0; i < shared.size(); ++i)
        marks += i ? ", ?" : "?";
    Statement write
        = prepare(to, "INSERT INTO " + table.toLatin1() + " (" + list + ") VALUES (" + marks + ")");
    if (!read || !write)
        return 0;

    // Whether a read from the bound starts cleanly.
    const auto readable = [&read](sqlite3_int64 bound) {
        sqlite3_reset(read.get());
        sqlite3_bind_int64(read.get(), 1, bound);
        const int rc = sqlite3_step(read.get());
        sqlite3_reset(read.get());
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    };
    int copied = 0;
    sqlite3_int64 after = 0;
    for (;;) {
        sqlite3_reset(read.get());
        sqlite3_bind_int64(read.get(), 1, after);
        int rows = 0;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            after = sqlite3_column_int64(read.get(), 0);
            // Column 0 is the rowid and placeholders count from 1, so i + 1 is right on both
            // sides.
            for (int i = 0; i < shared.size(); ++i)
                sqlite3_bind_value(write.get(), i + 1, sqlite3_column_value(read.get(), i + 1));
            if (sqlite3_step(write.get()) == SQLITE_DONE)
                ++copied;
            sqlite3_reset(write.get());
            ++rows;
        }
        if (rc == SQLITE_DONE) {
            // A short chunk is the last one: 1200 rows come as 500, 500 and 200, while exactly
            // 1000 need a third, empty read to end.
            if (rows < kChunk)
                return copied;
            continue;
        }
        // A page that does not read: the first bound past it, found by doubling steps and then
        // halving back, so that little more than the page's own rows is skipped.
        ++skipped;
        sqlite3_int64 bad = after;
        qint64 step = 1;
        // With after = 100 and rows 101 to 130 unreadable, the bounds 101, 102, 104, 108 and 116
        // fail and 132 reads; halving then tries 124, 128, 130 and 129 and ends with good = 130,
        // so the next read starts at row 131. A bound past the last row counts as readable, since
        // SQLITE_DONE is accepted.
        while (!readable(after + step)) {
            bad = after + step;
            step *= 2;
            if (step > kFurthestStep)
                return copied;
        }
        sqlite3_int64 good = after + step;
        while (good - bad > 1) {
            const sqlite3_int64 middle = bad + (good - bad) / 2;
            if (readable(middle))
                good = middle;
            else
                bad = middle;
        }
        after = good;
    }
}

} // namespace

// The order is the index into Report::copied, and the names go unquoted into SQL, so they must
// stay plain identifiers.
QStringList tables()
{
    return { QStringLiteral("HistoryMessages"), QStringLiteral("JIDs"),
        QStringLiteral("NewMessages"), QStringLiteral("RecentSessions"),
        QStringLiteral("ShareFiles") };
}

// Pairs counts with names by position and leaves out zeros: 1200, 0, 3, 0, 0 gives "1200
// HistoryMessages, 3 NewMessages".
QString Report::summary() const
{
    QStringList parts;
    const QStringList names = tables();
    for (int i = 0; i < copied.size() && i < names.size(); ++i) {
        if (copied.at(i) > 0)
            parts << QStringLiteral("%1 %2").arg(copied.at(i)).arg(names.at(i));
    }
    return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral(", "));
}

Report copyReadable(const QString &damagedPath, const QString &targetPath)
{
    Report report;
    const QString copy = damagedPath + QStringLiteral(".salvage");
    if (!makeWorkingCopy(damagedPath, copy)) {
        qCWarning(lcKxStore).noquote() << "cannot copy" << damagedPath << "to read what it holds";
        removeWorkingCopy(copy);
        return report;
    }
    {
        Handle from = openFile(copy);
        Handle to = openFile(targetPath);
        // A file shorter than its header says is read as far as it goes.
        if (from)
            sqlite3_exec(from.get(), "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        if (from && to) {
            report.readable = !columnsOf(from.get(), QStringLiteral("HistoryMessages")).isEmpty();
            sqlite3_exec(to.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            // A table that either file lacks adds a 0, which keeps the positions in line with
            // tables().
            for (const QString &table : tables())
                report.copied << copyTable(from.get(), to.get(), table, report.skipped);
            if (sqlite3_exec(to.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                // The message has to be read before ROLLBACK runs, as each call on the connection
                // replaces it.
                qCWarning(lcKxStore).noquote()
                    << "the rows read from" << damagedPath
                    << "could not be written:" << sqlite3_errmsg(to.get());
                sqlite3_exec(to.get(), "ROLLBACK", nullptr, nullptr, nullptr);
                report.copied.clear();
            }
        }
    }
    removeWorkingCopy(copy);
    return report;
}

} // namespace historysalvage
