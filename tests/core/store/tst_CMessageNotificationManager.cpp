// The unread messages: the list, its merged copies, the stored messages behind the entries, and
// the NewMessages table across sign-out and sign-in.
#include "StoreTestSupport.h"

#include "runtime/CUserSettings.h"
#include "store/CMessageNotificationManager.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/messages/CMessageNotificationItem.h"

using namespace storetest;

namespace {

class Unread : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        signIn();
    }
    CMessageNotificationManager *unread() { return account->getMessageNotificationManager(); }

    // An entry of jid for a stored message of the same id (type 8 makes it a notice).
    void entry(const QString &jid, const QString &msgId, int type = 1, int read = 0, int prompt = 1,
        bool atMe = false, int jidType = JID_TYPE_USER)
    {
        CMessageNotificationItem item;
        item.m_strJID = jid;
        item.m_strMsgId = msgId;
        item.m_nMsgType = type;
        item.m_nReadFlag = read;
        item.m_nPromptFlag = prompt;
        item.m_bAtMe = atMe;
        item.m_nJIDType = jidType;
        EXPECT_FALSE(unread()->addNewMessage(&item));
        clock.advanceMs(1000);
    }
    void stored(const QString &id, const QString &from, const QString &body = "body", int type = 1)
    {
        CMessageItem m = message(id, from, "alice", "p2p", stamp(0), body, type);
        history()->addMessageHistory(&m);
    }
    static QString describe(const QList<CMessageNotificationItem *> &items)
    {
        QStringList out;
        for (CMessageNotificationItem *i : items)
            out << QStringLiteral("%1:%2:%3%4")
                       .arg(i->m_strJID, i->m_strMsgId)
                       .arg(i->m_nCount)
                       .arg(i->m_bAtMe ? "@" : "");
        qDeleteAll(items);
        return out.join(QLatin1Char(' '));
    }
};

} // namespace

TEST_F(Unread, MergedCopiesCountTheUnreadEntriesOfAConversation)
{
    stored("b1", "bob", "first");
    stored("b2", "bob", "second");
    stored("b3", "bob", "third");
    entry("bob", "b1");
    entry("bob", "b2", 1, 0, 1, true);
    entry("bob", "b3");
    entry("carol", "c1");
    entry("bob", "n1", 8);

    EXPECT_EQ(
        describe(unread()->getAllNewMessages(false, 1, false, false)), "carol:c1:1 bob:b3:3@");
    // Both kinds merge into one copy per conversation.
    EXPECT_EQ(
        describe(unread()->getAllNewMessages(false, 3, false, false)), "bob:n1:4@ carol:c1:1");
    EXPECT_EQ(unread()->countNewMessage(), 5);
    EXPECT_EQ(unread()->countJIDMessages("bob", true), 3);
    EXPECT_EQ(unread()->countJIDMessages("bob", false), 1);
    EXPECT_TRUE(unread()->hasAtMeNewMessage("bob"));
    EXPECT_FALSE(unread()->hasAtMeNewMessage("carol"));

    // The copy is filled from the stored message and the JID's record.
    CMessageNotificationItem *merged = unread()->getNewMessage("bob", 1, true);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->m_strText, "third");
    EXPECT_EQ(merged->m_strName, "N(bob)");
    delete merged;
    EXPECT_EQ(unread()->getNewMessage("dave", 3, false), nullptr);
}

TEST_F(Unread, ANewestReadEntryMakesAnUncountedCopy)
{
    entry("bob", "old");
    entry("bob", "new", 1, 1);
    EXPECT_EQ(describe({ unread()->getNewMessage("bob", 1, false) }), "bob:new:0");
    EXPECT_EQ(describe({ unread()->getNewMessage("bob", 1, true) }), "bob:old:1");
}

TEST_F(Unread, FirstIsTheNewestAndTheLimitIsTheUsersSetting)
{
    for (const char *peer : { "p1", "p2", "p3", "p4", "p5" })
        entry(peer, QStringLiteral("m-%1").arg(peer));
    entry("p6", "quiet", 1, 0, 0);
    account->getUserSettings()->setNotifyPopupCount(2);
    EXPECT_EQ(describe(unread()->getAllNewMessages(true, 1, true, true)), "p5:m-p5:1 p4:m-p4:1");
    EXPECT_EQ(describe({ unread()->getFirstNewMessage(1, true, true) }), "p5:m-p5:0");
    EXPECT_EQ(describe({ unread()->getFirstNewMessage(1, true, false) }), "p6:quiet:0");
    EXPECT_EQ(unread()->getFirstNewMessage(2, false, false), nullptr);
    EXPECT_TRUE(unread()->checkNewMessageExist());
}

TEST_F(Unread, StoredMessagesBehindTheEntries)
{
    stored("b1", "bob", "one");
    stored("b2", "bob", "two");
    stored("n1", "server", "notice", 8);
    entry("bob", "b1");
    entry("bob", "gone"); // no longer in the history
    entry("bob", "b2");
    entry("bob", "own", 1, 0, 1, false, JID_TYPE_MYDEVICE);
    entry("server", "n1", 8);
    auto ids = [](QList<CMessageItem *> items) {
        QStringList out;
        for (CMessageItem *m : items)
            out << m->m_strMsgID;
        qDeleteAll(items);
        return out;
    };
    EXPECT_EQ(ids(unread()->getJIDMessages("bob", true, false)), (QStringList { "b1", "b2" }));
    EXPECT_EQ(ids(unread()->getJIDMessages("bob", true, true)), QStringList());
    EXPECT_EQ(ids(unread()->getAllNotificationItems()), QStringList { "n1" });

    unread()->setNewNotificationSubject("b2", "withdrawn");
    const QList<CMessageNotificationItem *> own = unread()->getAllNewMessageItems();
    ASSERT_EQ(own.size(), 5);
    EXPECT_EQ(own.at(2)->m_strText, "withdrawn");
}

