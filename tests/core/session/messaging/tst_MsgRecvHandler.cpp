// Pushes through the dispatcher into the receive handler: receipts, duplicates, and read and
// recall notices applied only from the peers entitled to send them.
#include "FakeMessageHistory.h"
#include "KxTestSupport.h"
#include "lifecycle/KxCore.h"
#include "runtime/CIMEventBus.h"
#include "runtime/IIMEventHandler.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/ICommandContext.h"
#include "session/json/CJsonParam.h"
#include "session/messages/CSetCacheParam.h"
#include "session/messaging/CIMMsgRecvHandler.h"
#include "session/messaging/CIMMsgSendHandler.h"
#include "store/CUserAccount.h"
#include "store/IUserAccountHost.h"
#include "store/messages/CIMMessageEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Serves both the account and the command dispatcher with the least they need: home folders below
// a temporary root, and ids and keys returned unchanged as names and texts.
class Host : public IUserAccountHost, public ICommandContext
{
public:
    explicit Host(const QString &root) : m_root(root), account(this) {}
    QString userHomePath(const QString &userId) const override { return m_root + "/" + userId; }
    QString displayNameOfUser(const QString &userId) const override { return userId; }
    CSystemSettings *commandSystemSettings() const override { return nullptr; }
    CUserAccount *commandUserAccount() const override
    {
        // The interface method is const but hands out a changeable account. The cast is valid
        // because the fixture creates the Host as a non-const object.
        return const_cast<CUserAccount *>(&account);
    }
    QString commandResString(const QString &key) const override { return key; }

    // Must stay declared before account: members are built in this order, and account receives the
    // Host while it is still under construction, when userHomePath already needs the root.
    QString m_root;
    CUserAccount account;
};

// Sorts events by their runtime type into one list per kind, named after the event number. Other
// event types are ignored.
class Events : public IIMEventHandler
{
public:
    void HandleEvent(CIMEvent *event) override
    {
        if (auto *got = dynamic_cast<CIMNewMessageGotEvent *>(event))
            got700 << got->getMessageItem()->m_strMsgID;
        else if (auto *read = dynamic_cast<CIMMessageReadedEvent *>(event))
            read705 << read->getMessageItem()->m_strMsgID;
        else if (auto *mine = dynamic_cast<CIMMessageReadedMineEvent *>(event)) {
            mine706MessageIds << mine->getMessageIDs();
            mine706SessionIds << mine->getSessionIDs();
            ++mine706;
        } else if (auto *canceled = dynamic_cast<CIMMessageCanceledEvent *>(event))
            canceled707 << canceled->getMessageItem()->m_strMsgID;
    }
    QStringList got700, read705, canceled707, mine706MessageIds, mine706SessionIds;
    // Counts the events themselves, since one event may carry several ids or none and the lists
    // alone would not show how many came.
    int mine706 = 0;
};

class MsgRecvHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<Host>(root.path());
        host->account.changeCurrentAccount("me", "secret", 1);
        // The context is in place before the dispatcher is fetched. It points into host, so
        // TearDown clears it before the fixture's members are destroyed.
        CIMCommandHandler::setContext(host.get());
        dispatcher = CIMCommandHandler::GetInstance();
        bus = CIMEventBus::GetInstance();
        // In this order: message arrived, message read by its receiver, messages read on the
        // user's own device, message recalled.
        for (int type : { 700, 705, 706, 707 })
            bus->subscribeEvent(&events, type);
        recv = std::make_unique<CIMMsgRecvHandler>(&sender);
        recv->registerPushes();
    }
    void TearDown() override
    {
        // The receive handler goes first, while the dispatcher it registered with still exists;
        // the core is shut down last.
        recv.reset();
        bus->removeHandler(&events);
        CIMCommandHandler::setContext(nullptr);
        KxCore::shutdown();
    }

    // Wraps the messages in the envelope the server would send and gives it to the dispatcher,
    // then delivers the resulting events at once so that a test can check them on the next line.
    // Both msgs and tids are raw JSON arrays; passing "[]" as tids makes a push that has no
    // transfer ids.
    void push(const std::string &cid, int sq, const std::string &msgs, const char *tids = "[\"t1\"]")
    {
        dispatcher->SLOT_CmdJsonDataReaded(R"({"sid":"talk","cid":")" + cid + R"(","sq":)"
            + std::to_string(sq) + R"(,"data":{"msgs":)" + msgs + R"(,"tids":)" + tids + "}}");
        bus->dispatchPendingEvents();
    }
    // The values are pasted in without escaping, so they must not contain quotes or backslashes.
    static std::string chat(const char *mid, const char *from, const char *to)
    {
        return std::string(R"({"mid":")") + mid + R"(","type":1,"subType":1,"scene":"p2p","fId":")"
            + from + R"(","toId":")" + to + R"(","body":"hi","timestamp":1767000000})";
    }
    // Each notice gets a fresh id (n1, n2 and so on). Sending the same notice twice therefore
    // tests that its effect is applied once, not that a repeated message id is filtered out. The
    // body is raw JSON, which lets a test pass an object or a quoted text.
    static std::string notice(int subType, const char *from, const char *body)
    {
        return std::string(R"({"mid":"n)") + std::to_string(++s_notice) + R"(","type":3,"subType":)"
            + std::to_string(subType) + R"(,"scene":"p2p","fId":")" + from
            + R"(","toId":"me","body":)" + body + "}";
    }
    // Places a message straight into the fake history, with no push, receipt or event, so later
    // counts include only what the test itself pushes.
    void stored(const char *mid, const char *from, const char *to, const char *scene = "p2p")
    {
        CMessageItem item;
        item.m_strMsgID = mid;
        item.m_strFromJID = from;
        item.m_strToJID = to;
        item.m_strScene = scene;
        history.addMessageHistory(item);
    }

    static int s_notice;
    kxtest::TempDataRoot root;
    std::unique_ptr<Host> host;
    CIMCommandHandler *dispatcher = nullptr;
    CIMEventBus *bus = nullptr;
    Events events;
    FakeMessageHistory history;
    // Declared before recv, which is given its address, so it is also destroyed after it.
    CIMMsgSendHandler sender;
    std::unique_ptr<CIMMsgRecvHandler> recv;
};

