// How the handlers read replies the service may send: codes, missing codes, other users,
// bodies that are no JSON.
#include "UserFixture.h"

#include "models/people/CIMFavoriteModel.h"
#include "models/people/CIMRosterModel.h"
#include "models/people/CIMUserPresenceModel.h"
#include "session/command/CIMHttpCommand.h"
#include "session/user/CIMMAMHandler.h"

using namespace usertest;

TEST_F(UserTest, AppManagementReplyIsTakenOnlyForTheSignedInUser)
{
    login("carol", "carol-pass");
    const struct
    {
        const char *name;
        const char *body;
        // Whether the reply must post a login event and store its token and key.
        bool accepted;
        bool cleared; // key and token emptied, the key's time a day back
    } cases[] = {
        { "the same user in other letters",
          R"({"code":1,"data":{"accessToken":"T1","secretKey":"K1","userInfo":{"username":"CAROL"}}})",
          true, false },
        { "another user",
          R"({"code":1,"data":{"accessToken":"T2","secretKey":"K2","userInfo":{"username":"bob"}}})",
          false, true },
        { "code as text", R"({"code":"1","data":{"accessToken":"T3","userInfo":{"username":"carol"}}})",
          false, false },
        { "no code", R"({"data":{"accessToken":"T4","userInfo":{"username":"carol"}}})", false, false },
        { "code 0", R"({"code":0,"msg":"no"})", false, false },
        { "no JSON", "<html>busy</html>", false, false },
    };
    CIMUserHandler *user = handlers()->GetUserHandler();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Known values before each row: "before" and 7 show afterwards whether the reply left the
        // settings alone, replaced them or cleared them. A row must not see what the one before it
        // stored.
        settings->setMapAccessToken("before");
        settings->setSecretKey(QString());
        settings->setSecretKeyGotTime(7);
        service()->setAnswer("/mam-api/user/pwdlogin", 200, c.body);
        // Events pile up over the rows, so each row is judged by the difference to this count.
        const int before = events->all<CIMUserMAMLoginEvent>().size();
        const int seq = user->autoLogin(); // no key: the password login
        // A refused reply posts no login event, so the end of the command is awaited instead.
        ASSERT_TRUE(kxtest::waitUntil([&] { return !dispatcher->isCommandPending(seq); }));
        ASSERT_TRUE(settle());
        EXPECT_EQ(events->all<CIMUserMAMLoginEvent>().size(), before + (c.accepted ? 1 : 0));
        if (c.accepted) {
            // Only one row is accepted, so its token and key can be written out here.
            EXPECT_EQ(settings->getMapAccessToken(), "T1");
            EXPECT_EQ(settings->getSecretKey(), "K1");
        } else if (c.cleared) {
            // A reply that names another user does more than fail: the token held before is
            // dropped as well. The rows without a usable code leave it in place.
            EXPECT_TRUE(settings->getMapAccessToken().isEmpty());
            EXPECT_TRUE(settings->getSecretKey().isEmpty());
            // The time is in milliseconds and does not fit into 32 bits, so both sides keep only
            // the low half. A day is 86400000 ms.
            EXPECT_EQ(settings->getSecrectGotTime(),
                      uint32_t((CKxClock::currentMSecsSinceEpoch() - 86400000LL) & 0xFFFFFFFF));
        } else {
            EXPECT_EQ(settings->getMapAccessToken(), "before");
            EXPECT_EQ(settings->getSecrectGotTime(), 7u);
        }
    }
}

