#include "KxTestSupport.h"
#include "runtime/database/CDbConnection.h"
#include "runtime/database/CDbTransaction.h"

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
    thread.join();
}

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

    int rows() { return scalar(m_connection.database(), QStringLiteral("select count(*) from t")).toInt(); }

    kxtest::TempDataRoot m_root;
    CDbConnection m_connection { CDbConnection::nextName(QStringLiteral("test")) };
};

} // namespace

TEST(CDbConnectionNames, CounterIsSharedAndGrows)
{
    const QString a = CDbConnection::nextName(QStringLiteral("im"));
    const QString b = CDbConnection::nextName(QStringLiteral("x"));
    ASSERT_TRUE(a.startsWith(QLatin1String("im")));
    ASSERT_TRUE(b.startsWith(QLatin1String("x")));
    EXPECT_EQ(b.mid(1).toInt(), a.mid(2).toInt() + 1);
}

TEST(CDbConnectionOpen, FailsWithoutPathOrFolder)
{
    kxtest::TempDataRoot root;
    CDbConnection none(CDbConnection::nextName(QStringLiteral("t")));
    EXPECT_FALSE(none.open());
    EXPECT_FALSE(none.isOpen());

    CDbConnection missing(CDbConnection::nextName(QStringLiteral("t")));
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
    EXPECT_EQ(scalar(m_connection.database(), QStringLiteral("PRAGMA busy_timeout")).toInt(),
        CDbConnection::busyTimeoutMs());

    QString theirs;
    bool open = false;
    QString journal;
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
    int stage = 0;
    QString theirs;
    std::thread thread([&] {
        theirs = connection->database().connectionName();
        std::unique_lock<std::mutex> lock(mutex);
        stage = 1;
        changed.notify_all();
        changed.wait(lock, [&] { return stage == 2; });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stage == 1; });
    }
    EXPECT_TRUE(QSqlDatabase::contains(mine));
    EXPECT_TRUE(QSqlDatabase::contains(theirs));
    delete connection;
    EXPECT_FALSE(QSqlDatabase::contains(mine));
    EXPECT_FALSE(QSqlDatabase::contains(theirs));
    {
        std::lock_guard<std::mutex> lock(mutex);
        stage = 2;
    }
    changed.notify_all();
    thread.join();
}

TEST_F(DbConnectionTest, CloseReachesTheOtherThreadsAtTheirNextUse)
{
    m_connection.close();
    EXPECT_FALSE(m_connection.isOpen());
    bool open = true;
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
        seen = scalar(m_connection.database(), QStringLiteral("select count(*) from t")).toInt();
    });
    EXPECT_FALSE(committed);
    EXPECT_EQ(seen, 0);

    ASSERT_TRUE(m_connection.rollbackTransaction());
    EXPECT_EQ(rows(), 0);
}

TEST_F(DbConnectionTest, GuardRollsBackUnlessCommitted)
{
    {
        CDbTransaction transaction(&m_connection);
        ASSERT_TRUE(transaction.isActive());
        QSqlQuery(m_connection.database()).exec(QStringLiteral("insert into t values (1, 'a')"));
    }
    EXPECT_EQ(rows(), 0);
    {
        CDbTransaction transaction(&m_connection);
        QSqlQuery(m_connection.database()).exec(QStringLiteral("insert into t values (1, 'a')"));
        EXPECT_TRUE(transaction.commit());
        EXPECT_FALSE(transaction.isActive());
    }
    EXPECT_EQ(rows(), 1);
}

TEST_F(DbConnectionTest, TwoThreadsWriteInTransactionsAtOnce)
{
    const int perThread = 300;
    const auto writer = [&](int base, bool *ok) {
        *ok = m_connection.beginTransaction();
        for (int i = 0; i < perThread && *ok; ++i) {
            QSqlQuery query = m_connection.cachedQuery(
                QStringLiteral("insert into t (k, v) values (?, ?)"), ok);
            query.bindValue(0, base + i);
            query.bindValue(1, QStringLiteral("row"));
            *ok = *ok && query.exec();
        }
        *ok = *ok && m_connection.commitTransaction();
    };
    bool firstOk = false;
    bool secondOk = false;
    std::thread first(writer, 0, &firstOk);
    std::thread second(writer, perThread, &secondOk);
    first.join();
    second.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
    EXPECT_EQ(rows(), 2 * perThread);
    EXPECT_EQ(scalar(m_connection.database(), QStringLiteral("select count(distinct k) from t")).toInt(),
        2 * perThread);
}

TEST_F(DbConnectionTest, CachedQueryIsPreparedOncePerThread)
{
    bool prepared = false;
    QSqlQuery first = m_connection.cachedQuery(QStringLiteral("insert into t values (?, ?)"), &prepared);
    ASSERT_TRUE(prepared);
    first.bindValue(0, 1);
    first.bindValue(1, QStringLiteral("a"));
    ASSERT_TRUE(first.exec());
    QSqlQuery again = m_connection.cachedQuery(QStringLiteral("insert into t values (?, ?)"), &prepared);
    ASSERT_TRUE(prepared);
    again.bindValue(0, 2);
    again.bindValue(1, QStringLiteral("b"));
    ASSERT_TRUE(again.exec());
    EXPECT_EQ(rows(), 2);

    QSqlQuery broken = m_connection.cachedQuery(QStringLiteral("insert into nowhere values (?)"), &prepared);
    EXPECT_FALSE(prepared);
    EXPECT_FALSE(broken.exec());
}