int MsgRecvHandlerTest::s_notice = 0;

} // namespace

TEST_F(MsgRecvHandlerTest, chatIsStoredOnceOtherTypesIgnoredEveryPushAcknowledged)
{
    // No test server answers here, so a receipt stays in the pending list once sent. The growth of
    // this count is the number of receipts, provided nothing else is sent meanwhile.
    const int before = dispatcher->getPendingCommandCount();
    // The type 5 entry is skipped, but the push that carried it is still acknowledged as a whole.
    push("msg", 17, "[" + chat("m1", "bob", "me") + R"(,{"mid":"x","type":5}])");
    EXPECT_EQ(events.got700, QStringList({ "m1" }));
    EXPECT_TRUE(history.items.contains("m1"));
    EXPECT_FALSE(history.items.contains("x"));
    // The same message again, kept while offline: acknowledged, not announced again.
    push("offMsg", 18, "[" + chat("m1", "bob", "me") + "]");
    EXPECT_EQ(events.got700, QStringList({ "m1" }));
    EXPECT_EQ(dispatcher->getPendingCommandCount(), before + 2);
    // Without transfer ids there is nothing to acknowledge; a push that does not read is
    // dropped whole.
    push("msg", 19, "[" + chat("m2", "bob", "me") + "]", "[]");
    dispatcher->SLOT_CmdJsonDataReaded(R"({"sid":"talk","cid":"msg","sq":20,"data":7})");
    // Two receipts for four pushes: 17 and 18 had a transfer id, 19 had none, and the data of 20
    // is a number instead of an object. The message in 19 is still announced.
    EXPECT_EQ(dispatcher->getPendingCommandCount(), before + 2);
    EXPECT_EQ(events.got700, QStringList({ "m1", "m2" }));
}

TEST_F(MsgRecvHandlerTest, vibrateIsDroppedWhileTheUserIgnoresIt)
{
    const std::string vibrate
        = R"({"mid":"v1","type":1,"subType":15,"scene":"p2p","fId":"bob","toId":"me"})";
    CSetCacheParam cache;
    cache.setVibrateIgnore(true);
    host->account.setUserCacheInfo(cache);
    push("msg", 1, "[" + vibrate + "]");
    EXPECT_TRUE(events.got700.isEmpty());
    EXPECT_FALSE(history.items.contains("v1"));

    cache.setVibrateIgnore(false);
    host->account.setUserCacheInfo(cache);
    // The same id passes this time. The dropped vibrate was not stored, so v1 does not count as a
    // duplicate, and the changed setting takes effect on the next push.
    push("msg", 2, "[" + vibrate + "]");
    EXPECT_EQ(events.got700, QStringList({ "v1" }));
}

