// Writes of the message history: the cache and its flush, the stored form, changes of one
// message and of many, and the JIDs.
#include "StoreTestSupport.h"

#include "servicenumbers/CPortalServiceJids.h"
#include "store/CJIDItem.h"
#include "runtime/CUtil.h"
#include "store/CMessageHistoryItems.h"
#include "store/StoreDbFile.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace storetest;

namespace {

class HistoryWrites : public SignedInStoreTest
{
};

class FakePortal : public IPortalServiceJids
{
public:
    QString portalServiceJID(int type) const override
    {
        return type == 10 ? QStringLiteral("service_no==todo") : QString();
    }
    QStringList allPortalServiceJIDs() const override
    {
        // The quote and the SQL text in the second JID would end a string literal early if the
        // name were pasted into a statement as it is.
        return { QStringLiteral("service_no==todo"), QStringLiteral("it's'; DROP TABLE x;--") };
    }
};

} // namespace

TEST_F(HistoryWrites, TextsRoundTripThroughTheStoredForm)
{
    // The texts strain the stored form with quotes, SQL, markup, JSON and non-ASCII letters. The
    // third already holds an entity for the ampersand, which must come back as the entity and not
    // as a bare ampersand.
    const QString texts[] = {
        QStringLiteral("it's"),
        QStringLiteral("'; DROP TABLE HistoryMessages; --"),
        QStringLiteral("<b>bold</b> &amp; <i>\"quoted\"</i>"),
        QStringLiteral("{\"text\":\"O'Brien\"}"),
        QStringLiteral("中文 'quote' ☃"),
    };
    int n = 0;
    for (const QString &text : texts) {
        SCOPED_TRACE(qPrintable(text));
        const QString id = QStringLiteral("t%1").arg(n++);
        CMessageItem m = message(id, "bob", "alice", "p2p", stamp(0), text);
        m.m_listAtMembers = QStringList { "o'neil", "alice" };
        m.m_listReadedMembers = QStringList { "o'neil" };
        add(m);
        history()->saveCacheToDB();
        const QStringList row = raw->rows(
            QStringLiteral("SELECT Body, MsgAtMembers, MsgReadedMembers FROM HistoryMessages "
                           "WHERE MsgID=?"),
            { id });
        ASSERT_EQ(row.size(), 1);
        // The row arrives as one string with its columns joined by a bar, so this check covers the
        // body and both member lists. A quote is stored as an entity, as the rows expected in
        // OneMessageChangesTheCachedCopyOrTheRow show.
        EXPECT_FALSE(row.first().contains(QLatin1Char('\''))) << qPrintable(row.first());

        std::unique_ptr<CMessageItem> back(history()->getMessageHistoryItem(id));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_strBody, text);
        EXPECT_EQ(back->m_listAtMembers, m.m_listAtMembers);
        EXPECT_EQ(back->m_listReadedMembers, m.m_listReadedMembers);
    }
    // Five texts make five rows: the SQL in the second one has neither dropped the table nor cost
    // a row.
    EXPECT_EQ(raw->count(QStringLiteral("SELECT COUNT(*) FROM HistoryMessages")), int(n));
}

// The cache holds 500 messages. The add that finds it full first writes those 500 out and then
// keeps the new one, so the count goes from 500 to 1, not to 0 or 501.
TEST_F(HistoryWrites, The501stMessageFlushesTheCacheInArrivalOrder)
{
    QStringList ids;
    for (int i = 0; i < 501; ++i)
        ids << QStringLiteral("id%1").arg(i, 4, 10, QLatin1Char('0'));
    // Shuffling makes id order differ from arrival order, so a flush sorted by id would fail. The
    // last id is left out of the shuffle, which keeps id0500 as the 501st message. The fixed seed
    // gives the same order on every run of one build.
    std::shuffle(ids.begin(), ids.end() - 1, std::mt19937(7));

    for (int i = 0; i < 500; ++i)
        add(message(ids.at(i), "bob", "alice", "p2p", stamp(i)));
    EXPECT_EQ(history()->getCachedMessageCount(), 500);
    EXPECT_EQ(raw->count(QStringLiteral("SELECT COUNT(*) FROM HistoryMessages")), 0);

    add(message(ids.at(500), "bob", "alice", "p2p", stamp(500)));
    EXPECT_EQ(history()->getCachedMessageCount(), 1);
    EXPECT_EQ(storedIds(), ids.mid(0, 500));
    EXPECT_TRUE(history()->checkMessageHistoryExist(ids.at(500)));
    EXPECT_TRUE(history()->checkMessageHistoryExist(ids.at(3)));
}