// A change the service answers without "code", or with 0, failed: it never reads as success.
TEST_F(UserTest, ReplyWithoutACodeIsAnError)
{
    login("alice", "alice-pass");
    CIMRosterHandler *rosterHandler = handlers()->GetRosterHandler();
    CIMRosterModel *roster = hub()->GetRosterModel();
    // The list is loaded first so that the model holds bob; without it, the check that he stays
    // after a failed removal could not pass.
    rosterHandler->fetchGroupList();
    ASSERT_TRUE(events->waitFor<CIMRosterGroupListFetechedEvent>());

    // A missing code, a 0 and a code given as text all come out as 2, while another number such as
    // 17 is passed on as it is.
    const struct
    {
        const char *body;
        int code;
    } cases[] = { { "{}", 2 }, { R"({"code":0})", 2 }, { R"({"code":"x"})", 2 }, { R"({"code":17})", 17 } };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        service()->setAnswer("/imm-api/apiv2/contacts/remove", 200, c.body);
        rosterHandler->removeRoster("bob");
        ASSERT_TRUE(events->waitFor<CIMRosterRosterRemovedEvent>(++n));
        EXPECT_EQ(events->last<CIMRosterRosterRemovedEvent>().getErrorCode(), c.code);
        // Only a confirmed removal may take the person out of the model. This is also why each row
        // can remove bob again.
        EXPECT_NE(roster->findItemByUID("bob"), nullptr);
    }

    // The same rule for an upload: an empty object with HTTP status 200 is code 2, and no path is
    // given out.
    service()->setAnswer("/imm-api/apiv2/emp/uploadPhoto", 200, "{}");
    const QString picked = install.path() + QStringLiteral("/p.png");
    ASSERT_TRUE(kxtest::writeFile(picked, "png"));
    handlers()->GetUserHandler()->uploadPortrait("alice", picked);
    ASSERT_TRUE(events->waitFor<CIMUserPortraitUploadedEvent>());
    EXPECT_EQ(events->last<CIMUserPortraitUploadedEvent>().getErrorCode(), 2);
    EXPECT_TRUE(events->last<CIMUserPortraitUploadedEvent>().getPortraiPath().isEmpty());
}

TEST_F(UserTest, RepliesThatAreNoJson)
{
    login("alice", "alice-pass");
    const QByteArray page = "<html>maintenance</html>";
    service()->setAnswer("/imm-api/apiv2/contacts/add", 200, page);
    // The target group comes before the old one: bob goes from 11 to 12. The reply cannot be read,
    // so the new group and the person, which would come from it, stay 0 and empty.
    handlers()->GetRosterHandler()->moveRoster("bob", 12, 11);
    ASSERT_TRUE(events->waitFor<CIMRosterRosterMovedEvent>());
    const CIMRosterRosterMovedEvent moved = events->last<CIMRosterRosterMovedEvent>();
    // The transfer itself worked, so the ordinary result event comes, with code 2, and not the
    // command error event of a failed transfer.
    EXPECT_EQ(moved.getErrorCode(), 2);
    EXPECT_EQ(moved.getOldGroupId(), 11); // from the caller's parameter
    EXPECT_EQ(moved.getGroupId(), 0);
    EXPECT_TRUE(moved.getRosterId().isEmpty());

    service()->setAnswer("/imm-api/apiv2/emp/getEmp", 200, page);
    handlers()->GetUserHandler()->fetchUserInfo("alice", "p");
    ASSERT_TRUE(events->waitFor<CIMUserInfoFetchedEvent>());
    EXPECT_EQ(events->last<CIMUserInfoFetchedEvent>().getErrorCode(), 2);
    EXPECT_EQ(events->last<CIMUserInfoFetchedEvent>().getuserParam(), "p");

    // The profile's own code is not looked at; "data" that is no object is an empty profile.
    service()->setAnswer("/imm-api/apiv2/emp/getEmp", 200, R"({"code":0,"data":[1]})");
    handlers()->GetUserHandler()->fetchUserInfo("alice", "p");
    ASSERT_TRUE(events->waitFor<CIMUserInfoFetchedEvent>(2));
    EXPECT_EQ(events->last<CIMUserInfoFetchedEvent>().getErrorCode(), 0);
    EXPECT_EQ(events->last<CIMUserInfoFetchedEvent>().getUserInfo(), "{}");

    service()->setAnswer("/mam-api/my/favorite/list", 200, page);
    handlers()->GetFavoriteHandler()->fetchFavoriteList(FAVORITE_ITEM_NONE, 0, QString());
    ASSERT_TRUE(events->waitFor<CIMFavoriteListFetechedEvent>());
    EXPECT_EQ(events->last<CIMFavoriteListFetechedEvent>().getErrorCode(), 2);
    // The unreadable first page does not create the group, so the model has none rather than an
    // empty one.
    EXPECT_EQ(hub()->GetFavoriteModel()->findGroup(0), nullptr);
}

