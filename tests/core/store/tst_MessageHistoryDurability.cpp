// What the message history does when a write fails: a failed row or commit keeps its messages
// for the next flush, a failed look-up stores no duplicate, rows keep the order they came in,
// a batch is one transaction with the other stores' writes, the own messages are written within
// the flush delay, and nothing half-done is committed at close.
#include "StoreTestSupport.h"

#include "runtime/database/CDbConnection.h"
#include "store/CJIDItem.h"
#include "store/CMessageHistoryItems.h"
#include "store/CMessageNotificationManager.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QFile>
#include <QSqlQuery>
#include <QThread>

using namespace storetest;

namespace {

// The tests write through the store and look at the result through raw, a second connection to the
// same file. That one sees only what has been committed, which is how a test tells a cached
// message from a stored one.
class HistoryDurability : public SignedInStoreTest
{
protected:
    // Counts rows instead of asking whether one exists, so that 1 means both stored and not stored
    // twice.
    int rowsOf(const QString &id)
    {
        return raw->count(
            QStringLiteral("SELECT COUNT(*) FROM HistoryMessages WHERE MsgID=?"), { id });
    }
    // A trigger that fails the insert of the messages whose id begins with "bad".
    void failInserts(const char *raise = "ABORT")
    {
        // With ABORT only the failing insert is undone and the transaction goes on, so other rows
        // of the same flush can still be committed.
        ASSERT_TRUE(
            raw->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON HistoryMessages "
                                     "WHEN NEW.MsgID LIKE 'bad%' BEGIN SELECT RAISE(%1, "
                                     "'disk I/O error'); END")
                          .arg(QLatin1String(raise))));
    }
    // Must follow failInserts: the statement fails when there is no trigger of that name.
    void acceptInserts() { ASSERT_TRUE(raw->exec(QStringLiteral("DROP TRIGGER refuse"))); }
};

} // namespace

TEST_F(HistoryDurability, AFailedRowStaysCachedReadableAndIsWrittenOnceLater)
{
    failInserts();
    add(message("good", "bob", "alice", "p2p", stamp(0), "first"));
    add(message("bad1", "bob", "alice", "p2p", stamp(1), "second"));
    kxtest::MessageCapture capture;
    EXPECT_FALSE(history()->saveCacheToDB());
    capture.stop();
    // The good row is committed although the other one in the same flush was refused; only the
    // refused message stays in the cache.
    EXPECT_EQ(storedIds(), QStringList { "good" });
    EXPECT_EQ(history()->getCachedMessageCount(), 1);
    EXPECT_GE(history()->getFlushFailureCount(), 1);
    // The log has to name both the message and the database's reason.
    EXPECT_TRUE(capture.text().contains("bad1")) << qPrintable(capture.text());
    EXPECT_TRUE(capture.text().contains("disk I/O error")) << qPrintable(capture.text());
    // Still the user's: found and read from the cache.
    EXPECT_TRUE(history()->checkMessageHistoryExist("bad1"));
    // The returned item belongs to the caller.
    std::unique_ptr<CMessageItem> cached(history()->getMessageHistoryItem("bad1"));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->m_strBody, "second");

    acceptInserts();
    EXPECT_TRUE(history()->saveCacheToDB());
    EXPECT_EQ(storedIds(), (QStringList { "good", "bad1" }));
    EXPECT_EQ(history()->getCachedMessageCount(), 0);
    // A flush with an empty cache succeeds and writes nothing, so bad1 still has one row.
    EXPECT_TRUE(history()->saveCacheToDB());
    EXPECT_EQ(rowsOf("bad1"), 1);
}