TEST_F(HistoryWrites, AddingTwiceKeepsOneMessageWithTheLatestContent)
{
    CMessageItem m = message("dup", "bob", "alice", "p2p", stamp(0), "first");
    m.m_nReadedFlag = 1; // a copy never takes the read flag
    add(m);
    // The 1 in the final row comes from this call. The second add replaces the body of the cached
    // message but leaves its read flag alone.
    history()->updateMessageReadedState({ "dup" }, 1);
    m.m_strBody = "second";
    add(m);
    history()->saveCacheToDB();
    EXPECT_EQ(raw->rows(QStringLiteral("SELECT Body, ReadedFlag FROM HistoryMessages")),
        QStringList { "second|1" });
}

// The partner is the other end of the conversation: the receiver of what alice sends, the sender
// of what she gets, and the group itself for a group message, so message d adds a row for the
// group. The last column tells the kinds apart: 1 for a person, 2 for a group, 16 for the service
// number, 14 for the message alice sends to herself.
TEST_F(HistoryWrites, ConversationPartnersGetOneJidRowEach)
{
    add(message("a", "alice", "bob", "p2p", stamp(0)));
    add(message("b", "alice", "bob", "p2p", stamp(1)));
    add(message("c", "carol", "alice", "p2p", stamp(2)));
    add(message("d", "carol", "1234567890123456", "team_g", stamp(3)));
    add(message("e", "service_no_42", "alice", "p2p", stamp(4), "{}", 7, 2));
    add(message("f", "alice", "alice", "p2p_pc", stamp(5)));
    history()->saveCacheToDB();
    // A partner already stored is not added again.
    add(message("g", "bob", "alice", "p2p", stamp(6)));
    // bob got his row in the first flush, so this one must recognise him across flushes and not
    // only among the messages it writes.
    history()->saveCacheToDB();
    EXPECT_EQ(raw->rows(QStringLiteral("SELECT Jid, Name, Type FROM JIDs ORDER BY ID")),
        (QStringList { "bob|N(bob)|1", "carol|N(carol)|1", "1234567890123456|N(1234567890123456)|2",
            "service_no_42|N(service_no_42)|16", "alice|N(alice)|14" }));
}

