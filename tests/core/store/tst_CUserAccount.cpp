// The account: switching users, flushing, presence, mute types and the outside-user test.
#include "StoreTestSupport.h"

#include "runtime/CUserSettings.h"
#include "store/CMessageNotificationManager.h"
#include "store/CRecentSessionItem.h"
#include "store/CRecentSessionManager.h"
#include "store/CSharedFileManager.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QFileInfo>

using namespace storetest;

TEST_F(StoreTest, GettersNeverGiveNullAndSaveBeforeSignInWritesNothing)
{
    // All the getters are asked before any user is signed in, when there is no connection. Callers
    // may use the managers without a null check, and saving at this point must do nothing instead
    // of creating a file.
    EXPECT_TRUE(account->getUserSettings());
    EXPECT_TRUE(account->getSharedFileManager());
    account->saveDB();
    EXPECT_TRUE(account->getMessageHistoryManager());
    EXPECT_TRUE(account->getMessageNotificationManager());
    EXPECT_TRUE(account->getRecentSessionManager());
    EXPECT_EQ(history()->getDBConn(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(host.root() + "MessageHistory.db"));
    EXPECT_FALSE(account->getLogin());
}

TEST_F(StoreTest, SignInOpensTheUsersStoresAndARepeatKeepsThem)
{
    signIn();
    EXPECT_TRUE(account->getLogin());
    EXPECT_EQ(account->getUserName(), "Name(alice)");
    EXPECT_EQ(account->getUserPresenceStatus(), 1);
    EXPECT_EQ(host.pointed, QStringList { host.root() + "alice/" });
    // The pointer is kept to show further down that a repeated sign-in goes on with the same
    // connection.
    CDbConnection *db = history()->getDBConn();
    ASSERT_TRUE(db);
    EXPECT_TRUE(QFileInfo::exists(historyPath()));

    // An entry written while signed out comes back at the next sign-in, also of the same user.
    {
        // The row is written through a separate connection, past the account's own cache. Only a
        // fresh read of the table at the next sign-in can find it.
        RawDb raw(historyPath());
        ASSERT_TRUE(raw.exec("INSERT INTO NewMessages (JID, MsgId, modifydate, MsgType, "
                             "MsgSubType, ReadFlag, AtMeFlag, PromptFlag) VALUES ('bob', 'm1', "
                             "'2026-01-01 10:00:00', 1, 1, 0, 0, 1)"));
    }
    account->setUserName("kept");
    account->setUserPresenceStatus(3);
    // The id is the same, only the password differs. The account keeps the first password and the
    // name set above, but its presence goes from 3 back to 1.
    account->changeCurrentAccount("alice", "another password", 1);
    EXPECT_EQ(account->getPassword(), "pw");
    EXPECT_EQ(account->getUserName(), "kept");
    EXPECT_EQ(history()->getDBConn(), db); // not reopened
    // The host is pointed at the user's directory again at the repeat, although the database stays
    // open.
    EXPECT_EQ(host.pointed.size(), 2);
    EXPECT_EQ(account->getUserPresenceStatus(), 1);
    // The count includes the row inserted behind the account's back, so the unread entries are
    // read again even when the connection is kept.
    EXPECT_EQ(account->getMessageNotificationManager()->countNewMessage(), 1);
}

TEST_F(StoreTest, AnotherUsersSignInWritesThePreviousUsersCachesToTheirFiles)
{
    signIn();
    CMessageItem m = message("a1", "bob", "alice", "p2p", stamp(0));
    history()->addMessageHistory(&m);
    CMessageNotificationItem entry;
    entry.m_strJID = "bob";
    entry.m_strMsgId = "a1";
    // The message, the unread entry, the session and the setting are only handed to the managers
    // here. No save is called, so the sign-in of bob has to write them.
    account->getMessageNotificationManager()->addNewMessage(&entry);
    CRecentSessionItem session;
    session.m_strJID = "bob";
    session.m_strContent = "hello";
    account->getRecentSessionManager()->addRecentSession(&session);
    account->getUserSettings()->setNotifyPopupCount(4);

    signIn("bob");
    EXPECT_EQ(account->getUserId(), "bob");
    // One save for the switch; the first sign-in had no previous user to save for.
    EXPECT_EQ(host.modelCacheSaves, 1);
    {
        // The account now belongs to bob, so alice's rows are read directly from her file.
        RawDb alice(historyPath("alice"));
        EXPECT_EQ(alice.rows("SELECT MsgID FROM HistoryMessages"), QStringList { "a1" });
        EXPECT_EQ(alice.rows("SELECT MsgId FROM NewMessages"), QStringList { "a1" });
        EXPECT_EQ(alice.rows("SELECT JID FROM RecentSessions"), QStringList { "bob" });
        RawDb bob(historyPath("bob"));
        // Bob's tables must be empty. If the connection were exchanged before the flush, alice's
        // rows would land here.
        EXPECT_EQ(bob.count("SELECT COUNT(*) FROM HistoryMessages"), 0);
        EXPECT_EQ(bob.count("SELECT COUNT(*) FROM NewMessages"), 0);
        EXPECT_EQ(bob.count("SELECT COUNT(*) FROM RecentSessions"), 0);
    }
    EXPECT_TRUE(QFileInfo::exists(host.root() + "alice/user.ini"));
    // The caches in memory are emptied too; otherwise bob would see alice's entries and a later
    // flush would write them to his file.
    EXPECT_EQ(account->getMessageNotificationManager()->countNewMessage(), 0);
    EXPECT_FALSE(history()->checkMessageHistoryExist("a1"));
    EXPECT_TRUE(account->getRecentSessionManager()->getAllRecentSessions().isEmpty());
}

TEST_F(StoreTest, GoingOfflineFlushesOnce)
{
    // Nobody is signed in yet, so presence 0 has nothing to flush.
    account->setUserPresenceStatus(0);
    EXPECT_EQ(host.modelCacheSaves, 0);
    signIn();
    // This is the step from 1 to 0, and it flushes once. Setting 0 again below is no change and
    // leaves the count at 1.
    account->setUserPresenceStatus(0);
    EXPECT_EQ(host.modelCacheSaves, 1);
    EXPECT_TRUE(account->isOffline());
    account->setUserPresenceStatus(0);
    EXPECT_EQ(host.modelCacheSaves, 1);
    // Logging out saves by itself, even when the account is already offline, so the count goes
    // from 1 to 2.
    account->logout();
    EXPECT_EQ(host.modelCacheSaves, 2);
}

TEST(CUserAccount, MuteTypesFollowTheSettingsCache)
{
    CUserAccount account;
    CSetCacheParam cache;
    // The value decides the type: exactly "a" folds, any other value tried here, "ab" and the
    // empty string included, is silent, and an id without an entry is not muted. An empty value is
    // therefore not the same as a missing one.
    cache.getGroups()["g-a"] = "a";
    cache.getGroups()["g-m"] = "m";
    cache.getGroups()["g-ab"] = "ab";
    cache.getGroups()["g-empty"] = "";
    cache.getGroups()["组"] = "a";
    cache.getServiceNos()["service_no_1"] = "a";
    account.setUserCacheInfo(cache);
    const struct
    {
        const char *id;
        GROUP_MUTE_TYPE group;
    } cases[] = { { "none", GROUP_MUTE_NONE }, { "g-a", GROUP_MUTE_FOLDED },
        { "g-m", GROUP_MUTE_SILENT }, { "g-ab", GROUP_MUTE_SILENT },
        { "g-empty", GROUP_MUTE_SILENT }, { "组", GROUP_MUTE_FOLDED } };
    for (const auto &c : cases)
        EXPECT_EQ(account.GetGroupMuteType(QString::fromUtf8(c.id)), c.group) << c.id;
    EXPECT_EQ(account.GetServiceNoMuteType("service_no_1"), GROUP_MUTE_FOLDED);
    // Groups and service numbers are looked up in separate maps, so a group's entry does not mute
    // a service number with the same id.
    EXPECT_EQ(account.GetServiceNoMuteType("g-a"), GROUP_MUTE_NONE);
    // The account keeps its own copy.
    CSetCacheParam copy = account.getUserCacheInfo();
    // If the getter shared its map with the account, this clear would unmute g-a.
    copy.getGroups().clear();
    EXPECT_EQ(account.GetGroupMuteType("g-a"), GROUP_MUTE_FOLDED);
}

TEST(CUserAccount, OutsideUsersCarryTheDomain)
{
    CUserAccount account;
    // Without a user id the account does not count as an outside user.
    EXPECT_FALSE(account.IsMeOutUser());
    const struct
    {
        QString id;
        // The domain is compared with its case: the same suffix in upper case does not make an
        // outside user.
        bool outside;
    } cases[] = { { "bob" + CUserAccount::outUserDomain(), true },
        { "bob" + CUserAccount::outUserDomain().toUpper(), false }, { "bob@velka", false } };
    for (const auto &c : cases) {
        account.changeCurrentAccount(c.id, QString(), 1);
        EXPECT_EQ(account.IsMeOutUser(), c.outside) << qPrintable(c.id);
        EXPECT_TRUE(account.IsMyJID(c.id));
        // Ids are compared with their case too, so the upper-case form of the own id is someone
        // else.
        EXPECT_FALSE(account.IsMyJID(c.id.toUpper()));
    }
}