// In the first case RAISE(ROLLBACK) ends the transaction in the middle of the flush and takes the
// earlier insert with it. In the second each insert works, but the trigger adds a reference to
// parent 999, which does not exist. The constraint is deferred, so the error only comes at COMMIT.
TEST_F(HistoryDurability, ACommitThatFailsKeepsTheWholeBatch)
{
    const struct
    {
        const char *name;
        // foreign_keys is a setting of one connection. Set through raw it would have no effect on
        // the store's own writes.
        QStringList setup; // on the store's own connection
        QStringList repair;
    } cases[] = {
        { "a write ends the transaction",
            { "CREATE TRIGGER refuse BEFORE INSERT ON HistoryMessages WHEN NEW.MsgID LIKE 'bad%' "
              "BEGIN SELECT RAISE(ROLLBACK, 'disk I/O error'); END" },
            { "DROP TRIGGER refuse" } },
        { "the commit itself fails",
            { "PRAGMA foreign_keys=ON", "CREATE TABLE Parent (y INTEGER PRIMARY KEY)",
                "CREATE TABLE Guard (x REFERENCES Parent(y) DEFERRABLE INITIALLY DEFERRED)",
                "CREATE TRIGGER guard AFTER INSERT ON HistoryMessages WHEN NEW.MsgID LIKE 'bad%' "
                "BEGIN INSERT INTO Guard VALUES (999); END" },
            { "DROP TRIGGER guard" } },
    };
    // Gives each case its own ids, ok-0 and bad-0, then ok-1 and bad-1, because the rows of the
    // first case stay in the file.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QSqlQuery own(history()->getDBConn()->database());
        for (const QString &sql : c.setup)
            ASSERT_TRUE(own.exec(sql)) << qPrintable(sql);
        const QString a = QStringLiteral("ok-%1").arg(n);
        const QString b = QStringLiteral("bad-%1").arg(n++);
        add(message(a, "bob", "alice", "p2p", stamp(0)));
        add(message(b, "bob", "alice", "p2p", stamp(1)));
        EXPECT_FALSE(history()->saveCacheToDB());
        EXPECT_EQ(rowsOf(a), 0);
        EXPECT_EQ(rowsOf(b), 0);
        // Both messages must be kept, also the one whose insert had worked, because its row went
        // with the transaction. Dropping a message from the cache before the commit succeeds would
        // lose it.
        EXPECT_EQ(history()->getCachedMessageCount(), 2);
        for (const QString &sql : c.repair)
            ASSERT_TRUE(own.exec(sql)) << qPrintable(sql);
        EXPECT_TRUE(history()->saveCacheToDB());
        EXPECT_EQ(rowsOf(a), 1);
        EXPECT_EQ(rowsOf(b), 1);
    }
}

TEST_F(HistoryDurability, RowsOfOneFlushKeepTheOrderTheyCameIn)
{
    // Ids that do not sort as text, all in the same second.
    const QStringList arrived { "srv-9", "srv-10", "srv-11", "srv-100", "srv-2" };
    for (const QString &id : arrived)
        add(message(id, "bob", "alice", "p2p", stamp(0)));
    ASSERT_TRUE(history()->saveCacheToDB());
    EXPECT_EQ(storedIds(), arrived);

    CMessageHistoryItems page;
    // With -1 the query gives all five messages on one page.
    page.m_nPageCount = -1;
    history()->getMessageHistoryItems("bob", JID_TYPE_USER, page);
    QStringList read;
    for (CMessageItem *item : page.m_listItems)
        read << item->m_strMsgID;
    qDeleteAll(page.m_listItems);
    // Reading through the store must keep the order too, not only the rows in the file.
    EXPECT_EQ(read, arrived);
}

