// Presence queries and the settings cache over the IM session, with one core.
#include "UserFixture.h"

#include "models/people/CIMUserPresenceModel.h"
#include "session/command/CIMCommandTypes.h"

using namespace usertest;
using kxtest::jsonObject;

TEST_F(UserTest, PresenceQueryFeedsTheModelAndReportsChanges)
{
    login("alice", "alice-pass");
    CIMUserHandler *user = handlers()->GetUserHandler();
    // With false as the last argument, each status asked for is reported, changed or not; that is
    // why three ids give three entries.
    user->fetchUsersOnlineStatus({ "alice", "bob", "eve@partner" }, false);
    ASSERT_TRUE(events->waitFor<CIMUserOnlineStatusFetchedEvent>());
    const std::list<CUserOnlineStatus> all
        = events->last<CIMUserOnlineStatusFetchedEvent>().getOnlineStatusList();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.front().getUserId(), "alice");
    EXPECT_EQ(all.front().getUserPCOnlineStatus(), USER_STATUS_ONLINE);
    EXPECT_EQ(all.back().getUserId(), "eve@partner"); // qualified with its app
    CIMUserPresenceParam bob;
    // An offline user still gets an entry, with 0 as the value. That differs from a user the model
    // knows nothing about, for whom the lookup returns false, as the failed query below shows.
    ASSERT_TRUE(hub()->getPresenceModel()->getUserPresence("bob", bob));
    EXPECT_EQ(bob.getPCPresenceShow(), 0);

    // Asked again for changes only: nothing changed, no event.
    user->fetchUsersOnlineStatus({ "alice", "bob" }, true);
    // The absence of an event cannot be waited for, so the traffic is left to finish before the
    // count is read. The one event counted is that of the first query.
    ASSERT_TRUE(settle());
    EXPECT_EQ(events->all<CIMUserOnlineStatusFetchedEvent>().size(), 1);

    // The presence manager asks for its refresh list, changes only.
    QList<QString> watched{ "alice" };
    hub()->getPresenceModel()->addUserToUpdateList(watched);
    hub()->getPresenceManager()->updateOnlineStatus();
    // An unchanged status posts no event, so the only trace of the manager's request is what the
    // server received. The count covers the whole test: two queries made through the handler plus
    // this one give 3, all under the same command name.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        int n = 0;
        for (CLocalImConnection *c : servers->imServer()->connections())
            for (const QByteArray &t : c->texts())
                n += jsonObject(t).value("cid").toString() == "refreshOnlineStatus";
        return n == 3;
    }));
}

TEST_F(UserTest, FailedPresenceQueryIsEventTwoHundred)
{
    login("alice", "alice-pass");
    // The canned reply has to be in place before the query is sent. It replaces the server's own
    // answer to this one command.
    servers->imServer()->setCommandReply("user", "refreshOnlineStatus",
                                         jsonObject(R"({"err":{"code":5,"msg":"busy"}})"));
    // Asking for changes only does not silence a failure: the event comes although no status
    // changed.
    handlers()->GetUserHandler()->fetchUserOnlineStatus("bob", true);
    ASSERT_TRUE(events->waitFor<CIMUserOnlineStatusFetchedEvent>());
    // The code is 200 whatever the server said; its own 5 does not get through to the listener.
    EXPECT_EQ(events->last<CIMUserOnlineStatusFetchedEvent>().getErrorCode(), 200);
    EXPECT_TRUE(events->last<CIMUserOnlineStatusFetchedEvent>().getOnlineStatusList().empty());
    CIMUserPresenceParam none;
    // A failed query leaves no entry for bob, not even an offline one.
    EXPECT_FALSE(hub()->getPresenceModel()->getUserPresence("bob", none));
}