TEST_F(MsgRecvHandlerTest, readNoticeForOneToOneMessageOnlyFromItsReceiverAndOnce)
{
    stored("mine", "me", "bob");
    // The message went from me to bob. Carol is no party to it and me is its sender, so neither
    // notice may mark it read.
    push("msg", 1, "[" + notice(1, "carol", R"({"mids":["mine"]})") + "]");
    push("msg", 2, "[" + notice(1, "me", R"({"mids":["mine"]})") + "]");
    EXPECT_TRUE(events.read705.isEmpty());
    EXPECT_FALSE(history.items.value("mine").isReaded());

    // An id the history does not hold is skipped and does not stop the known one beside it. The
    // repeat that follows causes no second event.
    push("msg", 3, "[" + notice(1, "bob", R"({"mids":["mine","unknown"]})") + "]");
    push("msg", 4, "[" + notice(1, "bob", R"({"mids":["mine"]})") + "]");
    EXPECT_EQ(events.read705, QStringList({ "mine" }));
    EXPECT_TRUE(history.items.value("mine").isReaded());
}

TEST_F(MsgRecvHandlerTest, readNoticeListsTeamReadersOnceAndLeavesDiscussionsAlone)
{
    recv->setTeamMemberCheck([](const QString &team, const QString &account) {
        return team == QLatin1String("team1") && account == QLatin1String("bob");
    });
    stored("team-msg", "me", "team1", "team_g");
    stored("disc-msg", "me", "disc1", "team_d");
    // One notice names both messages, but only the team_g one gains a reader. Bob's second notice
    // adds neither another list entry nor another event.
    push("msg", 1, "[" + notice(1, "bob", R"({"mids":["team-msg","disc-msg"]})") + "]");
    push("msg", 2, "[" + notice(1, "bob", R"({"mids":["team-msg"]})") + "]");
    EXPECT_EQ(events.read705, QStringList({ "team-msg" }));
    EXPECT_EQ(history.items.value("team-msg").m_listReadedMembers, QStringList({ "bob" }));
    EXPECT_TRUE(history.items.value("disc-msg").m_listReadedMembers.isEmpty());
}

// Only a member of the team can have read its message: anyone else's read notice changes
// nothing; without the team handler's check none counts.
TEST_F(MsgRecvHandlerTest, teamReadNoticeCountsMembersOnly)
{
    stored("team-msg", "me", "team1", "team_g");
    // No check is installed yet, so even bob, who is accepted further down, is not counted.
    push("msg", 1, "[" + notice(1, "bob", R"({"mids":["team-msg"]})") + "]");
    EXPECT_TRUE(history.items.value("team-msg").m_listReadedMembers.isEmpty());
    recv->setTeamMemberCheck([](const QString &team, const QString &account) {
        return team == QLatin1String("team1") && account == QLatin1String("bob");
    });
    push("msg", 2, "[" + notice(1, "mallory", R"({"mids":["team-msg"]})") + "]");
    // The notice that was refused at the start now counts: the refusal left nothing behind that
    // would block a later one.
    push("msg", 3, "[" + notice(1, "bob", R"({"mids":["team-msg"]})") + "]");
    EXPECT_EQ(events.read705, QStringList({ "team-msg" }));
    EXPECT_EQ(history.items.value("team-msg").m_listReadedMembers, QStringList({ "bob" }));
}

