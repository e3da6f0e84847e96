// Reads of the message history: pages with anchors and filters, the boxes, dates and JIDs.
#include "StoreTestSupport.h"

#include "servicenumbers/CPortalServiceJids.h"
#include "store/CJIDItem.h"
#include "store/CMessageHistoryItems.h"

using namespace storetest;

namespace {

// Fills the message store of a signed-in user, alice, with small conversations and checks which
// message IDs the different reads give back, and in what order. Messages go in through add and
// come out as heap objects in a page's list, which ids turns into plain IDs that can be compared
// with literals or with range. The page object carries state between reads: page count, current
// page and list are both input and output, so the order of reads on one page matters. Some reads
// also see messages still waiting in the cache, others only saved rows, which is why a few tests
// call saveCacheToDB at a chosen point.
class HistoryQueries : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        signIn();
    }
    // The store takes a non-const pointer, so it gets a copy that lives only until this method
    // returns. Reads that follow rely on the store having taken the content, not the pointer.
    void add(const CMessageItem &m)
    {
        CMessageItem copy = m;
        history()->addMessageHistory(&copy);
    }
    // 45 messages with bob, one a minute, "b00" the oldest; every fourth from alice.
    void addConversation(int n = 45)
    {
        for (int i = 0; i < n; ++i) {
            const bool mine = i % 4 == 0;
            add(message(QStringLiteral("b%1").arg(i, 2, 10, QLatin1Char('0')),
                mine ? "alice" : "bob", mine ? "bob" : "alice", "p2p", stamp(-3600 + 60 * i)));
        }
    }
    // Drains the page: the items belong to the caller of the read, so they are deleted here and
    // the list is emptied. Only the list is reset; page count and current page stay for the next
    // read. A second call on the same page gives an empty list.
    static QStringList ids(CMessageHistoryItems &page)
    {
        QStringList out;
        for (CMessageItem *item : qAsConst(page.m_listItems))
            out << item->m_strMsgID;
        qDeleteAll(page.m_listItems);
        page.m_listItems.clear();
        return out;
    }
    // Both ends are included: range(5, 24) is 20 IDs. The two-digit padding has to match
    // addConversation.
    static QStringList range(int from, int to)
    {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << QStringLiteral("b%1").arg(i, 2, 10, QLatin1Char('0'));
        return out;
    }
};

// Knows one service only, type 11. Its JID is in mixed case while the test stores the sender in
// lower case, so the box is found only if the case of the JID does not matter.
class FakePortal : public IPortalServiceJids
{
public:
    QString portalServiceJID(int type) const override
    {
        return type == 11 ? QStringLiteral("Service_No==Sched") : QString();
    }
    QStringList allPortalServiceJIDs() const override { return { portalServiceJID(11) }; }
};

} // namespace

TEST_F(HistoryQueries, PagesCountFromTheOldestAndReadOldestFirst)
{
    addConversation();
    CMessageHistoryItems page;
    // Zero asks for the newest page; the read replaces it with that page's number. With 20 to a
    // page, 45 messages make 3 pages: page 3 holds b25 to b44, page 2 b05 to b24, and page 1 the 5
    // left over.
    page.m_nCurPage = 0;
    history()->getMessageHistoryItems("bob", JID_TYPE_USER, page);
    EXPECT_EQ(page.m_nPageCount, 3);
    EXPECT_EQ(page.m_nCurPage, 3);
    EXPECT_EQ(ids(page), range(25, 44));

    page.m_nCurPage = 2;
    history()->getMessageHistoryItems("bob", JID_TYPE_USER, page);
    EXPECT_EQ(ids(page), range(5, 24));
    page.m_nCurPage = 1;
    history()->getMessageHistoryItems("bob", JID_TYPE_USER, page);
    EXPECT_EQ(ids(page), range(0, 4));

    // Deleted rows count for the pages but are not read.
    for (const char *id : { "b44", "b30", "b01" })
        history()->setMessageHistoryItemDeleteFlag(id, true);
    CMessageHistoryItems again;
    again.m_nCurPage = 0;
    history()->getMessageHistoryItems("bob", JID_TYPE_USER, again);
    EXPECT_EQ(again.m_nPageCount, 3);
    // b44 is gone and b30 is skipped, so the 20 newest live messages reach back to b23: 21 IDs
    // from b23 to b43, less b30.
    QStringList newest = range(23, 43);
    newest.removeOne("b30");
    EXPECT_EQ(ids(again), newest);
    again.m_nCurPage = 1;
    history()->getMessageHistoryItems("bob", JID_TYPE_USER, again);
    // 42 messages are live and pages 3 and 2 take 40 of them, which leaves two for page 1.
    EXPECT_EQ(ids(again), (QStringList { "b00", "b02" }));

    // New items go in front of what the list holds.
    CMessageHistoryItems all;
    // A page count of -1 turns paging off: all 42 live messages come at once, and with the item
    // already in the list that makes 43.
    all.m_nPageCount = -1;
    all.m_listItems << new CMessageItem();
    all.m_listItems.first()->m_strMsgID = "kept";
    history()->getMessageHistoryItems("bob", JID_TYPE_USER, all);
    EXPECT_EQ(all.m_listItems.size(), 43);
    EXPECT_EQ(all.m_listItems.last()->m_strMsgID, "kept");
    // Called only to free the items.
    ids(all);
}

