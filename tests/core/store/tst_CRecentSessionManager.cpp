// The recent sessions: adding and refreshing, the helper sessions of folded groups and service
// numbers, the copies handed out, and the RecentSessions table.
#include "StoreTestSupport.h"

#include "store/CMessageNotificationManager.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/messages/CMessageNotificationItem.h"

using namespace storetest;

namespace {

const char kGroupA[] = "1111111111111111";
const char kGroupB[] = "2222222222222222";

class Sessions : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        signIn();
    }
    CRecentSessionManager *sessions() { return account->getRecentSessionManager(); }

    CRecentSessionItem item(const QString &jid, int type, const QString &content = "text")
    {
        CRecentSessionItem s;
        s.m_strJID = jid;
        s.m_strName = QStringLiteral("S(%1)").arg(jid);
        s.m_nType = type;
        s.m_strContent = content;
        s.setTime(CKxClock::now());
        clock.advanceMs(1000);
        return s;
    }
    bool add(CRecentSessionItem s) { return sessions()->addRecentSession(&s); }
    void fold(const QStringList &groups, const QStringList &services = {})
    {
        CSetCacheParam cache;
        for (const QString &g : groups)
            cache.getGroups()[g.toStdString()] = "a";
        for (const QString &s : services)
            cache.getServiceNos()[s.toStdString()] = "a";
        account->setUserCacheInfo(cache);
    }
    static QString describe(const QList<CRecentSessionItem *> &items)
    {
        QStringList out;
        for (CRecentSessionItem *i : items)
            out << QStringLiteral("%1:%2/%3:%4")
                       .arg(i->m_strJID)
                       .arg(i->m_nUnreadCounts)
                       .arg(i->m_nHelperUnreadCounts)
                       .arg(i->m_strContent);
        qDeleteAll(items);
        return out.join(QLatin1String(" "));
    }
};

} // namespace

TEST_F(Sessions, AMessageAddsOrRefreshesItsSessionAtTheFront)
{
    EXPECT_TRUE(add(item("bob", 1, "one")));
    EXPECT_TRUE(add(item("carol", 1, "two")));
    CRecentSessionItem again = item("bob", 1, "three");
    EXPECT_TRUE(sessions()->addRecentSession(&again));
    EXPECT_EQ(again.m_nHelperUnreadCounts, 1);
    EXPECT_FALSE(add(item("dave", 1, QString())));
    EXPECT_EQ(describe(sessions()->getAllRecentSessions()), "bob:0/1:three carol:0/1:two");
}

TEST_F(Sessions, AFoldedGroupGathersUnderItsHelper)
{
    fold({ kGroupA });
    CRecentSessionItem first = item(kGroupA, 2, "hello");
    EXPECT_TRUE(sessions()->addRecentSession(&first));
    // The caller's item now describes the helper.
    EXPECT_EQ(first.m_strJID, CRecentSessionItem::GroupHelperJID);
    EXPECT_EQ(first.m_nType, CRecentSessionItem::HelperType);
    EXPECT_EQ(first.m_strName, "<IDS_TAB_TITLE_GROUPHELPER>[%1|%2]");
    EXPECT_EQ(first.m_nUnreadCounts, 1);
    EXPECT_EQ(first.m_strContent, "<IDS_MESSAGE_GROUPHELPER_UNREADED>[1|%2]");

    // An empty content adds nothing but still refreshes the helper.
    host.groups[kGroupA] = "Team A";
    sessions()->clearGroupHelperUnreaded();
    EXPECT_FALSE(add(item(kGroupA, 2, QString())));
    CRecentSessionItem *helper = sessions()->getRecentSession(CRecentSessionItem::GroupHelperJID);
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->m_strContent, "Team A");
    EXPECT_EQ(helper->m_nUnreadCounts, 0);
    delete helper;

    const QList<CRecentSessionItem *> folded = sessions()->getGroupHelperRecentSessions();
    ASSERT_EQ(folded.size(), 1);
    EXPECT_EQ(folded.first()->m_strJID, kGroupA);
    qDeleteAll(folded);
}