TEST_F(Unread, RemovingAKindClearsTheAtMeTip)
{
    CRecentSessionItem session;
    session.m_strJID = "bob";
    session.m_strContent = "hi";
    session.m_strExtra = "[@me]";
    account->getRecentSessionManager()->addRecentSession(&session);
    entry("bob", "b1", 1, 0, 1, true);
    entry("bob", "n1", 8);

    EXPECT_TRUE(unread()->removeNewMessage("bob", true));
    EXPECT_TRUE(unread()->checkNewMessageExist("bob", false, true));
    EXPECT_FALSE(unread()->checkNewMessageExist("bob", true, false));
    // The tip goes with the entries (a session copy keeps it only while messages are unread).
    unread()->setNewMessageRead("bob");
    EXPECT_FALSE(unread()->checkNewMessageExist("bob", false, true));
    EXPECT_TRUE(unread()->checkNewMessageExist("bob", false, false));
    EXPECT_TRUE(unread()->removeNewMessageByID("n1"));
    EXPECT_TRUE(unread()->getAllNewMessageItems().isEmpty());
    entry("carol", "c1");
    EXPECT_FALSE(unread()->clearAllNewMessages());
    EXPECT_EQ(unread()->countNewMessage(), 0);
    account->getRecentSessionManager()->saveCacheToDB();
    RawDb raw(historyPath());
    EXPECT_EQ(
        raw.rows(QStringLiteral("SELECT JID, Extra FROM RecentSessions")), QStringList { "bob|" });
}

TEST_F(Unread, EntriesAreWrittenAsTheyChangeAndComeBackAtSignIn)
{
    stored("g1", "carol");
    CMessageItem group = message("g1x", "carol", "1234567890123456", "team_g", stamp(0));
    history()->addMessageHistory(&group);
    entry("bob", "b1", 1, 1, 0, true);
    entry("1234567890123456", "g1x", 1, 0, 1, false, JID_TYPE_GROUP);
    entry("server", "n1", 8, 0, 1);
    entry("carol", "c9");
    // The same message again changes the entry's flags; it stays one entry.
    entry("carol", "c9", 1, 0, 0, true);
    EXPECT_EQ(unread()->getAllNewMessageItems().size(), 4);
    const QStringList written = { "carol|c9|1|2026-01-02 10:00:03|0|0|1",
        "server|n1|8|2026-01-02 10:00:02|0|1|0", "1234567890123456|g1x|1|2026-01-02 10:00:01|0|1|0",
        "bob|b1|1|2026-01-02 10:00:00|1|0|1" };
    const QString table = QStringLiteral("SELECT JID, MsgId, MsgType, modifydate, ReadFlag, "
                                         "PromptFlag, AtMeFlag FROM NewMessages ORDER BY "
                                         "modifydate DESC");
    {
        // Before any flush of the account: each entry is in the table as it was added.
        RawDb raw(historyPath());
        EXPECT_EQ(raw.rows(table), written);
    }
    account->logout();
    EXPECT_EQ(unread()->getAllNewMessageItems().size(), 4);
    {
        RawDb raw(historyPath());
        EXPECT_EQ(raw.rows(table), written);
    }

    // A new process: the entries come back newest first and the table keeps them; a second
    // sign-in of the same user adds none twice.
    account = std::make_unique<CUserAccount>(&host);
    context.account = account.get();
    signIn();
    signIn();
    const QList<CMessageNotificationItem *> back = unread()->getAllNewMessageItems();
    ASSERT_EQ(back.size(), 4);
    EXPECT_EQ(back.at(0)->m_strJID, "carol");
    EXPECT_EQ(back.at(1)->m_strJID, "server");
    EXPECT_EQ(back.at(2)->m_nJIDType, JID_TYPE_GROUP);
    EXPECT_EQ(back.at(3)->m_strMsgId, "b1");
    EXPECT_TRUE(back.at(3)->m_bAtMe);
    EXPECT_EQ(back.at(3)->m_nPromptFlag, 0);
    EXPECT_EQ(back.at(3)->m_time, QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0)));

    // Each change goes to the table as it is made.
    unread()->setNewMessageRead("1234567890123456");
    unread()->removeNewMessage("server", false);
    unread()->removeNewMessageByID("c9");
    {
        RawDb raw(historyPath());
        EXPECT_EQ(raw.rows(QStringLiteral("SELECT JID, ReadFlag FROM NewMessages ORDER BY "
                                          "modifydate DESC")),
            (QStringList { "1234567890123456|1", "bob|1" }));
    }
    unread()->clearAllNewMessages();
    RawDb raw(historyPath());
    EXPECT_EQ(raw.count(QStringLiteral("SELECT COUNT(*) FROM NewMessages")), 0);
}
