/*
 * Drives a SQLite connection object that gives every calling thread a Qt connection of its own,
 * all on one database file. The fixture opens a fresh file with a table t, and the tests then use
 * the object from the main thread and from short-lived worker threads. They cover when a thread's
 * connection appears and goes away, whose transaction a call acts on, and how prepared statements
 * are cached and bound. The file path has to be set before open(), and one-use statements have to
 * be released before close().
 */
#include "KxTestSupport.h"
#include "runtime/database/CDbConnection.h"
#include "runtime/database/CDbStatement.h"
#include "runtime/database/CDbTransaction.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Runs the work on a thread of its own and waits for that thread to end.
void onOtherThread(const std::function<void()> &work)
{
    std::thread thread(work);
    // Joining makes what the work wrote through its references visible to the caller, so the tests
    // read those variables without a lock. It also means the thread's own cleanup has finished.
    thread.join();
}

// Returns the first column of the first row. A failed statement and an empty result both give an
// invalid QVariant, which toInt() turns into 0.
QVariant scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        return QVariant();
    return query.value(0);
}

class DbConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_connection.setFilePath(m_root.filePath(QStringLiteral("t.db")));
        ASSERT_TRUE(m_connection.open());
        QSqlQuery query(m_connection.database());
        ASSERT_TRUE(query.exec(QStringLiteral("create table t (k integer, v text)")));
    }

    int rows()
    {
        return scalar(m_connection.database(), QStringLiteral("select count(*) from t")).toInt();
    }

    // Declared before the connection so that it is destroyed after it: the database file is closed
    // by the time its folder is removed.
    kxtest::TempDataRoot m_root;
    // Qt keeps connection names in one registry for the whole process, so each fixture takes a new
    // name.
    CDbConnection m_connection { CDbConnection::nextName(QStringLiteral("test")) };
};

} // namespace

TEST(CDbConnectionNames, CounterIsSharedAndGrows)
{
    const QString a = CDbConnection::nextName(QStringLiteral("im"));
    const QString b = CDbConnection::nextName(QStringLiteral("x"));
    ASSERT_TRUE(a.startsWith(QLatin1String("im")));
    ASSERT_TRUE(b.startsWith(QLatin1String("x")));
    // The prefixes are cut off, two characters for "im" and one for "x". If the first name ends in
    // 7 the second must end in 8, which shows that the counter is not kept per prefix.
    EXPECT_EQ(b.mid(1).toInt(), a.mid(2).toInt() + 1);
}

TEST(CDbConnectionOpen, FailsWithoutPathOrFolder)
{
    kxtest::TempDataRoot root;
    CDbConnection none(CDbConnection::nextName(QStringLiteral("t")));
    EXPECT_FALSE(none.open());
    EXPECT_FALSE(none.isOpen());

    CDbConnection missing(CDbConnection::nextName(QStringLiteral("t")));
    // SQLite creates a missing database file but not the folders above it, so this open has to
    // fail.
    missing.setFilePath(root.filePath(QStringLiteral("no/such/folder/x.db")));
    EXPECT_FALSE(missing.open());
    EXPECT_FALSE(missing.isOpen());
}

TEST_F(DbConnectionTest, EachThreadHasItsOwnConnectionInWalModeWithTimeout)
{
    const QString mine = m_connection.threadConnectionName();
    EXPECT_TRUE(mine.startsWith(m_connection.name() + QLatin1Char('_')));
    EXPECT_EQ(m_connection.database().connectionName(), mine);
    EXPECT_EQ(scalar(m_connection.database(), QStringLiteral("PRAGMA journal_mode")).toString(),
        QStringLiteral("wal"));
    // WAL mode is stored in the database file, but the busy timeout belongs to a single connection
    // and has to be set each time one is opened.
    EXPECT_EQ(scalar(m_connection.database(), QStringLiteral("PRAGMA busy_timeout")).toInt(),
        CDbConnection::busyTimeoutMs());

    QString theirs;
    bool open = false;
    QString journal;
    // Nobody calls open() on this thread; its first use of database() has to open the connection.
    // Sharing the main thread's connection is no option, as Qt allows a connection to be used just
    // from the thread that created it.
    onOtherThread([&] {
        theirs = m_connection.database().connectionName();
        open = m_connection.isOpen();
        journal = scalar(m_connection.database(), QStringLiteral("PRAGMA journal_mode")).toString();
    });
    EXPECT_NE(theirs, mine);
    EXPECT_TRUE(theirs.startsWith(m_connection.name() + QLatin1Char('_')));
    EXPECT_TRUE(open);
    EXPECT_EQ(journal, QStringLiteral("wal"));
}

TEST_F(DbConnectionTest, ThreadConnectionIsRemovedWhenTheThreadEnds)
{
    QString theirs;
    bool registered = false;
    onOtherThread([&] {
        theirs = m_connection.database().connectionName();
        // Looked up while the thread is still running, so that the later check shows a removal and
        // not a connection that was never registered.
        registered = QSqlDatabase::contains(theirs);
    });
    EXPECT_TRUE(registered);
    EXPECT_FALSE(QSqlDatabase::contains(theirs));
    // The object goes on working on the threads that remain.
    EXPECT_TRUE(m_connection.isOpen());
    EXPECT_EQ(rows(), 0);
}