TEST_F(HistoryDurability, AMessageWhoseLookUpFailedIsNeitherLostNorStoredTwice)
{
    add(message("dup", "bob", "alice", "p2p", stamp(0), "first copy"));
    ASSERT_TRUE(history()->saveCacheToDB());
    // The checkpoint moves the logged pages into the main file and empties the log. Otherwise the
    // store could read the index page from the log and never meet the damage.
    ASSERT_TRUE(raw->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));

    // The index the look-up reads goes bad under the open file (a failing disk).
    const int page = raw->count(QStringLiteral("PRAGMA page_size"));
    // With a single message the index fits on its root page, so spoiling that page spoils every
    // look-up by id.
    const int root = raw->count(
        QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='message_msgid_idx'"));
    QFile file(historyPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(qint64(root - 1) * page));
    // The intact page is kept to be written back later, when the disk is to read again.
    const QByteArray good = file.read(page);
    ASSERT_TRUE(file.seek(qint64(root - 1) * page));
    // A page filled with one repeated byte is not a valid index page, so reading it gives an error
    // and not an empty result.
    ASSERT_EQ(file.write(QByteArray(page, '\xA5')), page);
    ASSERT_TRUE(file.flush());
    // Another connection's write makes the store read the file again.
    ASSERT_TRUE(raw->exec(QStringLiteral("INSERT INTO MessageImages VALUES ('x', 1)")));

    // A failed look-up has an answer of its own. The plain yes-or-no question below cannot tell it
    // from an absent message.
    EXPECT_EQ(history()->lookupMessage("dup"), CMessageHistoryManager::LookupFailed);
    // A caller that asks the plain question and takes "no" for "absent" adds it again.
    EXPECT_FALSE(history()->checkMessageHistoryExist("dup"));
    // The body differs from the stored one, so the last check can tell which copy survived.
    CMessageItem again = message("dup", "bob", "alice", "p2p", stamp(0), "second copy");
    history()->addMessageHistory(&again);
    CMessageItem fresh = message("fresh", "bob", "alice", "p2p", stamp(1));
    history()->addMessageHistory(&fresh, true);
    // While the index cannot be read, the store cannot know whether a message is already in the
    // file. It writes neither and keeps both, the repeated one and the new one.
    EXPECT_FALSE(history()->saveCacheToDB());
    EXPECT_EQ(history()->getCachedMessageCount(), 2);

    // The disk reads again.
    ASSERT_TRUE(file.seek(qint64(root - 1) * page));
    ASSERT_EQ(file.write(good), page);
    ASSERT_TRUE(file.flush());
    // As above, a write from the other connection makes the store give up its cached pages and see
    // the restored one.
    ASSERT_TRUE(raw->exec(QStringLiteral("INSERT INTO MessageImages VALUES ('y', 1)")));
    // The look-up now finds dup in the file, so its second copy is dropped, while fresh is
    // inserted. Both leave the cache.
    EXPECT_TRUE(history()->saveCacheToDB());
    EXPECT_EQ(rowsOf("dup"), 1);
    EXPECT_EQ(rowsOf("fresh"), 1);
    EXPECT_EQ(raw->rows(QStringLiteral("SELECT Body FROM HistoryMessages WHERE MsgID='dup'")),
        QStringList { "first copy" });
    EXPECT_EQ(history()->getCachedMessageCount(), 0);
}

TEST_F(HistoryDurability, ABatchIsOneTransactionWithTheUnreadEntriesAndSessions)
{
    history()->beginBatch();
    CMessageItem m = message("b1", "bob", "alice", "p2p", stamp(0), "in a push");
    add(m);
    // Adds the unread entry and the session for the message. Within a batch these writes wait for
    // endBatch like the message itself.
    account->recordArrival(m);
    // Nothing of the batch is in the file before its end.
    EXPECT_EQ(raw->count(QStringLiteral("SELECT COUNT(*) FROM HistoryMessages")), 0);
    EXPECT_EQ(raw->count(QStringLiteral("SELECT COUNT(*) FROM NewMessages")), 0);
    EXPECT_EQ(raw->count(QStringLiteral("SELECT COUNT(*) FROM RecentSessions")), 0);
    EXPECT_TRUE(history()->endBatch());
    EXPECT_EQ(storedIds(), QStringList { "b1" });
    EXPECT_EQ(raw->rows(QStringLiteral("SELECT JID, MsgID, PromptFlag FROM NewMessages")),
        QStringList { "bob|b1|1" });
    // The session takes the body of the message as its content.
    EXPECT_EQ(raw->rows(QStringLiteral("SELECT JID, Content FROM RecentSessions")),
        QStringList { "bob|in a push" });

    // A batch whose write fails keeps everything for the next flush.
    failInserts();
    history()->beginBatch();
    CMessageItem bad = message("bad2", "carol", "alice", "p2p", stamp(1), "refused");
    add(bad);
    account->recordArrival(bad);
    // The refused message makes the whole batch report a failure. Its unread entry must still be
    // there after the later flush, as the count below shows.
    EXPECT_FALSE(history()->endBatch());
    acceptInserts();
    EXPECT_TRUE(history()->saveCacheToDB());
    EXPECT_EQ(rowsOf("bad2"), 1);
    EXPECT_EQ(raw->count(QStringLiteral("SELECT COUNT(*) FROM NewMessages WHERE MsgID='bad2'")), 1);

    // A muted group's message is recorded without a prompt; what the user sent gets no entry.
    CSetCacheParam cache;
    CSetCacheParam::MuteMap groups;
    // The value is not "a", so the group is muted silently and not folded.
    groups["1234567890123456"] = "1";
    cache.setGroups(groups);
    account->setUserCacheInfo(cache);
    CMessageItem muted = message("g1", "carol", "1234567890123456", "team_g", stamp(2));
    CMessageItem mine = message("mine", "alice", "bob", "p2p", stamp(3));
    // These two calls are made outside a batch, so their rows can be read at once. The messages
    // themselves are not added to the history.
    account->recordArrival(muted);
    account->recordArrival(mine);
    // The entry stands under the group's id and not under the sender carol, with prompt flag 0.
    // The query asks for both ids but gets one row, since alice is the signed-in user and her own
    // message is not unread.
    EXPECT_EQ(raw->rows(QStringLiteral("SELECT JID, PromptFlag FROM NewMessages WHERE MsgID IN "
                                       "('g1', 'mine')")),
        QStringList { "1234567890123456|0" });
}