// Typing notices go out at most once a window to a peer known to be online, and a received
// one ends when no other follows within the window.
TEST_F(UserTest, TypingNoticesByTheClock)
{
    login("alice", "alice-pass");
    CIMUserHandler *user = handlers()->GetUserHandler();
    QStringList sent;
    // A recording function takes the place of the real sender, so the list shows what would have
    // gone out, in order.
    user->setInputStatusSender([&](const QString &peer, const QString &scene) { sent << peer + '/' + scene; });
    QList<CIMUserPresenceParam> known;
    CIMUserPresenceParam bob;
    bob.setUserId("bob");
    // Being online on the mobile alone is enough for bob to be told. carol has neither value set
    // and counts as offline.
    bob.setPresenceShowMobile(1);
    CIMUserPresenceParam carol;
    carol.setUserId("carol");
    known << bob << carol;
    hub()->getPresenceModel()->setUserPresence(known);

    user->sendInputingStatus("carol", "p2p"); // offline on both: nothing, no window
    user->sendInputingStatus("dave", "p2p"); // unknown: nothing
    user->sendInputingStatus("bob", "p2p");
    // 3 s after the notice that was sent, still inside the 5 s window, so the next call is
    // dropped.
    clock.advanceMs(3000);
    user->sendInputingStatus("bob", "p2p");
    EXPECT_EQ(sent, QStringList({ "bob/p2p" }));
    // Now 6 s after the notice that was sent but only 3 s after the dropped one. The notice goes
    // out, so a dropped call does not restart the window.
    clock.advanceMs(3000);
    user->sendInputingStatus("bob", "p2p_mobile");
    EXPECT_EQ(sent, QStringList({ "bob/p2p", "bob/p2p_mobile" }));

    // The chat comes first and the person typing second. They differ here, so the checks below
    // would notice if the two were swapped.
    user->handleInputStatusNotify("1000000000000001", "bob");
    ASSERT_TRUE(events->waitFor<CIMInputStatusEvent>());
    EXPECT_TRUE(events->last<CIMInputStatusEvent>().getIsInputting());
    clock.advanceMs(5000);
    // The limit is strict: at exactly 5000 ms the typing goes on, at 5001 ms it ends.
    user->timerHandleInputStatus(); // not more than 5 s yet
    ASSERT_TRUE(events->drain());
    EXPECT_EQ(events->all<CIMInputStatusEvent>().size(), 1);
    clock.advanceMs(1);
    user->timerHandleInputStatus();
    ASSERT_TRUE(events->waitFor<CIMInputStatusEvent>(2));
    const CIMInputStatusEvent ended = events->last<CIMInputStatusEvent>();
    EXPECT_FALSE(ended.getIsInputting());
    EXPECT_EQ(ended.getChatJid(), "1000000000000001");
    EXPECT_EQ(ended.getInputer(), "bob");
    // An ended notice is forgotten, so a further tick must not report the end a second time.
    user->timerHandleInputStatus();
    ASSERT_TRUE(events->drain());
    EXPECT_EQ(events->all<CIMInputStatusEvent>().size(), 2);
}

// The app-management and portal handlers of the interface send and post nothing.
TEST(InertHandlers, SendNothingAndTakeNoResult)
{
    // There is no fixture here: the test uses the process-wide dispatcher and event bus directly
    // and releases both at the end, so that nothing carries over into the next test.
    CIMCommandHandler *dispatcher = CIMCommandHandler::GetInstance();
    CIMMAMHandler mam;
    CIMZevHandler zev;
    EXPECT_EQ(mam.login(), 0);
    EXPECT_EQ(mam.autoLogin(), 0);
    EXPECT_EQ(zev.fetchUserVcardInfo("alice"), 0);
    EXPECT_EQ(dispatcher->getPendingCommandCount(), 0);
    // Each command is given its result twice, first with one handler and then with the other, so
    // both handlers see both types. The commands are never sent, so the address does not matter.
    for (int type : { 207, 220 }) {
        CIMHttpCommand command(&mam, type, HTTP_MODE_GET, "http://x/", std::string());
        command.setResult("{\"code\":1}", {});
        command.setResultHandler(&zev);
        command.setResult("{\"code\":1}", {});
    }
    // Covers all four results above: none of them may have put an event on the bus.
    EXPECT_EQ(CIMEventBus::GetInstance()->pendingEventCount(), 0);
    CIMZevEvent portal;
    EXPECT_EQ(portal.GetEventType(), IMEVENT_ZEV);
    EXPECT_EQ(portal.getErrorCode(), 0);
    CIMCommandHandler::Release();
    CIMEventBus::Release();
}

