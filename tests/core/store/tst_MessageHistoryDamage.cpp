// A history file that is damaged or held by another program at sign-in: what is kept, what is
// copied into the new file, what the log says, and that a new message is then stored and read
// back.
#include "StoreTestSupport.h"

#include "runtime/database/CDbConnection.h"
#include "store/CMessageNotificationManager.h"
#include "store/CRecentSessionManager.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace storetest;

namespace {

// The number has to be large enough for the messages to fill more than four leaf pages of the
// table and at least two of the index; the page cases below assert this before they damage a page.
const int kMessages = 400;

// The first four kinds change the bytes of the file. Locked leaves them alone and only keeps the
// file from being opened.
enum class Damage { Truncated, HeaderFlipped, TablePageFlipped, IndexPageFlipped, Locked };

class HistoryDamage : public StoreTest
{
protected:
    // A history of kMessages messages of bob's, three of them unread, and two conversations.
    void writeHistory()
    {
        signIn();
        // The batch collects the messages, and endBatch writes them together.
        history()->beginBatch();
        for (int i = 0; i < kMessages; ++i) {
            // The number is padded to four digits, as in m0007, so that the text order of the ids
            // is the order of arrival. The order check at the end relies on it.
            const QString id = QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0'));
            // Twelve repeats make a body of at least 120 characters, which spreads the table over
            // many pages.
            const QString body = QStringLiteral("message %1 ").arg(i).repeated(12);
            // Odd numbers come from bob and even ones from carol.
            CMessageItem m = message(id, i % 2 ? "bob" : "carol", "alice", "p2p", stamp(i), body);
            history()->addMessageHistory(&m);
            bodies.insert(id, body);
            // Messages 397 to 399 are recorded as arrivals. They come from bob, carol and bob,
            // which gives the three unread entries and the two sessions.
            if (i >= kMessages - 3)
                account->recordArrival(m);
        }
        ASSERT_TRUE(history()->endBatch());
        account->saveDB();
        // The account is destroyed to close the file before a test damages it. The new one is not
        // signed in, so the next sign-in has to open the file afresh.
        account.reset();
        account = std::make_unique<CUserAccount>(&host);
        context.account = account.get();
    }
    // The pages of a table or index, in file order.
    QList<int> pagesOf(const QString &name, const QString &type)
    {
        // dbstat is a virtual table of SQLite that lists the pages of each table and index; the
        // SQLite in use has to be built with it.
        RawDb raw(historyPath());
        QList<int> pages;
        for (const QString &row : raw.rows(
                 QStringLiteral("SELECT pageno FROM dbstat WHERE name=? AND pagetype=? ORDER BY "
                                "pageno"),
                 { name, type }))
            pages << row.toInt();
        return pages;
    }
    int pageSize()
    {
        RawDb raw(historyPath());
        return raw.count(QStringLiteral("PRAGMA page_size"));
    }
    void flipPage(int page, int size)
    {
        QFile file(historyPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // SQLite counts pages from 1, so page 3 of 4096 bytes begins at 8192.
        ASSERT_TRUE(file.seek(qint64(page - 1) * size));
        QByteArray bytes = file.read(size);
        // Inverting the bits changes every byte, whatever the page held.
        for (char &c : bytes)
            c = char(~c);
        // The read moved the position to the end of the page, so it has to be set back before
        // writing.
        ASSERT_TRUE(file.seek(qint64(page - 1) * size));
        ASSERT_EQ(file.write(bytes), size);
    }

    // The body written for each id, to compare with what is read from the new file.
    QMap<QString, QString> bodies;
};

} // namespace

TEST_F(HistoryDamage, WhatIsKeptCopiedAndLogged)
{
    const struct
    {
        const char *name;
        Damage damage;
        // Truncation loses an unknown part, so any number from 1 to 399 passes. One table page may
        // cost between 1 and 40 messages. A broken header or index page holds no message, so all
        // 400 must come along.
        int minMessages; // copied into the new file (or kept, for a locked file)
        int maxMessages;
        bool otherRows; // the unread entries and sessions came along
    } cases[] = {
        { "truncated", Damage::Truncated, 1, kMessages - 1, false },
        { "header flipped", Damage::HeaderFlipped, kMessages, kMessages, true },
        { "one table page flipped", Damage::TablePageFlipped, kMessages - 40, kMessages - 1, true },
        { "one index page flipped", Damage::IndexPageFlipped, kMessages, kMessages, true },
        { "locked by another program", Damage::Locked, kMessages, kMessages, true },
    };
    const int busyBefore = CDbConnection::busyTimeoutMs();
    // A short wait keeps the locked case from using up the normal timeout. The setting is static
    // and outlives this test, so the old value is put back at the end.
    CDbConnection::setBusyTimeoutMs(200);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The account goes first because it holds files open in the directory that is removed
        // next. Each case then starts from an empty directory.
        account.reset();
        QDir(host.root()).removeRecursively();
        bodies.clear();
        account = std::make_unique<CUserAccount>(&host);
        context.account = account.get();
        writeHistory();
        ASSERT_TRUE(QFileInfo::exists(historyPath()));
        // With no write-ahead log left, the whole history is in the main file, and the log cannot
        // make good the damage done to it.
        ASSERT_FALSE(QFileInfo::exists(historyPath() + "-wal"));
        const QByteArray before = kxtest::readFile(historyPath());

        // The page size and the page lists are asked for before the damage, while the file can
        // still be queried.
        const int size = pageSize();
        QProcess holder;
        switch (c.damage) {
        case Damage::Truncated:
            ASSERT_TRUE(QFile::resize(historyPath(), before.size() / 2));
            break;
        case Damage::HeaderFlipped:
            // Only the first 16 bytes are inverted, the signature that marks a file as an SQLite
            // database. The pages behind it stay intact.
            flipPage(1, 16);
            break;
        case Damage::TablePageFlipped: {
            const QList<int> leaves = pagesOf("HistoryMessages", "leaf");
            ASSERT_GT(leaves.size(), 4);
            // A leaf from the middle is taken, so rows before and after the gap have to be
            // recovered. With 20 leaves it would be the one at position 10.
            flipPage(leaves.at(leaves.size() / 2), size);
            break;
        }
        case Damage::IndexPageFlipped: {
            const QList<int> leaves = pagesOf("message_msgid_idx", "leaf");
            ASSERT_GE(leaves.size(), 2);
            // The index only repeats ids that the table also holds, so the messages can all be
            // copied without it.
            flipPage(leaves.at(leaves.size() / 2), size);
            break;
        }
        case Damage::Locked:
            // The lock is held by a separate process, as another program would hold it. It prints
            // a line once it has the lock, and the test must not sign in before that.
            holder.start(QStringLiteral(KX_LOCKHOLDER_PROGRAM), { historyPath() });
            ASSERT_TRUE(holder.waitForStarted());
            // The wait also ends when the holder exits, so a holder that failed to start its work
            // shows its error text at the next check.
            ASSERT_TRUE(kxtest::waitUntil(
                [&] { return holder.canReadLine() || holder.state() == QProcess::NotRunning; }));
            ASSERT_EQ(holder.readLine(), QByteArray("locked\n"))
                << holder.readAllStandardError().toStdString();
            break;
        }
        // Taken after the damage, to compare byte for byte with the file that is kept.
        const QByteArray damaged = kxtest::readFile(historyPath());

        kxtest::MessageCapture capture;
        // The log is captured around the sign-in alone, so the text checked below comes from
        // opening the file.
        const bool opened = account->changeCurrentAccount("alice", "pw", 1);
        capture.stop();
        // The suffix is the time of the test clock, 2026-01-02 10:00:00, written as digits.
        const QString kept = historyPath() + QStringLiteral(".unreadable-20260102100000");

        if (c.damage == Damage::Locked) {
            // Not damage: the file stays, untouched, and the history stays closed.
            EXPECT_FALSE(opened);
            EXPECT_EQ(history()->getDBConn(), nullptr);
            EXPECT_FALSE(QFileInfo::exists(kept));
            EXPECT_TRUE(capture.text().contains("locked")) << qPrintable(capture.text());
            EXPECT_FALSE(capture.text().contains("damaged")) << qPrintable(capture.text());
            // The line and the closed channel tell the holder to end. Its exit is awaited so that
            // the lock is gone before the file is read and the user signs in again.
            holder.write("done\n");
            holder.closeWriteChannel();
            ASSERT_TRUE(holder.waitForFinished());
            EXPECT_EQ(kxtest::readFile(historyPath()), damaged);
            // The next sign-in finds everything.
            account.reset();
            // From here the locked case takes the same checks as the others, with a new account on
            // the untouched file.
            account = std::make_unique<CUserAccount>(&host);
            context.account = account.get();
            ASSERT_TRUE(account->changeCurrentAccount("alice", "pw", 1));
        } else {
            EXPECT_TRUE(opened);
            ASSERT_TRUE(history()->getDBConn());
            EXPECT_EQ(kxtest::readFile(kept), damaged) << "the damaged file is kept as it was";
            EXPECT_TRUE(capture.text().contains("damaged")) << qPrintable(capture.text());
            EXPECT_TRUE(capture.text().contains(kept)) << qPrintable(capture.text());
        }

        {
            RawDb raw(historyPath());
            const QStringList rows
                = raw.rows(QStringLiteral("SELECT MsgID, Body FROM HistoryMessages ORDER BY ID"));
            EXPECT_GE(rows.size(), c.minMessages);
            EXPECT_LE(rows.size(), c.maxMessages);
            QString last;
            for (const QString &row : rows) {
                // The columns of a row are joined with a bar. The id is the part before the first
                // one, and the body is all the rest, so a bar within a body would do no harm.
                const QString id = row.section(QLatin1Char('|'), 0, 0);
                EXPECT_EQ(row.section(QLatin1Char('|'), 1), bodies.value(id)) << qPrintable(id);
                // The comparison is strict, so a message copied twice fails as well as one out of
                // order. The empty start value lets the first row pass.
                EXPECT_LT(last, id) << "rows keep their order";
                last = id;
            }
            if (c.otherRows) {
                EXPECT_EQ(raw.count(QStringLiteral("SELECT COUNT(*) FROM NewMessages")), 3);
                EXPECT_EQ(raw.count(QStringLiteral("SELECT COUNT(*) FROM RecentSessions")), 2);
            }
        }
        // The file has been checked; this asks the account, which must have loaded the copied
        // entries at sign-in.
        if (c.otherRows) {
            EXPECT_EQ(account->getMessageNotificationManager()->getAllNewMessageItems().size(), 3);
        }

        // The history goes on: a new message is stored and read back, the file is whole.
        CMessageItem fresh = message("fresh", "bob", "alice", "p2p", stamp(kMessages), "after");
        history()->addMessageHistory(&fresh);
        ASSERT_TRUE(history()->saveCacheToDB());
        std::unique_ptr<CMessageItem> back(history()->getMessageHistoryItem("fresh"));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_strBody, "after");
        RawDb raw(historyPath());
        // integrity_check answers with the single row "ok" when it finds no fault, otherwise with
        // one row for each problem.
        EXPECT_EQ(raw.rows(QStringLiteral("PRAGMA integrity_check")), QStringList { "ok" });
    }
    // Gives the tests that follow their normal waiting time back.
    CDbConnection::setBusyTimeoutMs(busyBefore);
}