// The same calls run on one stored and one cached message and must end in equal rows. For the
// cached id the change stays in memory, which the count of 0 shows, and reaches the table with the
// next flush.
TEST_F(HistoryWrites, OneMessageChangesTheCachedCopyOrTheRow)
{
    CMessageItem stored = message("s", "bob", "alice", "p2p", stamp(0), "old");
    add(stored);
    history()->saveCacheToDB();
    CMessageItem cached = message("c", "bob", "alice", "p2p", stamp(1), "old");
    add(cached);

    CMessageItem content = message("x", "x", "x", "p2p", stamp(9), "new body it's");
    for (const QString &id : { QStringLiteral("s"), QStringLiteral("c") }) {
        SCOPED_TRACE(qPrintable(id));
        EXPECT_TRUE(history()->updateMessageState(id, 3));
        EXPECT_TRUE(history()->updateMessageCancelState(id, 1));
        EXPECT_TRUE(history()->updateMessageFileName(id, "/tmp/f.txt"));
        EXPECT_TRUE(history()->updateMessageContent(id, &content));
        // Without content the call reports true for the cached message and false for the stored
        // one. In both, the body set by the line before stays as it is.
        EXPECT_TRUE(history()->updateMessageContent(id, nullptr) == (id == "c"));
        EXPECT_TRUE(history()->updateReadedMembers(id, { "u1", "u'2" }));
        EXPECT_TRUE(history()->setMessageNotificationRead(id));
    }
    EXPECT_EQ(
        raw->count(QStringLiteral("SELECT COUNT(*) FROM HistoryMessages WHERE MsgID='c'")), 0);
    history()->saveCacheToDB();
    EXPECT_EQ(raw->rows(QStringLiteral("SELECT MsgID, MsgState, CancelFlag, FileName, Body, "
                                       "MsgReadedMembers, Receipt FROM HistoryMessages ORDER BY "
                                       "MsgID")),
        (QStringList { R"(c|3|1|/tmp/f.txt|new body it&apos;s|["u1","u&apos;2"]|2)",
            R"(s|3|1|/tmp/f.txt|new body it&apos;s|["u1","u&apos;2"]|2)" }));

    // An update that matches nothing still ran.
    EXPECT_TRUE(history()->updateMessageState("missing", 2));
    EXPECT_TRUE(history()->removeMessageHistoryItem("s"));
    EXPECT_FALSE(history()->checkMessageHistoryExist("s"));
}

TEST_F(HistoryWrites, GetMessageHistoryItemReadsTheCancelAndReadFlags)
{
    add(message("w", "bob", "alice", "p2p", stamp(0), "withdrawn text"));
    history()->updateMessageCancelState("w", 1);
    history()->updateMessageReadedState({ "w" }, 1);
    // The cached copy: its read flag is a new item's.
    std::unique_ptr<CMessageItem> cached(history()->getMessageHistoryItem("w"));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->m_nCancelFlag, 1);
    EXPECT_EQ(cached->m_nReadedFlag, 0);
    // The read flag was kept with the cached message although the copy handed out did not show it:
    // once flushed, the message is read back with 1.
    history()->saveCacheToDB();

    std::unique_ptr<CMessageItem> item(history()->getMessageHistoryItem("w"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->m_nCancelFlag, 1);
    EXPECT_EQ(item->m_nReadedFlag, 1);
    EXPECT_GT(item->m_nID, 0);
    EXPECT_NE(item->getMessageSimpleText(), "withdrawn text");
    // An empty id and an unknown id both give null, so a caller has to test the pointer before
    // using it.
    EXPECT_EQ(history()->getMessageHistoryItem(QString()), nullptr);
    EXPECT_EQ(history()->getMessageHistoryItem("none"), nullptr);
}

TEST_F(HistoryWrites, SendStatusMovesTheMessageToItsNewId)
{
    CMessageItem m = message("local", "alice", "bob", "p2p", "2026-01-02 09:00:00", "text");
    add(m);
    CMessageItem confirmed = m;
    confirmed.m_strStamp = "2026-01-02 09:00:05";
    EXPECT_TRUE(history()->updateMessageSendStatus("local", MSG_STATE_SENT, "server1", &confirmed));
    EXPECT_TRUE(history()->checkMessageHistoryExist("server1"));
    EXPECT_FALSE(history()->checkMessageHistoryExist("local"));

    // Stored: the row takes the new id, state, body and stamp.
    CMessageItem n = message("local2", "alice", "bob", "p2p", "2026-01-02 09:01:00", "draft");
    add(n);
    history()->saveCacheToDB();
    CMessageItem final = n;
    final.m_strBody = "final it's";
    final.m_strStamp = "2026-01-02 09:01:07";
    EXPECT_TRUE(history()->updateMessageSendStatus("local2", MSG_STATE_FAILED, "server2", &final));
    // Old and new id are equal and no message is passed, so only the state changes, from failed to
    // sent, which is 2 in the table. Body and stamp stay as the call before left them.
    EXPECT_TRUE(history()->updateMessageSendStatus("server2", MSG_STATE_SENT, "server2", nullptr));
    EXPECT_EQ(raw->rows(QStringLiteral("SELECT MsgID, MsgState, Body, Stamp FROM HistoryMessages "
                                       "ORDER BY MsgID")),
        (QStringList { "server1|2|text|2026-01-02 09:00:05",
            "server2|2|final it&apos;s|2026-01-02 09:01:07" }));
}