TEST_F(HistoryQueries, TheOlderPageFollowsTheLastOneReadAlsoWhenNewMessagesCame)
{
    // A person and a group take the same steps. Both conversations stay in one store, so the
    // second round also shows that the reads keep them apart.
    for (const char *with : { "bob", "1234567890123456" }) {
        SCOPED_TRACE(with);
        const bool group = QByteArray(with) != "bob";
        // Builds message i the same way each time, so it serves both to fill the store and to name
        // the expected ID later. With a person, every third message is alice's, as both directions
        // belong to the conversation.
        const auto conversation = [&](int i) {
            const QString id
                = QStringLiteral("%1-%2").arg(QLatin1String(with)).arg(i, 2, 10, QLatin1Char('0'));
            return group ? message(id, "carol", with, "team_g", stamp(-3600 + 60 * i))
                         : message(id, i % 3 ? "bob" : "alice", i % 3 ? "alice" : "bob", "p2p",
                             stamp(-3600 + 60 * i));
        };
        for (int i = 0; i < 45; ++i)
            add(conversation(i));
        const JID_TYPE type = group ? JID_TYPE_GROUP : JID_TYPE_USER;
        CMessageHistoryItems page;
        page.m_nCurPage = 0;
        ASSERT_TRUE(history()->getMessageHistoryItems(with, type, page));
        EXPECT_EQ(page.m_nPageCount, 3);
        const QStringList newest = ids(page);
        ASSERT_EQ(newest.size(), 20);
        // Five more arrive while the user scrolls up: the page before goes on from where the
        // last one ended, as it did when it was read.
        for (int i = 45; i < 50; ++i)
            add(conversation(i));
        // Skipping the 20 newest of what are now 50 messages would give 10 to 29 and repeat 25 to
        // 29. The read has to give 5 to 24 instead. ids has emptied the list, so the place to go
        // on from cannot come from the items.
        page.m_nCurPage = 2;
        ASSERT_TRUE(history()->getMessageHistoryItems(with, type, page));
        const QStringList older = ids(page);
        ASSERT_EQ(older.size(), 20);
        EXPECT_EQ(older.last(), conversation(24).m_strMsgID);
        EXPECT_EQ(older.first(), conversation(5).m_strMsgID);
        EXPECT_EQ(page.m_nPageCount, 3) << "a known page count is used as it is";
    }
}