TEST_F(Sessions, AFoldedServiceNumberMakesItsHelperWithOne)
{
    fold({}, { "service_no_9" });
    host.serviceNumbers[9] = "Weather";
    CRecentSessionItem s = item("service_no_9", 16, "rain");
    add(s);
    EXPECT_EQ(describe(sessions()->getAllRecentSessions()),
        "serviceNo_helper_notice:1/1:<IDS_MESSAGE_SNHELPER_UNREADED>[1|%2]");
    sessions()->clearSNHelperUnreaded();
    EXPECT_EQ(describe(sessions()->getAllRecentSessions()), "serviceNo_helper_notice:0/0:Weather");
}

TEST_F(Sessions, TheListMakesAHelperForGroupsFoldedSinceTheyCame)
{
    add(item("bob", 1));
    add(item(kGroupA, 2));
    add(item(kGroupB, 2));
    add(item("carol", 1));
    fold({ kGroupA, kGroupB });
    EXPECT_EQ(describe(sessions()->getAllRecentSessions()),
        "carol:0/1:text group_helper_notice:2/2:<IDS_MESSAGE_GROUPHELPER_UNREADED>[2|%2] "
        "bob:0/1:text");
}

TEST_F(Sessions, CopiesCarryTheUnreadCountOfTheConversation)
{
    CRecentSessionItem s = item("bob", 1);
    s.m_strExtra = "[@me]";
    add(s);
    add(item("carol", 1));
    CMessageNotificationItem entry;
    entry.m_strJID = "bob";
    account->getMessageNotificationManager()->addNewMessage(&entry);
    account->getMessageNotificationManager()->addNewMessage(&entry);

    CRecentSessionItem *bob = sessions()->getRecentSession("bob");
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->m_nUnreadCounts, 2);
    EXPECT_EQ(bob->m_strExtra, "[@me]");
    delete bob;
    account->getMessageNotificationManager()->removeNewMessage("bob", true);
    bob = sessions()->getRecentSession("bob");
    EXPECT_EQ(bob->m_nUnreadCounts, 0);
    EXPECT_TRUE(bob->m_strExtra.isEmpty());
    delete bob;
    EXPECT_EQ(sessions()->getRecentSession("nobody"), nullptr);
}

TEST_F(Sessions, GroupsNoLongerJoinedLeave)
{
    add(item(kGroupA, 2));
    add(item(kGroupB, 3));
    add(item("bob", 1));
    sessions()->saveCacheToDB();
    sessions()->checkGroupRecentSessions({ kGroupB });
    RawDb raw(historyPath());
    EXPECT_EQ(raw.rows(QStringLiteral("SELECT JID FROM RecentSessions ORDER BY JID")),
        (QStringList { kGroupB, "bob" }));
    sessions()->checkGroupRecentSessions({});
    EXPECT_EQ(raw.rows(QStringLiteral("SELECT JID FROM RecentSessions")), QStringList { "bob" });
    EXPECT_EQ(describe(sessions()->getAllRecentSessions()), "bob:0/1:text");

    EXPECT_TRUE(sessions()->removeRecentSession("bob"));
    EXPECT_EQ(raw.count(QStringLiteral("SELECT COUNT(*) FROM RecentSessions")), 0);
}

TEST_F(Sessions, SortGroupsPutsTheRecentFirst)
{
    add(item("c", 2));
    add(item("a", 2));
    add(item("b", 2)); // written as it is added, like the others
    QStringList ids { "a", "b", "c", "d" };
    EXPECT_EQ(sessions()->sortGroups(ids), (QStringList { "b", "a", "c", "d" }));
    EXPECT_EQ(ids, QStringList { "d" });
}