TEST_F(HistoryDurability, AMessageAddedOutsideABatchIsWrittenWithinTheFlushDelay)
{
    EXPECT_EQ(history()->flushDelayMs(), 1000);
    // The normal second is shortened to 20 ms so that the test need not wait for it.
    history()->setFlushDelayMs(20);
    add(message("sent", "alice", "bob", "p2p", stamp(0), "my own"));
    EXPECT_EQ(rowsOf("sent"), 0);
    // Nothing here calls a save; the row has to appear through the delayed flush alone.
    EXPECT_TRUE(kxtest::waitUntil([&] { return rowsOf("sent") == 1; }));

    // A flush that fails is tried again by itself, later each time.
    failInserts();
    add(message("bad3", "alice", "bob", "p2p", stamp(1)));
    // The first failure is the delayed flush and the second can only be a retry, since the test
    // asks for no flush itself.
    EXPECT_TRUE(kxtest::waitUntil([&] { return history()->getFlushFailureCount() >= 2; }));
    acceptInserts();
    // Once the trigger is gone, the next retry writes the message without any further call.
    EXPECT_TRUE(kxtest::waitUntil([&] { return rowsOf("bad3") == 1; }));
    EXPECT_EQ(history()->getCachedMessageCount(), 0);
}

TEST_F(HistoryDurability, ClosingRollsBackATransactionLeftOpen)
{
    history()->beginTranscation();
    // The query uses the store's own connection, so its insert belongs to the transaction just
    // begun.
    QSqlQuery own(history()->getDBConn()->database());
    ASSERT_TRUE(own.exec(QStringLiteral("INSERT INTO MessageImages VALUES ('half', 1)")));
    // Destroying the account closes the connection without an end of the transaction. raw stays
    // open and must not find the half-done row.
    account.reset();
    EXPECT_EQ(raw->count(QStringLiteral("SELECT COUNT(*) FROM MessageImages")), 0);
}

TEST_F(HistoryDurability, WritesFromAnotherThreadAreRefusedReadsAnswered)
{
    add(message("stored", "bob", "alice", "p2p", stamp(0), "from the file"));
    // The flush empties the cache, so the other thread has to read this message from the file.
    ASSERT_TRUE(history()->saveCacheToDB());
    CMessageItem m = message("elsewhere", "bob", "alice", "p2p", stamp(0));
    // Both flags start as true, so the false values expected below also prove that the thread ran.
    bool connection = true;
    bool flushed = true;
    QString read;
    QString partner;
    kxtest::MessageCapture capture;
    // The thread writes into local variables by reference. They are read only after wait has
    // returned, so no lock is needed.
    QThread *other = QThread::create([&] {
        history()->addMessageHistory(&m);
        // The connection is not handed out to another thread; the getter gives null there.
        connection = history()->getDBConn() != nullptr;
        flushed = history()->saveCacheToDB();
        std::unique_ptr<CMessageItem> item(history()->getMessageHistoryItem("stored"));
        read = item ? item->m_strBody : QString();
        // Looking up a conversation partner is a read as well, so it is answered from the other
        // thread.
        std::unique_ptr<CJIDItem> jid(history()->getJidItem("bob"));
        partner = jid ? jid->m_strName : QString();
    });
    other->start();
    other->wait();
    delete other;
    capture.stop();
    EXPECT_FALSE(connection);
    EXPECT_FALSE(flushed);
    // A refused add does not reach the cache either, so no later flush on the right thread would
    // write it.
    EXPECT_EQ(history()->getCachedMessageCount(), 0);
    EXPECT_TRUE(capture.text().contains("refused")) << qPrintable(capture.text());
    EXPECT_EQ(read, "from the file");
    EXPECT_EQ(partner, "N(bob)");
}