TEST_F(HistoryWrites, ReadStateOfManyMessages)
{
    add(message("r1", "bob", "alice", "p2p", stamp(0)));
    add(message("r2", "bob", "alice", "p2p", stamp(1)));
    history()->saveCacheToDB();
    add(message("r3", "bob", "alice", "p2p", stamp(2)));

    // Some cached: the cached ones change in memory and one update runs over all.
    EXPECT_TRUE(history()->updateMessageReadedState({ "r1", "r3" }, 1));
    EXPECT_EQ(raw->rows(QStringLiteral("SELECT MsgID FROM HistoryMessages WHERE ReadedFlag=1")),
        QStringList { "r1" });
    // All cached: no statement, so a stored row of the same id is not touched.
    EXPECT_TRUE(history()->updateMessageReadedState({ "r3" }, 1));
    history()->saveCacheToDB();
    EXPECT_EQ(raw->rows(QStringLiteral("SELECT MsgID FROM HistoryMessages WHERE ReadedFlag=1 "
                                       "ORDER BY MsgID")),
        (QStringList { "r1", "r3" }));

    // By receiver: cached items regardless of letter case, rows only where it matches.
    add(message("g1", "carol", "Group1", "team_g", stamp(3)));
    // This flush has to come between g1 and the next two, so that the update meets one row and two
    // cached items. The stored Group1 differs from group1 in case and stays at 0, while GROUP1 and
    // group1 in the cache both go to 1.
    history()->saveCacheToDB();
    add(message("g2", "carol", "GROUP1", "team_g", stamp(4)));
    add(message("g3", "carol", "group1", "team_g", stamp(5)));
    EXPECT_TRUE(history()->updateMessageReadedStateByJID("group1", 1));
    EXPECT_EQ(raw->count(QStringLiteral("SELECT COUNT(*) FROM HistoryMessages WHERE MsgID='g1' AND "
                                        "ReadedFlag=1")),
        0);
    history()->saveCacheToDB();
    EXPECT_EQ(raw->rows(QStringLiteral("SELECT MsgID, ReadedFlag FROM HistoryMessages WHERE "
                                       "MsgID LIKE 'g%' ORDER BY MsgID")),
        (QStringList { "g1|0", "g2|1", "g3|1" }));
}