TEST_F(UserTest, MuteGoesToTheServerAndComesBackIntoTheAccount)
{
    login("alice", "alice-pass");
    CIMUserHandler *user = handlers()->GetUserHandler();
    CUserAccount *account = hub()->getUserAccount();
    // Setting the mute is only a request. The account is read after the change event, when the
    // server has answered.
    user->setGroupMute("1000000000000001", GROUP_MUTE_SILENT);
    ASSERT_TRUE(events->waitFor<CIMCacheChangedEvent>());
    // A silent mute is stored as "m" and a folded one, further down, as "a". at() throws when the
    // group is missing, which also fails the test.
    EXPECT_EQ(account->getUserCacheInfo().getGroups().at("1000000000000001"), "m");
    EXPECT_EQ(servers->imServer()->userCache("alice").value("from").toString(), "pc");

    user->setGroupMute("1000000000000002", GROUP_MUTE_FOLDED);
    ASSERT_TRUE(events->waitFor<CIMCacheChangedEvent>(2));
    // Lifting a mute removes the group's entry instead of storing a third value, so the map
    // shrinks from two groups to one.
    user->setGroupMute("1000000000000001", GROUP_MUTE_NONE);
    ASSERT_TRUE(events->waitFor<CIMCacheChangedEvent>(3));
    // The new map's ids, then the ones it lost.
    EXPECT_EQ(events->last<CIMCacheChangedEvent>().getGroups(),
              QStringList({ "1000000000000002", "1000000000000001" }));
    CSetCacheParam now = account->getUserCacheInfo();
    EXPECT_EQ(now.getGroups().size(), 1u);
    EXPECT_EQ(now.getGroups().at("1000000000000002"), "a");

    // Service numbers have a map and an event list of their own but use the same letters as
    // groups.
    user->setServiceNOMute("service_no_7", GROUP_MUTE_SILENT);
    ASSERT_TRUE(events->waitFor<CIMCacheChangedEvent>(4));
    EXPECT_EQ(events->last<CIMCacheChangedEvent>().getServiceNos(), QStringList({ "service_no_7" }));
    EXPECT_EQ(account->getUserCacheInfo().getServiceNos().at("service_no_7"), "m");
}

// A failed "setCache" (an error reply, a time-out) leaves the account's cache as it was.
TEST_F(UserTest, FailedCacheUploadChangesNothing)
{
    login("alice", "alice-pass");
    CIMUserHandler *user = handlers()->GetUserHandler();
    servers->imServer()->setCommandReply("user", "setCache",
                                         jsonObject(R"({"err":{"code":9,"msg":"no"}})"));
    user->setGroupMute("1000000000000001", GROUP_MUTE_SILENT);
    // A failure posts no change event, so the command leaving the pending list is the sign that
    // the error reply was handled.
    ASSERT_TRUE(kxtest::waitUntil([&] { return dispatcher->getPendingCommandCount() == 0; }));
    servers->imServer()->setCommandReply("user", "setCache", QJsonObject()); // no answer
    // The limit is set before the command goes out. Advancing the test's clock by 301 ms then
    // passes the 300 ms limit without a real wait.
    dispatcher->setCommandTimeout(300);
    const int seq = user->setGroupMute("1000000000000003", GROUP_MUTE_FOLDED);
    clock.advanceMs(301);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !dispatcher->isCommandPending(seq); }));
    ASSERT_TRUE(settle());
    // One check at the end covers both failures: neither the error reply nor the time-out may have
    // posted a change or left a group behind.
    EXPECT_TRUE(events->all<CIMCacheChangedEvent>().isEmpty());
    EXPECT_TRUE(hub()->getUserAccount()->getUserCacheInfo().getGroups().empty());
}

TEST_F(UserTest, SetCachePushIsApplied)
{
    login("alice", "alice-pass");
    const QByteArray push = R"({"sid":"user","cid":"setCache","sq":1073741900,)"
                            R"("data":{"group_id":{"g2":"m"},"push_plain":true}})";
    ASSERT_EQ(servers->imServer()->pushToUser("alice", push), 1);
    ASSERT_TRUE(events->waitFor<CIMCacheChangedEvent>());
    EXPECT_EQ(events->last<CIMCacheChangedEvent>().getGroups(), QStringList({ "g2" }));
    // The whole pushed object is applied, not just the group map that the event names.
    EXPECT_TRUE(hub()->getUserAccount()->getUserCacheInfo().getPushPlain());

    // One that does not read is not applied.
    const QByteArray bad = R"({"sid":"user","cid":"setCache","sq":1073741901,)"
                           R"("data":{"group_id":{"g3":"m"},"timestamp":"soon"}})";
    // The group entry in this push is well formed and only the timestamp has the wrong type. g3
    // must still stay out, so a push is taken as a whole or not at all.
    ASSERT_EQ(servers->imServer()->pushToUser("alice", bad), 1);
    // A query's answer comes after the push on the same connection: once it has been
    // handled, so has the push.
    handlers()->GetUserHandler()->fetchUsersOnlineStatus({ "alice" }, true);
    ASSERT_TRUE(settle());
    // The one event is that of the good push before it.
    EXPECT_EQ(events->all<CIMCacheChangedEvent>().size(), 1);
    EXPECT_EQ(hub()->getUserAccount()->getUserCacheInfo().getGroups().count("g3"), 0u);
}