TEST_F(Sessions, TableRowsFollowTheSessions)
{
    CRecentSessionItem s = item("bob", 1, "it's <b>here</b>");
    s.m_strExtra = "[@me]";
    s.m_bTop = true;
    add(s);
    sessions()->clearAtMeFlag("nobody"); // only the table update
    EXPECT_TRUE(sessions()->updateRecentSessionJIDName("bob", "Bobby"));
    EXPECT_FALSE(sessions()->updateRecentSessionJIDName("nobody", "x"));
    sessions()->saveCacheToDB();
    sessions()->saveCacheToDB(); // an existing row is updated, not added again
    {
        RawDb raw(historyPath());
        EXPECT_EQ(
            raw.rows(QStringLiteral("SELECT JID, Name, Type, Content, Extra, modifydate, Top, "
                                    "UnreadCounts, HelperUnreadCounts FROM RecentSessions")),
            QStringList { "bob|Bobby|1|it&apos;s <b>here</b>|[@me]|2026-01-02 10:00:00|1|0|1" });
    }
    sessions()->clearAtMeFlag("bob");
    RawDb raw(historyPath());
    EXPECT_EQ(raw.rows(QStringLiteral("SELECT Extra FROM RecentSessions")), QStringList { "" });
    EXPECT_TRUE(sessions()->clearAllRecentSessions());
    EXPECT_EQ(raw.count(QStringLiteral("SELECT COUNT(*) FROM RecentSessions")), 0);
}

TEST_F(Sessions, SessionsSurviveSignOutAndRestartAndStayWithTheirUser)
{
    add(item("bob", 1, "it's alice's"));
    add(item(kGroupA, 2, "group"));
    account->logout();

    // bob signs in on the same account object: alice's sessions are not his.
    signIn("bob");
    EXPECT_EQ(describe(sessions()->getAllRecentSessions()), "");
    add(item("carol", 1, "bob's"));
    account->logout();

    // A new process: alice's come back from her table, newest first, a session added before
    // the first read stays in front and its stored row is skipped.
    account = std::make_unique<CUserAccount>(&host);
    context.account = account.get();
    signIn();
    add(item("bob", 1, "newer"));
    EXPECT_EQ(describe(sessions()->getAllRecentSessions()),
        QStringLiteral("bob:0/1:newer %1:0/1:group").arg(kGroupA));
}

TEST(RecentSessionItem, FilledFromAMessage)
{
    kxtest::pinTimeZone("Asia/Shanghai");
    kxtest::FakeClock clock(QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0)));
    CUserAccount account;
    account.changeCurrentAccount("alice", QString(), 1);
    AccountContext context;
    context.account = &account;
    CMessageItem::setContext(&context);
    const struct
    {
        const char *name;
        CMessageItem message;
        const char *jid;
        const char *sessionName;
        int type;
        const char *content;
        const char *time;
    } cases[] = {
        { "from a person", message("1", "bob", "alice", "p2p", "2026-01-02 08:05:00", "hi"), "bob",
            "F(bob)", 1, "hi", "08:05" },
        { "to a person", message("2", "alice", "bob", "p2p", "2025-12-30 08:05:00", "yo"), "bob",
            "F(alice)", 1, "yo", "12-30" },
        { "in a group",
            message("3", "carol", "1234567890123456", "team_g", "2026-01-02 09:00:00", "hey"),
            "1234567890123456", "F(carol)", 2, "N(carol):hey", "09:00" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CRecentSessionItem s;
        s.m_strExtra = "kept";
        CMessageItem m = c.message;
        s.cloneFromMessageItem(&m);
        EXPECT_EQ(s.m_strJID, c.jid);
        EXPECT_EQ(s.m_strName, c.sessionName);
        EXPECT_EQ(s.m_nType, c.type);
        EXPECT_EQ(s.m_strContent, c.content);
        EXPECT_EQ(s.m_strTime, c.time);
        EXPECT_EQ(s.m_strExtra, "kept");
    }
    // A nameless sender takes the display name of the conversation.
    CMessageItem nameless = message("4", "bob", "alice", "p2p", "2026-01-02 08:05:00");
    nameless.m_strFromName.clear();
    CRecentSessionItem s;
    s.cloneFromMessageItem(&nameless);
    EXPECT_EQ(s.m_strName, "N(bob)");
    CMessageItem::setContext(nullptr);
}