// A person's history, removed or marked deleted, keeps the person's group messages and notices,
// the user's own devices and other people; the days keep the newer messages.
TEST_F(HistoryWrites, PersonsHistoryIsOneConversation)
{
#define GROUP "1234567890123456"
    struct Row
    {
        const char *id;
        const char *from;
        const char *to;
        const char *scene;
        qint64 age; // seconds before now
        int type;
    };
    // The age limit includes its own moment: with 30 days bob-cut, 2,592,000 seconds old, goes and
    // bob-new, at 2,591,999, stays. The rows from bob-in-group on share a person, a scene or an
    // age with bob's messages without belonging to his conversation.
    const Row rows[] = {
        { "bob-old", "bob", "alice", "p2p", 40 * kDay, 1 },
        { "bob-cut", "alice", "bob", "p2p", 30 * kDay, 1 }, // exactly at the cut-off
        { "bob-new", "bob", "alice", "p2p", 30 * kDay - 1, 1 }, // a second newer
        { "bob-recent", "alice", "bob", "p2p", 60, 1 },
        { "bob-in-group", "bob", GROUP, "team_g", 40 * kDay, 1 },
        { "bob-notice", "bob", GROUP, "team_g", 40 * kDay, 2 },
        { "own-device", "alice", "alice", "p2p_pc", 40 * kDay, 1 },
        { "carol", "carol", "alice", "p2p", 40 * kDay, 1 },
        { "to-carol", "alice", "carol", "p2p", 40 * kDay, 1 },
    };
    const struct
    {
        const char *name;
        const char *jid;
        int days;
        // Listed in id order, because both ways of collecting the result below sort by id.
        QStringList gone;
    } cases[] = {
        { "person, 30 days", "bob", 30, { "bob-cut", "bob-old" } },
        { "person, all", "bob", 0, { "bob-cut", "bob-new", "bob-old", "bob-recent" } },
        { "own id: the own devices", "alice", 0, { "own-device" } },
        { "group", GROUP, 0, { "bob-in-group", "bob-notice" } },
    };
    for (bool mark : { false, true }) {
        for (const auto &c : cases) {
            SCOPED_TRACE(
                QStringLiteral("%1 %2").arg(mark ? "mark" : "remove", c.name).toStdString());
            // Each round adds the same ids again, so the rows of the round before have to go. The
            // cache needs no clearing here, since each round is checked to end with it empty.
            raw->exec(QStringLiteral("DELETE FROM HistoryMessages"));
            // Flushes come just before bob-new, bob-notice and carol. When the change is made,
            // seven messages are therefore rows, and carol and to-carol are still in the cache.
            for (const Row &r : rows) {
                // Half of them still cached: the change flushes first.
                if (QByteArray(r.id).startsWith("bob-n") || QByteArray(r.id) == "carol")
                    history()->saveCacheToDB();
                add(message(r.id, r.from, r.to, r.scene, stamp(-r.age), "x", r.type));
            }
            const bool ok = mark
                ? history()->setMessageHistoryItemsDeleteFlag(
                    QString::fromLatin1(c.jid), c.days, true)
                : history()->removeMessageHistoryItems(QString::fromLatin1(c.jid), c.days);
            EXPECT_TRUE(ok);
            EXPECT_EQ(history()->getCachedMessageCount(), 0);
            QStringList gone = mark
                ? raw->rows(QStringLiteral("SELECT MsgID FROM HistoryMessages WHERE DeleteFlag=1 "
                                           "ORDER BY MsgID"))
                : QStringList();
            // Removed messages leave nothing to query, so they are worked out as the ids that were
            // added and no longer have a row.
            if (!mark) {
                QStringList all;
                for (const Row &r : rows)
                    all << QString::fromLatin1(r.id);
                const QStringList left
                    = raw->rows(QStringLiteral("SELECT MsgID FROM HistoryMessages"));
                for (const QString &id : all)
                    if (!left.contains(id))
                        gone << id;
                std::sort(gone.begin(), gone.end());
            }
            EXPECT_EQ(gone, c.gone);
        }
    }
#undef GROUP
}

TEST_F(HistoryWrites, NoticesAndPortalServicesByAge)
{
    add(message("n-old", "server", "alice", "p2p", stamp(-10 * kDay), "n", 2, 1));
    add(message("n-new", "server", "alice", "p2p", stamp(-1 * kDay), "n", 2, 1));
    add(message("chat", "bob", "alice", "p2p", stamp(-10 * kDay)));
    add(message("todo", "service_no==todo", "alice", "p2p", stamp(-10 * kDay), "t", 7));
    add(message("tricky", "it's'; DROP TABLE x;--", "alice", "p2p", stamp(-10 * kDay), "t", 7));
    EXPECT_TRUE(history()->removeNotificationItems(5));
    // Without portal services nothing of theirs is removed.
    EXPECT_FALSE(history()->removeServiceItems(0));
    // storedIds reads the table and this test never flushes, so the calls above must have written
    // the cache out themselves. The chat message is as old as n-old and stays.
    EXPECT_EQ(storedIds(), (QStringList { "n-new", "chat", "todo", "tricky" }));

    FakePortal portal;
    CPortalServiceJids::install(&portal);
    EXPECT_TRUE(history()->removeServiceItems(5));
    // portal is a local object, so it must be uninstalled before the test ends. The check above is
    // an EXPECT, which carries on after a failure; an ASSERT there could return with the pointer
    // still installed.
    CPortalServiceJids::install(nullptr);
    EXPECT_EQ(storedIds(), (QStringList { "n-new", "chat" }));
}