TEST_F(MsgRecvHandlerTest, recallOnlyBySenderAndOnce)
{
    stored("from-bob", "bob", "me");
    push("msg", 1, "[" + notice(2, "carol", R"({"mids":["from-bob"]})") + "]");
    EXPECT_TRUE(events.canceled707.isEmpty());
    EXPECT_EQ(history.items.value("from-bob").m_nCancelFlag, 0);

    // Here the body is a JSON text that contains the object, not the object itself; both forms
    // have to be understood. The next push repeats the recall in object form and must not announce
    // it again.
    push("msg", 2, "[" + notice(2, "bob", R"("{\"mids\":[\"from-bob\"]}")") + "]");
    push("msg", 3, "[" + notice(2, "bob", R"({"mids":["from-bob"]})") + "]");
    EXPECT_EQ(events.canceled707, QStringList({ "from-bob" }));
    EXPECT_EQ(history.items.value("from-bob").m_nCancelFlag, 1);
    // The fake history keeps its own record of recalls made by the sender; one entry shows that
    // the repeat did not reach it a second time.
    EXPECT_EQ(history.recalledBySender, QStringList({ "from-bob" }));
}

TEST_F(MsgRecvHandlerTest, ownDeviceNoticeOnlyFromOwnIdAndConversationsWin)
{
    stored("a", "bob", "me");
    // Bob wrote the message, but a notice of subtype 3 counts only when it comes from the
    // signed-in user's own id.
    push("msg", 1, "[" + notice(3, "bob", R"({"mids":["a"]})") + "]");
    EXPECT_EQ(events.mine706, 0);
    EXPECT_FALSE(history.items.value("a").isReaded());

    // With both lists present, the event names only the conversation and leaves the message ids
    // empty. Message a is marked read all the same.
    push("msg", 2, "[" + notice(3, "me", R"({"mids":["a"],"sids":["bob|me"]})") + "]");
    EXPECT_EQ(events.mine706, 1);
    EXPECT_TRUE(events.mine706MessageIds.isEmpty());
    EXPECT_EQ(events.mine706SessionIds, QStringList({ "bob|me" }));
    EXPECT_TRUE(history.items.value("a").isReaded());
}

TEST_F(MsgRecvHandlerTest, offlineRequestIsSent)
{
    // The request returns its command id, and it stays pending because no answer arrives in this
    // test.
    const int id = recv->SyncOfflineMessage();
    EXPECT_GT(id, 0);
    EXPECT_TRUE(dispatcher->isCommandPending(id));
}

TEST_F(MsgRecvHandlerTest, typingNoticesNameTheConversationAndWhoTypes)
{
    std::vector<std::pair<std::string, std::string>> typing;
    recv->setInputStatusReceiver([&typing](const std::string &chat, const std::string &inputer) {
        typing.emplace_back(chat, inputer);
    });
    // Three ways to name the conversation. One to one, it is the sender: bob, bob. In a team, it
    // is the receiver of the notice: team-7, with bob typing. For a sender from another app, the
    // app is appended to the id: eve with fApp other gives eve@other in both places.
    push("msg", 40,
        R"([{"mid":"t1","type":3,"subType":103,"scene":"p2p","fId":"bob","toId":"me","body":{}},)"
        R"({"mid":"t2","type":3,"subType":103,"scene":"team_g","fId":"bob","toId":"team-7","body":{}},)"
        R"({"mid":"t3","type":3,"subType":103,"scene":"p2p","fId":"eve","fApp":"other","toId":"me","body":{}}])");
    const std::vector<std::pair<std::string, std::string>> expected {
        { "bob", "bob" }, { "team-7", "bob" }, { "eve@other", "eve@other" }
    };
    EXPECT_EQ(typing, expected);
    // Typing notices are passed to the receiver only and are not announced as messages.
    EXPECT_TRUE(events.got700.isEmpty());
}

// A file this user shared into a team comes back with the path of the local copy; the body may
// carry the file object itself or as a JSON text.
TEST_F(MsgRecvHandlerTest, fileMessageGetsThePathOfTheOwnSharedCopy)
{
    QStringList asked;
    // Returns an empty path for a task it does not know, which is the case of f3 below.
    recv->setShareFileLookup([&](const QString &taskId) {
        asked << taskId;
        return taskId == QLatin1String("task-7") ? QStringLiteral("/home/me/plan.pdf") : QString();
    });
    auto file = [](const char *mid, const std::string &body) {
        return std::string(R"({"mid":")") + mid
            + R"(","type":1,"subType":7,"scene":"team","fId":"me","toId":"1000000000000001","body":)"
            + body + "}";
    };
    const std::string object = R"({"fName":"plan.pdf","fSize":10,"taskId":"task-7"})";
    // f1 carries the file object directly. For f2 the same object is wrapped in a Json::Value
    // string and written out again, which gives a quoted and escaped text. f3 names a task without
    // a local copy.
    push("msg", 1,
         "[" + file("f1", object) + "," + file("f2", CJsonParam::JsonObjToString(Json::Value(object)))
             + "," + file("f3", R"({"fName":"x","taskId":"task-8"})") + "]");
    EXPECT_EQ(events.got700, QStringList({ "f1", "f2", "f3" }));
    EXPECT_EQ(history.items.value("f1").m_strFileName, "/home/me/plan.pdf");
    EXPECT_EQ(history.items.value("f2").m_strFileName, "/home/me/plan.pdf");
    // Without a local copy the path stays empty; the name x from the body is not used in its
    // place.
    EXPECT_EQ(history.items.value("f3").m_strFileName, "");
    // The look-up runs once per message and in push order. task-7 is asked for twice, so a result
    // is not kept from one message to the next.
    EXPECT_EQ(asked, QStringList({ "task-7", "task-7", "task-8" }));
}