TEST(CDbConnectionLifetime, ConnectionsAreRemovedWithTheObject)
{
    kxtest::TempDataRoot root;
    auto *connection = new CDbConnection(CDbConnection::nextName(QStringLiteral("t")));
    connection->setFilePath(root.filePath(QStringLiteral("t.db")));
    ASSERT_TRUE(connection->open());
    const QString mine = connection->threadConnectionName();

    // A thread that keeps running while the object goes away.
    std::mutex mutex;
    std::condition_variable changed;
    // Steps the two threads through the test: at 1 the worker has opened its connection, at 2 it
    // may end. Both changes are made under the mutex.
    int stage = 0;
    QString theirs;
    std::thread thread([&] {
        theirs = connection->database().connectionName();
        std::unique_lock<std::mutex> lock(mutex);
        stage = 1;
        changed.notify_all();
        // Waiting releases the mutex, so the main thread can go on. The predicate covers spurious
        // wakeups and a notification sent before the wait began.
        changed.wait(lock, [&] { return stage == 2; });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stage == 1; });
    }
    EXPECT_TRUE(QSqlDatabase::contains(mine));
    EXPECT_TRUE(QSqlDatabase::contains(theirs));
    // The worker is parked in its wait here, so its connection can't have been removed by the
    // thread ending; the destructor has to do it.
    delete connection;
    EXPECT_FALSE(QSqlDatabase::contains(mine));
    EXPECT_FALSE(QSqlDatabase::contains(theirs));
    {
        std::lock_guard<std::mutex> lock(mutex);
        stage = 2;
    }
    changed.notify_all();
    // The worker ends after the object is gone, so the cleanup at thread end must cope with a
    // connection that was already removed.
    thread.join();
}

TEST_F(DbConnectionTest, CloseReachesTheOtherThreadsAtTheirNextUse)
{
    m_connection.close();
    EXPECT_FALSE(m_connection.isOpen());
    bool open = true;
    // Each call here starts a new thread, so the closed state must live in the object: a new
    // thread may not open a connection by itself after close(), and may again once open() was
    // called.
    onOtherThread([&] { open = m_connection.isOpen(); });
    EXPECT_FALSE(open);

    ASSERT_TRUE(m_connection.open());
    onOtherThread([&] { open = m_connection.isOpen(); });
    EXPECT_TRUE(open);
}

TEST_F(DbConnectionTest, TransactionBelongsToTheCallingThread)
{
    ASSERT_TRUE(m_connection.beginTransaction());
    QSqlQuery insert(m_connection.database());
    ASSERT_TRUE(insert.exec(QStringLiteral("insert into t values (1, 'a')")));

    // Another thread has no transaction to commit and does not see the uncommitted row.
    bool committed = true;
    int seen = -1;
    onOtherThread([&] {
        committed = m_connection.commitTransaction();
        // In WAL mode a reader is not blocked by the open write transaction; it sees the last
        // committed state, which has no rows.
        seen = scalar(m_connection.database(), QStringLiteral("select count(*) from t")).toInt();
    });
    EXPECT_FALSE(committed);
    EXPECT_EQ(seen, 0);

    // The rollback has to run on the thread that began the transaction. The failed commit on the
    // other thread must have left it open.
    ASSERT_TRUE(m_connection.rollbackTransaction());
    EXPECT_EQ(rows(), 0);
}

TEST_F(DbConnectionTest, GuardRollsBackUnlessCommitted)
{
    {
        // The guard begins the transaction in its constructor, and leaving the block without
        // commit() rolls it back.
        CDbTransaction transaction(&m_connection);
        ASSERT_TRUE(transaction.isActive());
        // The temporary query is destroyed at the end of this line, so no statement is still open
        // when the transaction ends.
        QSqlQuery(m_connection.database()).exec(QStringLiteral("insert into t values (1, 'a')"));
    }
    EXPECT_EQ(rows(), 0);
    {
        CDbTransaction transaction(&m_connection);
        QSqlQuery(m_connection.database()).exec(QStringLiteral("insert into t values (1, 'a')"));
        EXPECT_TRUE(transaction.commit());
        // Once committed the guard is inactive, so its destructor has nothing to roll back and the
        // row stays.
        EXPECT_FALSE(transaction.isActive());
    }
    EXPECT_EQ(rows(), 1);
}