// The present here is 2026-01-02 10:00:00, the value of stamp(0). A stamp exactly one day ahead is
// left alone; one second more and it is replaced by the present minus thirty days. So 2026-01-03
// 10:00:01 becomes 2025-12-03 10:00:00 and loses its own time of day too.
TEST_F(HistoryWrites, FutureStampsMoveToThirtyDaysAgo)
{
    add(message("today", "bob", "alice", "p2p", stamp(0)));
    add(message("tomorrow", "bob", "alice", "p2p", stamp(kDay)));
    add(message("next-year", "bob", "alice", "p2p", "2027-01-02 10:00:00"));
    add(message("after-tomorrow", "bob", "alice", "p2p", stamp(kDay + 1)));
    history()->saveCacheToDB();
    EXPECT_TRUE(history()->changeHistoryTimes());
    EXPECT_EQ(raw->rows(QStringLiteral("SELECT MsgID, Stamp FROM HistoryMessages ORDER BY MsgID")),
        (QStringList { "after-tomorrow|2025-12-03 10:00:00", "next-year|2025-12-03 10:00:00",
            "today|2026-01-02 10:00:00", "tomorrow|2026-01-03 10:00:00" }));
}

TEST_F(HistoryWrites, JidNamesChangePendingOrStored)
{
    add(message("a", "bob", "alice", "p2p", stamp(0)));
    EXPECT_TRUE(history()->updateJIDName("bob", "Bobby"));
    history()->saveCacheToDB();
    EXPECT_TRUE(history()->updateJIDName("bob", "Robert"));
    EXPECT_TRUE(history()->updateJIDName("nobody", "x"));
    std::unique_ptr<CJIDItem> item(history()->getJidItem("bob"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->m_strName, "Robert");
    EXPECT_EQ(item->m_nType, 1);
}

TEST(StoreStamps, ReadAndWrittenAsTheZoneSays)
{
    kxtest::pinTimeZone("Asia/Shanghai");
    // 2038-01-19 11:14:08 in Shanghai is 03:14:08 UTC, which is second 2,147,483,648 since 1970
    // and the first one a signed 32-bit count cannot hold. 2024-02-29 is a leap day.
    for (const char *text : { "2026-01-02 10:00:00", "1999-12-31 23:59:59", "2038-01-19 11:14:08",
             "2024-02-29 00:00:00" }) {
        SCOPED_TRACE(text);
        const QString stamp = QString::fromLatin1(text);
        const QDateTime read = storedb::fromStamp(stamp);
        // A stamp read in the wrong zone would still print the same text, so the moment itself is
        // compared with the one CUtil gives, besides the text.
        EXPECT_EQ(read, CUtil::getDateTimeFromString(stamp)) << "the same moment";
        EXPECT_EQ(read.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), stamp);
        EXPECT_EQ(storedb::toStamp(read), stamp);
    }
    // Anything else is read as before: an invalid date-time stays invalid.
    for (const char *text : { "", "2026-02-30 10:00:00", "2026-01-02T10:00:00", "yesterday" })
        EXPECT_EQ(storedb::fromStamp(QString::fromLatin1(text)).isValid(),
            CUtil::getDateTimeFromString(QString::fromLatin1(text)).isValid())
            << text;
}