// The receipt tells the server it may forget what it sent: it goes out only after the push's
// messages are committed, once per push, and not at all when the commit fails.
TEST_F(MsgRecvHandlerTest, receiptFollowsTheCommitOfThePush)
{
    const int before = dispatcher->getPendingCommandCount();
    // Stays -1 if the commit callback is not called, so a commit that did not happen cannot pass
    // for one with the right count.
    int pendingAtCommit = -1;
    history.onCommit = [&] { pendingAtCommit = dispatcher->getPendingCommandCount(); };
    push("offMsg", 30,
        "[" + chat("o1", "bob", "me") + "," + chat("o2", "bob", "me") + ","
            + chat("o3", "carol", "me") + "]");
    // Three messages share one begin and one commit, so they are kept or lost together.
    EXPECT_EQ(history.pushesBegun, 1);
    EXPECT_EQ(history.pushesCommitted, 1);
    EXPECT_EQ(pendingAtCommit, before) << "no receipt before the commit";
    EXPECT_EQ(dispatcher->getPendingCommandCount(), before + 1);
    EXPECT_EQ(history.arrivals, QStringList({ "o1", "o2", "o3" }));

    // A commit that fails: the server keeps the messages and sends them again; they are not
    // stored twice then.
    history.commitSucceeds = false;
    push("msg", 31, "[" + chat("o4", "bob", "me") + "]");
    // The count has not moved: after the failed commit no receipt goes out, even though the push
    // had a transfer id.
    EXPECT_EQ(dispatcher->getPendingCommandCount(), before + 1);
    history.commitSucceeds = true;
    push("offMsg", 32, "[" + chat("o4", "bob", "me") + "]");
    EXPECT_EQ(dispatcher->getPendingCommandCount(), before + 2);
    // o4 appears once although it was delivered twice, and only the delivery that committed was
    // acknowledged.
    EXPECT_EQ(events.got700, QStringList({ "o1", "o2", "o3", "o4" }));
}

// One message that fails costs only itself: the texts before and after it are stored, announced
// and acknowledged with the push, once.
TEST_F(MsgRecvHandlerTest, aMessageThatFailsIsDroppedAloneAndTheRestArrive)
{
    // Builds 100000 nested arrays. They travel as a quoted text inside the body, so the push
    // around them stays shallow and readable, and the depth matters only when this one body is
    // parsed.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    const std::string badBody
        = R"({"mid":"bad","type":1,"subType":11,"scene":"p2p","fId":"bob","toId":"me","body":)"
        + CJsonParam::JsonObjToString(Json::Value(deep)) + "}";
    const std::string throwing
        = R"({"mid":"notice","type":2,"subType":1,"scene":"team_g","fId":"bob","toId":"team-1","body":{}})";
    // The type 2 message below goes to this handler, which throws. The exception must not escape
    // the loop over the push, or text2 would be lost.
    recv->setTeamHandlers(
        [](CMessageParam &, bool) {
            throw std::runtime_error("a team notice that cannot be read");
        },
        nullptr);
    const int before = dispatcher->getPendingCommandCount();
    // Has to start before the push to catch the warning, and is stopped before its text is read.
    kxtest::MessageCapture capture;
    push("offMsg", 50,
        "[" + chat("text1", "bob", "me") + "," + badBody + "," + throwing + ","
            + chat("text2", "bob", "me") + "]");
    capture.stop();
    EXPECT_TRUE(history.items.contains("text1"));
    EXPECT_TRUE(history.items.contains("text2"));
    // Counted by id instead of comparing the whole list, so the test does not depend on whether
    // the bad entries were announced.
    EXPECT_EQ(events.got700.count("text1"), 1);
    EXPECT_EQ(events.got700.count("text2"), 1);
    // One receipt covers the push, failed messages included; otherwise the server would keep
    // sending them.
    EXPECT_EQ(dispatcher->getPendingCommandCount(), before + 1);
    EXPECT_TRUE(capture.text().contains("cannot be read")) << qPrintable(capture.text());

    // Delivered again: stored and announced once.
    push("offMsg", 51, "[" + chat("text1", "bob", "me") + "," + chat("text2", "bob", "me") + "]");
    EXPECT_EQ(events.got700.count("text1"), 1);
    EXPECT_EQ(events.got700.count("text2"), 1);
}

// A look-up that fails neither drops the message nor stores it as new: the history checks it
// again when it writes it.
TEST_F(MsgRecvHandlerTest, aMessageWhoseLookUpFailsIsStoredToBeCheckedAgain)
{
    // Makes the look-up of this id fail, so the handler cannot tell whether the message is already
    // stored.
    history.failingLookups << "unsure";
    push("msg", 60, "[" + chat("unsure", "bob", "me") + "]");
    // The message is passed on marked as unchecked, which leaves the decision about a duplicate to
    // the write. It is still announced.
    EXPECT_EQ(history.unverified, QStringList({ "unsure" }));
    EXPECT_EQ(events.got700, QStringList({ "unsure" }));
}