// A copy of the user handler leaves the presence refresh with the original.
TEST(UserHandlerCopies, LeaveThePresenceRefreshToTheOriginal)
{
    // The model comes before the manager that is given a pointer to it, so it is destroyed after
    // the manager.
    CIMUserPresenceModel model;
    CIMUserPresenceManager manager(&model);
    QList<QString> ids{ "u1" };
    model.addUserToUpdateList(ids);
    {
        CIMUserHandler original;
        {
            // The copy is destroyed at the end of this inner block. Neither making it nor
            // destroying it may detach the original from the manager or attach a second handler.
            CIMUserHandler copy(original);
        }
        manager.updateOnlineStatus(); // still the original's request
        // With nobody signed in the request is not answered and stays pending. The count can thus
        // be compared again below: still 1 means that no second request was made.
        EXPECT_EQ(CIMCommandHandler::GetInstance()->getPendingCommandCount(), 1);
    }
    manager.updateOnlineStatus(); // none once it is gone
    EXPECT_EQ(CIMCommandHandler::GetInstance()->getPendingCommandCount(), 1);
    // The slot is looked up by its text, as connections written with signal and slot strings do; a
    // renamed slot would give -1 here.
    EXPECT_GE(CIMUserPresenceManager::staticMetaObject.indexOfSlot("slot_timerUpdateOnlineStatus()"), 0);
    EXPECT_STREQ(CIMUserPresenceManager::staticMetaObject.className(), "CIMUserPresenceManager");
    CIMCommandHandler::Release();
    CIMEventBus::Release();
}

// JSON nested past the reader's bound (it throws there) on the IM connection and in an HTTP
// reply: each is refused with one warning line and the core goes on.
TEST_F(UserTest, JsonNestedTooDeepIsRefusedWithOneLine)
{
    login("alice", "alice-pass");
    // 2000 opening and 2000 closing brackets, 4000 bytes in all. The brackets match, so only the
    // depth is a reason to refuse it.
    const QByteArray deep = QByteArray(2000, '[') + QByteArray(2000, ']');
    // The warning is recognised by the size it names, "of 4000 bytes", so other log lines do not
    // count.
    const QString size = QStringLiteral("of %1 bytes").arg(deep.size());
    const auto linesAbout = [&](const kxtest::MessageCapture &capture) {
        return capture.lines().filter(size).size();
    };
    CIMUserHandler *user = handlers()->GetUserHandler();
    {
        kxtest::MessageCapture capture;
        ASSERT_EQ(servers->imServer()->pushToUser("alice", deep), 1);
        // A refused push posts no event, so the warning itself is awaited.
        ASSERT_TRUE(kxtest::waitUntil([&] { return linesAbout(capture) > 0; }));
        capture.stop();
        // The wait ends at the first line, so the exact count is checked separately; on a mismatch
        // the captured log is printed.
        EXPECT_EQ(linesAbout(capture), 1) << capture.text().toStdString();
    }
    {
        // A fresh capture, so that the line from the push is not counted again.
        kxtest::MessageCapture capture;
        service()->setAnswer("/imm-api/apiv2/emp/getEmp", 200, deep);
        user->fetchUserInfo("alice", "deep");
        ASSERT_TRUE(events->waitFor<CIMUserInfoFetchedEvent>());
        capture.stop();
        // For the caller, a reply nested too deep is the same as one that is no JSON: the ordinary
        // event with code 2.
        EXPECT_EQ(events->last<CIMUserInfoFetchedEvent>().getErrorCode(), 2);
        EXPECT_EQ(linesAbout(capture), 1) << capture.text().toStdString();
    }
    // Still signed in and answering.
    service()->setAnswer("/imm-api/apiv2/emp/getEmp", 0, QByteArray());
    // The canned answer has been withdrawn with status 0 and an empty body, so the service's own
    // profile comes back and shows that the session survived both refusals.
    user->fetchUserInfo("alice", "again");
    ASSERT_TRUE(events->waitFor<CIMUserInfoFetchedEvent>(2));
    EXPECT_EQ(events->last<CIMUserInfoFetchedEvent>().getErrorCode(), 0);
    EXPECT_EQ(events->last<CIMUserInfoFetchedEvent>().getUID(), "alice");
}