TEST_F(HistoryQueries, AnchorsLandOnTheirPage)
{
    addConversation();
    // An anchor replaces the choice of the newest page by the page its time falls on: b10 lies
    // within b05 to b24, so page 2. A stamp has 19 characters; one of another length is ignored.
    // The last two cases are cut from b03's time, which would otherwise give page 1.
    const struct
    {
        const char *name;
        QString anchor;
        int page;
        QStringList first;
    } cases[] = {
        { "at b10", stamp(-3600 + 600), 2, range(5, 24) },
        { "at b03", stamp(-3600 + 180), 1, range(0, 4) },
        { "after the newest", stamp(3600), 3, range(25, 44) },
        { "18 characters", stamp(-3600 + 180).left(18), 3, range(25, 44) },
        { "20 characters", stamp(-3600 + 180) + "0", 3, range(25, 44) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CMessageHistoryItems page;
        page.m_nCurPage = 0;
        page.m_strAnchorStamp = c.anchor;
        history()->getMessageHistoryItems("bob", JID_TYPE_USER, page);
        EXPECT_EQ(page.m_nCurPage, c.page);
        EXPECT_EQ(ids(page), c.first);
    }
}

TEST_F(HistoryQueries, FiltersWorkOnlyWithPaging)
{
    // A mixed message counts as a picture only by its body: this one names an image object, while
    // the one with an empty "objs" list is left out by the picture filter.
    const QString img = QStringLiteral(R"({"objs":[{"type":"image","taskId":"t"}]})");
    add(message("text", "bob", "alice", "p2p", stamp(-60), "50 percent it's off"));
    add(message("pic", "bob", "alice", "p2p", stamp(-50), "p", 1, 8));
    add(message("mixed-pic", "bob", "alice", "p2p", stamp(-40), img, 1, 11));
    add(message("mixed", "bob", "alice", "p2p", stamp(-40), "{\"objs\":[]}", 1, 11));
    add(message("file", "bob", "alice", "p2p", stamp(-30), "f", 1, 7));
    add(message("online-file", "bob", "alice", "p2p", stamp(-20), "o", 3, 100));
    add(message("old", "bob", "alice", "p2p", stamp(-60 * kDay), "old text"));
    add(message("ancient", "bob", "alice", "p2p", stamp(-200 * kDay), "ancient text"));
    add(message("long-ago", "bob", "alice", "p2p", stamp(-400 * kDay), "long ago"));
    const struct
    {
        const char *name;
        QString search;
        // 0 sets no limit; 1, 2 and 3 are the last month, three months and year. The messages 60,
        // 200 and 400 days old lie between these limits. The search text is looked for in the
        // body, not the ID: "text" finds "old text" but not the message whose ID is "text".
        int dateRange;
        int kind;
        int pageCount;
        QStringList expect; // oldest first
    } cases[] = {
        { "search", "percent", 0, 0, 0, { "text" } },
        { "search with an apostrophe", "it's", 0, 0, 0, { "text" } },
        { "search, % is a wildcard", "50%off", 0, 0, 0, { "text" } },
        { "search ignores ASCII case", "ANCIENT", 0, 0, 0, { "ancient" } },
        { "last month", "", 1, 0, 0,
            { "text", "pic", "mixed-pic", "mixed", "file", "online-file" } },
        { "last three months", "text", 2, 0, 0, { "old" } },
        { "last year", "text", 3, 0, 0, { "ancient", "old" } },
        { "pictures", "", 0, 1, 0, { "pic", "mixed-pic" } },
        { "files", "", 0, 2, 0, { "file", "online-file" } },
        { "no paging ignores the filters", "percent", 1, 1, -1,
            { "long-ago", "ancient", "old", "text", "pic", "mixed-pic", "mixed", "file",
                "online-file" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CMessageHistoryItems page;
        page.m_strSearchText = c.search;
        page.m_nDateRange = c.dateRange;
        page.m_nContentKind = c.kind;
        page.m_nPageCount = c.pageCount;
        // Large enough for all nine messages, so each expected list is the whole result and not a
        // part cut off by paging.
        page.m_nPageSize = 100;
        history()->getMessageHistoryItems("bob", JID_TYPE_USER, page);
        // Messages of the same second come in the order they arrived.
        EXPECT_EQ(ids(page), c.expect);
    }
}

TEST_F(HistoryQueries, NothingFoundLeavesThePageCountZero)
{
    CMessageHistoryItems page;
    page.m_nCurPage = 0;
    history()->getMessageHistoryItems("nobody", JID_TYPE_USER, page);
    EXPECT_EQ(page.m_nPageCount, 0);
    EXPECT_EQ(page.m_nCurPage, 0);
    EXPECT_TRUE(page.m_listItems.isEmpty());

    page.m_nPageSize = 0; // refused, not divided by
    history()->getMessageHistoryItems("nobody", JID_TYPE_USER, page);
    EXPECT_TRUE(page.m_listItems.isEmpty());
}

TEST_F(HistoryQueries, ConversationsByKind)
{
    // Each message differs from its neighbours in sender, receiver or kind, so that a read that
    // takes too much shows it. "p-other" is from bob but to carol, and must not turn up in alice's
    // conversation with him.
    const QString group = QStringLiteral("1234567890123456");
    add(message("p", "bob", "alice", "p2p", stamp(-9)));
    add(message("p-other", "bob", "carol", "p2p", stamp(-8)));
    add(message("g", "bob", group, "team_g", stamp(-7)));
    add(message("g-notice", "server", group, "team_g", stamp(-6), "n", 2, 1));
    add(message("own", "alice", "alice", "p2p_pc", stamp(-5)));
    add(message("own-mobile", "alice", "bob", "p2p_mobile", stamp(-4)));
    add(message("svc", "service_no_7", "alice", "p2p", stamp(-3), "s", 7, 2));
    add(message("svc-mine", "alice", "service_no_7", "p2p", stamp(-2), "s", 7, 0));
    add(message("sys", "admin", "alice", "p2p", stamp(-1), "n", 2, 1));
    const struct
    {
        const char *name;
        QString jid;
        JID_TYPE type;
        QStringList expect;
    } cases[] = {
        { "person", "bob", JID_TYPE_USER, { "p" } },
        { "own id", "alice", JID_TYPE_USER, { "own" } },
        { "own devices", "ignored", JID_TYPE_MYDEVICE, { "own", "own-mobile" } },
        { "group with its notices", group, JID_TYPE_GROUP, { "g", "g-notice" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CMessageHistoryItems page;
        page.m_nPageCount = -1;
        history()->getMessageHistoryItems(c.jid, c.type, page);
        EXPECT_EQ(ids(page), c.expect);
    }

    CMessageHistoryItems all;
    all.m_nPageCount = -1;
    history()->getMessageHistoryItems(JID_TYPE_USER, all);
    // The user's own messages of the kinds a conversation shows.
    EXPECT_EQ(ids(all), (QStringList { "p", "own", "own-mobile", "sys" }));
    // ids emptied the list but the page count is still -1, so this read is unpaged too. It gives
    // only what the service sent; alice's own message to it appears in the service's box below.
    history()->getMessageHistoryItems(JID_TYPE_SERVICE_NO, all);
    EXPECT_EQ(ids(all), (QStringList { "svc" }));

    CMessageHistoryItems box;
    history()->getServiceNOItems("service_no_7", box);
    EXPECT_EQ(box.m_nPageSize, 100);
    EXPECT_EQ(ids(box), (QStringList { "svc", "svc-mine" }));
    CMessageHistoryItems inbox;
    // The inbox goes by receiver and the outbox by sender, so the notice from "server" to the
    // group is found from both sides. The ordinary group message "g" is not a notice and stays
    // out.
    history()->getInboxItems(group, inbox);
    EXPECT_EQ(ids(inbox), (QStringList { "g-notice" }));
    CMessageHistoryItems system;
    history()->getSystemInboxItems(system);
    EXPECT_EQ(ids(system), (QStringList { "g-notice", "sys" }));
    CMessageHistoryItems outbox;
    history()->getOutboxItems("server", outbox);
    EXPECT_EQ(ids(outbox), (QStringList { "g-notice" }));
}

TEST_F(HistoryQueries, GroupNoticesComeAllNewestFirst)
{
    // 150 notices are more than the 100 a service box holds on a page, so a limit would show. n007
    // differs in its last number and is not counted as a group notice, which leaves 149.
    for (int i = 0; i < 150; ++i)
        add(message(QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')), "server", "alice", "p2p",
            stamp(-1000 + i), "n", 2, i == 7 ? 15 : 1));
    CMessageHistoryItems page;
    history()->getGroupNoticeItems(page);
    EXPECT_EQ(page.m_nPageCount, -1);
    ASSERT_EQ(page.m_listItems.size(), 149);
    EXPECT_EQ(page.m_listItems.first()->m_strMsgID, "n149");
    EXPECT_EQ(page.m_listItems.last()->m_strMsgID, "n000");
    ids(page);
}

TEST_F(HistoryQueries, PortalServiceBoxNeedsItsService)
{
    add(message("sched", "service_no==sched", "alice", "p2p", stamp(-1), "s", 1, 1));
    CMessageHistoryItems page;
    history()->getZevServiceItems(page, JID_TYPE(11));
    EXPECT_TRUE(page.m_listItems.isEmpty());
    FakePortal portal;
    // The portal is installed as a pointer to a local object, so it has to be taken out again
    // before the test returns. Keep ASSERT macros out of the lines between the two install calls:
    // an early return would leave the pointer dangling.
    CPortalServiceJids::install(&portal);
    history()->getZevServiceItems(page, JID_TYPE(11));
    CPortalServiceJids::install(nullptr);
    EXPECT_EQ(ids(page), QStringList { "sched" });
}

TEST_F(HistoryQueries, SingleReadsAndDates)
{
    addConversation(3);
    add(message("d1", "carol", "1234567890123456", "team_g", "2025-03-04 05:06:07"));
    // The date reads further down see saved rows only, so without this call they would find
    // nothing.
    history()->saveCacheToDB();
    EXPECT_EQ(history()->GetLastedMesssageID("bob"), "b02");
    // The lookup goes by sender, not by conversation: of b00 to b02 only b00 is from alice, though
    // b02 is the newest in the same conversation.
    EXPECT_EQ(history()->GetLastedMesssageID("alice"), "b00");
    EXPECT_TRUE(history()->GetLastedMesssageID("nobody").isEmpty());
    QStringList senders;
    history()->GetAllFromJIDs(senders);
    std::sort(senders.begin(), senders.end());
    EXPECT_EQ(senders, (QStringList { "alice", "bob", "carol" }));

    // A value no message has. A read that finds nothing leaves both dates as they were: the
    // "team_g" message counts for the group type and not for the discussion type, so the first
    // call changes neither.
    QDate first(2000, 1, 1), last(2000, 1, 1);
    history()->getMessageHistoryDateRange("1234567890123456", JID_TYPE_DISCUSSION, first, last);
    EXPECT_EQ(first, QDate(2000, 1, 1));
    history()->getMessageHistoryDateRange("1234567890123456", JID_TYPE_GROUP, first, last);
    EXPECT_EQ(first, QDate(2025, 3, 4));
    EXPECT_EQ(last, QDate(2025, 3, 4));
    history()->getMessageHistoryDateRange("bob", JID_TYPE_USER, first, last);
    EXPECT_EQ(first, QDate(2026, 1, 2));
    // The cache is not looked into: a cached message does not move the dates.
    add(message("late", "bob", "alice", "p2p", "2026-02-01 00:00:00"));
    history()->getMessageHistoryDateRange("bob", JID_TYPE_USER, first, last);
    EXPECT_EQ(last, QDate(2026, 1, 2));
}

TEST_F(HistoryQueries, JidsAndTheirKinds)
{
    add(message("a", "bob", "alice", "p2p", stamp(0)));
    add(message("b", "carol", "1111111111111111", "team_g", stamp(1)));
    add(message("c", "carol", "2222222222222222", "team_d", stamp(2)));
    add(message("d", "service_no_5", "alice", "p2p", stamp(3), "s", 7));
    history()->saveCacheToDB();
    add(message("e", "dave", "alice", "p2p", stamp(4))); // pending

    // Writes each item as "jid:type" and deletes it, as the caller owns the items.
    auto names = [](QList<CJIDItem *> items) {
        QStringList out;
        for (CJIDItem *i : items)
            out << QStringLiteral("%1:%2").arg(i->m_strJid).arg(i->m_nType);
        qDeleteAll(items);
        return out;
    };
    // dave's message is still in the cache and he is listed all the same. carol is missing because
    // she wrote only to groups.
    EXPECT_EQ(names(history()->getJIDsByType(JID_TYPE_USER)), (QStringList { "dave:1", "bob:1" }));
    EXPECT_EQ(names(history()->getJIDsByType(JID_TYPE_GROUP)),
        (QStringList { "1111111111111111:2", "2222222222222222:2" }));
    // Services are not listed even though a row from one is saved; only the lookup by a single JID
    // below recognises them.
    EXPECT_EQ(names(history()->getJIDsByType(JID_TYPE_SERVICE_NO)), QStringList());

    EXPECT_EQ(history()->getJidType("2222222222222222"), JID_TYPE_GROUP);
    EXPECT_EQ(history()->getJidType("service_no_5"), JID_TYPE_SERVICE_NO);
    EXPECT_EQ(history()->getJidType("nobody"), JID_TYPE_USER);
    // A 16-digit id without a row is a group, and stays one.
    EXPECT_EQ(history()->getJidType("3333333333333333"), JID_TYPE_GROUP);
    // A "p2p" message from the 16-digit ID now gives it a row that looks like a person's, and the
    // answer must not change.
    add(message("f", "3333333333333333", "alice", "p2p", stamp(5)));
    history()->saveCacheToDB();
    EXPECT_EQ(history()->getJidType("3333333333333333"), JID_TYPE_GROUP);
    // The item is handed over to the caller, so the unique_ptr frees it, also when the ASSERT
    // leaves the test early.
    std::unique_ptr<CJIDItem> pending(history()->getJidItem("dave"));
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->m_strName, "N(dave)");
}