TEST_F(DbConnectionTest, TwoThreadsWriteInTransactionsAtOnce)
{
    const int perThread = 300;
    // Inserts perThread rows in one transaction and stops at the first failure, leaving false in
    // *ok. The bases 0 and 300 give the keys 0 to 299 and 300 to 599, so the two threads never
    // write the same key.
    const auto writer = [&](int base, bool *ok) {
        *ok = m_connection.beginTransaction();
        for (int i = 0; i < perThread && *ok; ++i) {
            // Asked for on every pass: the cache returns this thread's prepared statement for the
            // same SQL text, so it is compiled once per thread.
            CDbStatement *insert = m_connection.cachedStatement(
                QStringLiteral("insert into t (k, v) values (?, ?)"));
            *ok = insert && insert->isPrepared();
            if (*ok) {
                insert->bind(0, base + i);
                insert->bind(1, QStringLiteral("row"));
                *ok = insert->exec();
            }
        }
        *ok = *ok && m_connection.commitTransaction();
    };
    bool firstOk = false;
    bool secondOk = false;
    std::thread first(writer, 0, &firstOk);
    // SQLite lets one connection write at a time, so one thread has to wait for the other's
    // commit. The busy timeout gives it time to do so instead of failing at once.
    std::thread second(writer, perThread, &secondOk);
    first.join();
    second.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
    EXPECT_EQ(rows(), 2 * perThread);
    // 600 rows with 600 distinct keys show that no binding of one thread ended up in the other's
    // statement.
    EXPECT_EQ(
        scalar(m_connection.database(), QStringLiteral("select count(distinct k) from t")).toInt(),
        2 * perThread);
}

TEST_F(DbConnectionTest, StatementsAreKeptPerThreadAndBindLikeQtSql)
{
    // A column without affinity keeps the type each value was bound with.
    ASSERT_TRUE(
        QSqlQuery(m_connection.database()).exec(QStringLiteral("create table u (k integer, v)")));
    const QString sql = QStringLiteral("insert into u values (?, ?)");
    CDbStatement *insert = m_connection.cachedStatement(sql);
    ASSERT_TRUE(insert && insert->isPrepared());
    // The same text on the same thread gives the same object. The connection owns it, unlike the
    // statements from prepare(), which belong to the caller.
    EXPECT_EQ(m_connection.cachedStatement(sql), insert);
    CDbStatement *theirs = nullptr;
    onOtherThread([&] { theirs = m_connection.cachedStatement(sql); });
    // Compared as an address and not dereferenced, because the thread it was made for has ended.
    EXPECT_NE(theirs, insert);

    // A null QString is stored as empty text, while an invalid QVariant becomes NULL. 6000000000
    // does not fit in 32 bits, so it shows that integers are bound at full width, and a date is
    // stored as ISO text.
    const struct
    {
        QVariant value;
        const char *type;
        const char *text;
    } cases[] = {
        { QString(), "text", "" },
        { QStringLiteral("张三 'x'"), "text", "张三 'x'" },
        { 42, "integer", "42" },
        { Q_UINT64_C(6000000000), "integer", "6000000000" },
        { 2.5, "real", "2.5" },
        { QDate(2026, 1, 2), "text", "2026-01-02" },
        { QVariant(), "null", "" },
    };
    int k = 0;
    for (const auto &c : cases) {
        // Parameters count from 0. The table starts empty and gets one row per pass, so the row id
        // from lastInsertId() equals k.
        insert->bind(0, ++k);
        insert->bind(1, c.value);
        int changes = 0;
        ASSERT_TRUE(insert->exec(&changes));
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(insert->lastInsertId(), k);
        const QString where = QStringLiteral(" from u where k = %1").arg(k);
        // The type has to be checked as well as the text: the first and last cases both read back
        // as an empty string, and typeof() tells "text" from "null".
        EXPECT_EQ(scalar(m_connection.database(), "select typeof(v)" + where).toString(),
            QLatin1String(c.type));
        EXPECT_EQ(scalar(m_connection.database(), "select v" + where).toString(),
            QString::fromUtf8(c.text));
    }

    std::unique_ptr<CDbStatement> read
        = m_connection.prepare(QStringLiteral("select k, v from u where k <= ? order by k"));
    ASSERT_TRUE(read && read->isPrepared());
    read->bind(0, 3);
    QStringList texts;
    while (read->next())
        texts << read->value(1).toString();
    // The loop also stops when a step fails, so this tells a complete result from one cut short.
    EXPECT_FALSE(read->failed());
    EXPECT_EQ(texts, (QStringList { QString(), QStringLiteral("张三 'x'"), QStringLiteral("42") }));

    std::unique_ptr<CDbStatement> broken
        = m_connection.prepare(QStringLiteral("insert into nowhere values (?)"));
    // SQL that does not compile still yields an object, so that the error text can be read from
    // it. A null pointer means there is no open connection, as the end of this test shows.
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->isPrepared());
    EXPECT_FALSE(broken->exec());
    EXPECT_FALSE(broken->errorText().isEmpty());

    // One-use statements go before their connection closes: SQLite keeps a connection that still
    // has statements open, and it would never be freed.
    read.reset();
    broken.reset();
    m_connection.close();
    EXPECT_EQ(m_connection.cachedStatement(sql), nullptr);
    EXPECT_EQ(m_connection.prepare(sql), nullptr);
}
