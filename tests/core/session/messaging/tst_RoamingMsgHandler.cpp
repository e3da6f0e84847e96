// The roaming handler: replies read into events 708 and 709 (failures with a code, never 0),
// new chat messages added to the history once; and against the local server's roaming service
// over HTTPS, the requests it sends and a conversation fetched page by page.
#include "../signin/SigninFixture.h"
#include "FakeMessageHistory.h"
#include "KxTestSupport.h"
#include "LocalRoamingService.h"
#include "lifecycle/KxCore.h"
#include "models/CIMJid.h"
#include "runtime/CIMEventBus.h"
#include "runtime/IIMEventHandler.h"
#include "session/command/CIMHttpCommand.h"
#include "session/messaging/CIMRoamingMsgHandler.h"
#include "store/CMessageHistoryManager.h"
#include "store/messages/CIMMessageEvents.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the roaming handler from two sides. RoamingReplies hands reply texts straight to its
// result methods and dispatches the bus, with no network involved, while RoamingService signs
// alice in, attaches a roaming service to the user service and sends real requests. In both,
// RoamEvents listens on the bus and turns the events into plain Counted and Page values for the
// tests to compare. Events wait on the bus, so a test has to dispatch them or let
// kxtest::waitUntil run before it looks.
struct Counted
{
    int commandId;
    int count;
    int code;
};
// ids and senders run in parallel: the same index in both belongs to the same message.
struct Page
{
    int commandId;
    QStringList ids;
    QStringList senders;
    int code;
};

class RoamEvents : public IIMEventHandler
{
public:
    // Copies the values out of the event, so the tests need no CIMEvent once this returns. The
    // casts tell the two kinds apart, and an event of another type is ignored.
    void HandleEvent(CIMEvent *event) override
    {
        if (auto *c = dynamic_cast<CIMRoamMsgCountsEvent *>(event)) {
            counts.append({ c->getCommandID(), c->getMsgCounts(), c->getErrorCode() });
        } else if (auto *p = dynamic_cast<CIMRoamMsgListGotEvent *>(event)) {
            Page page { p->getCommandID(), {}, {}, p->getErrorCode() };
            for (const CMessageItem &item : p->getMsgItems()) {
                page.ids << item.m_strMsgID;
                page.senders << item.m_strFromJID;
            }
            pages.append(page);
        }
    }
    QList<Counted> counts;
    QList<Page> pages;
};

// Builds one record of a reply's data array. The type is passed as text so that a test can give
// one that is no number. Nothing is escaped, so the arguments must hold no quotes or backslashes.
// The sender goes into sId too: "eve" gives "me|eve".
std::string record(const char *id, const char *type, const char *from, const char *fromApp = "")
{
    return std::string(R"({"_id":")") + id + R"(","type":")" + type + R"(","subType":"1","fId":")"
        + from + R"(","fApp":")" + fromApp + R"(","toId":"me","app_key":"velka-test",)"
        + R"("scene":"p2p","sId":"me|)" + from + R"(","body":"hello","timestamp":1767000000})";
}

class RoamingReplies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The own key decides how a sender is written: one whose fApp equals it stays "carol",
        // while another app's becomes "eve@other-app". The source is set through a static method,
        // so TearDown clears it again for later tests.
        CIMJid::setOwnAppKeySource([] { return QStringLiteral("velka-test"); });
        bus = CIMEventBus::GetInstance();
        bus->subscribeEvent(&events, IMEVENT_ROAM_MSG_COUNTS);
        bus->subscribeEvent(&events, IMEVENT_ROAM_MSG_LIST_GOT);
    }
    void TearDown() override
    {
        // The bus was given the address of events, a member of this fixture, so it is taken off
        // before the fixture is destroyed.
        bus->removeHandler(&events);
        CIMJid::setOwnAppKeySource({});
        KxCore::shutdown();
    }
    // Passes no command, which the handler must accept; the event then carries command id 0.
    void counts(const char *body)
    {
        handler.handleRoamingMsgCountsResult(QString::fromUtf8(body), nullptr);
        bus->dispatchPendingEvents();
    }
    void list(const std::string &body, CIMBaseCommand *command = nullptr)
    {
        handler.handleRoamingMsgListResult(QString::fromStdString(body), command);
        bus->dispatchPendingEvents();
    }

    CIMEventBus *bus = nullptr;
    RoamEvents events;
    // Not passed to the handler, which finds it all the same: the tests read in items what the
    // handler added.
    FakeMessageHistory history;
    CIMRoamingMsgHandler handler;
};

} // namespace

TEST_F(RoamingReplies, countRepliesGiveTheCountOrAFailureCode)
{
    struct Case
    {
        const char *body;
        int count;
        int code;
    };
    // Success needs the number 1 as code and a numeric count; the text "1" is refused. The reply's
    // code 0 cannot be passed on, since 0 in the event means success, so it becomes 2 and the
    // count of 42 beside it is reported as 0.
    const Case cases[] = {
        { R"({"code":1,"data":{"count":42}})", 42, 0 },
        { R"({"code":1,"data":{"count":0}})", 0, 0 },
        // A failure never reads as success: the reply's code, or 2.
        { R"({"code":0,"data":{"count":42}})", 0, 2 },
        { R"({"code":401,"msg":"invalid access token"})", 0, 401 },
        { R"({"code":1,"data":{"count":"many"}})", 0, 2 },
        { R"({"code":"1","data":{"count":3}})", 0, 2 },
        { "not json", 0, 2 },
        { "[1,2]", 0, 2 },
    };
    for (const Case &c : cases) {
        // Emptied for each case, so that size 1 and index 0 below speak of this reply alone.
        events.counts.clear();
        counts(c.body);
        ASSERT_EQ(events.counts.size(), 1) << c.body;
        EXPECT_EQ(events.counts[0].count, c.count) << c.body;
        EXPECT_EQ(events.counts[0].code, c.code) << c.body;
        EXPECT_EQ(events.counts[0].commandId, 0) << c.body;
    }
}

TEST_F(RoamingReplies, pageAddsNewChatMessagesOnceInTheRepliesOrder)
{
    // Puts r2 into the history beforehand, so the page meets one message that is already held.
    CMessageItem held;
    held.m_strMsgID = "r2";
    history.addMessageHistory(held);
    const std::string body = R"({"code":1,"data":[)" + record("r3", "1", "bob") + ","
        + record("r2", "1", "bob") + "," + record("n1", "3", "bob") + ","
        + record("r1", "1", "eve", "other-app") + "," + record("r0", "1", "carol", "velka-test")
        + "," + record("x", "one", "bob") + "]}";
    // The test does not send this command; it serves to carry the id 77, which must come back in
    // the event.
    CIMHttpCommand command(&handler, ROAMING_CMD_MSG_LIST, HTTP_MODE_POST, "http://x", "");
    command.setCommandId(77);
    list(body, &command);
    ASSERT_EQ(events.pages.size(), 1);
    EXPECT_EQ(events.pages[0].code, 0);
    EXPECT_EQ(events.pages[0].commandId, 77);
    // The held one, the notice and the one whose type is no number are skipped; another app's
    // sender keeps its key, the own app's does not.
    EXPECT_EQ(events.pages[0].ids, QStringList({ "r3", "r1", "r0" }));
    EXPECT_EQ(events.pages[0].senders, QStringList({ "bob", "eve@other-app", "carol" }));
    // The keys come out sorted, not in the order of adding, which was r2, r3, r1, r0.
    EXPECT_EQ(QStringList(history.items.keys()), QStringList({ "r0", "r1", "r2", "r3" }));
    EXPECT_EQ(history.items.value("r1").m_strFromJID, "eve@other-app");

    // The same reply again adds and announces nothing.
    list(body, &command);
    // A page without news still raises its event, so whoever waits for the reply gets an answer.
    // The history stays at four: r2 from the start and the three added by the first reply.
    ASSERT_EQ(events.pages.size(), 2);
    EXPECT_TRUE(events.pages[1].ids.isEmpty());
    EXPECT_EQ(history.items.size(), 4);
}

TEST_F(RoamingReplies, failedPagesAddNothingAndCarryACode)
{
    struct Case
    {
        std::string body;
        int code;
    };
    // The first two replies carry a usable record, which must not be stored because the code marks
    // a failure. A missing code is a failure too (2), whereas a missing data array under code 1 is
    // an empty page (0).
    const Case cases[] = {
        { R"({"code":0,"data":[)" + record("f1", "1", "bob") + "]}", 2 },
        { R"({"code":403,"msg":"no","data":[)" + record("f2", "1", "bob") + "]}", 403 },
        { "{", 2 },
        { R"({"data":[]})", 2 },
        // An empty page is no failure.
        { R"({"code":1,"data":[]})", 0 },
        { R"({"code":1})", 0 },
    };
    for (const Case &c : cases) {
        events.pages.clear();
        list(c.body);
        ASSERT_EQ(events.pages.size(), 1) << c.body;
        EXPECT_EQ(events.pages[0].code, c.code) << c.body;
        EXPECT_TRUE(events.pages[0].ids.isEmpty()) << c.body;
    }
    EXPECT_TRUE(history.items.isEmpty());
}

namespace {

using namespace signintest;

class RoamingService : public SigninTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the server and the user service used further down are ready only
        // after it.
        SigninTest::SetUp();
        bus = CIMEventBus::GetInstance();
        bus->subscribeEvent(&events, IMEVENT_ROAM_MSG_COUNTS);
        bus->subscribeEvent(&events, IMEVENT_ROAM_MSG_LIST_GOT);
        loginAlice();
        // The function maps an access token to its user. A token other than alice's gives an empty
        // name, which the service answers with 401.
        roaming = std::make_unique<CLocalRoamingService>(
            QStringLiteral("velka-test"), &server->messages(), [](const QString &token) {
                return token == QLatin1String("alice-access-token-77") ? QStringLiteral("alice")
                                                                        : QString();
            });
        // The lambda only borrows the service. roaming keeps the ownership, so it must stay alive
        // while requests can still arrive.
        CLocalRoamingService *service = roaming.get();
        userService->addService(
            [service](const LocalHttpRequest &request, bool tls, LocalHttpServer::Reply &reply) {
                return service->handle(request, tls, reply);
            });
        handler = CIMBussHandlers::GetInstance()->GetRoamingHandler();
    }
    void TearDown() override
    {
        bus->removeHandler(&events);
        SigninTest::TearDown();
    }
    // A message alice sent from another device; bob is offline.
    QString sentElsewhere(int type, const QString &text)
    {
        return server->messages()
            .send("alice",
                QJsonObject { { "type", type }, { "subType", 1 }, { "scene", "p2p" },
                    { "toId", "bob" }, { "sId", "alice|bob" }, { "body", text } })
            .value("mid")
            .toString();
    }
    // Sends one page request and waits for its event. The event count is read after the call,
    // which works because the reply arrives later, while waitUntil runs. On a timeout the code is
    // -1, which no expected result uses, and last() is not called on a list that may be empty.
    // EXPECT is used since gtest's ASSERT macros need a void function.
    Page page(const QString &beginId, const QString &endId, int max)
    {
        const int id = handler->getRoamingMsgList("alice", "bob", "alice|bob", beginId, endId,
            max, 0, 1, 1);
        EXPECT_GT(id, 0);
        const int before = events.pages.size();
        EXPECT_TRUE(kxtest::waitUntil([&] { return events.pages.size() > before; }));
        if (events.pages.size() <= before)
            return Page { 0, {}, {}, -1 };
        EXPECT_EQ(events.pages.last().commandId, id);
        return events.pages.last();
    }
    // The same pattern as page(), for a count request; a timeout again gives code -1.
    Counted count(const QString &fId, const QString &toId)
    {
        const int id = handler->getRoamingMsgCounts(fId, toId, "alice|bob", "", "", 0, 1, 1);
        EXPECT_GT(id, 0);
        const int before = events.counts.size();
        EXPECT_TRUE(kxtest::waitUntil([&] { return events.counts.size() > before; }));
        if (events.counts.size() <= before)
            return Counted { 0, 0, -1 };
        EXPECT_EQ(events.counts.last().commandId, id);
        return events.counts.last();
    }
    // Looked up on each call through the user account; the manager stays owned elsewhere.
    CMessageHistoryManager *history()
    {
        return CIMModels::GetInstance()->getUserAccount()->getMessageHistoryManager();
    }

    CIMEventBus *bus = nullptr;
    RoamEvents events;
    std::unique_ptr<CLocalRoamingService> roaming;
    CIMRoamingMsgHandler *handler = nullptr;
};

} // namespace

TEST_F(RoamingService, conversationFetchedPageByPageFromTheServersLog)
{
    // The log then reads mids[0], mids[1], mids[2], notice, mids[3], mids[4].
    QStringList mids;
    for (int i = 1; i <= 3; ++i)
        mids << sentElsewhere(1, QStringLiteral("text %1").arg(i));
    const QString notice = sentElsewhere(3, QStringLiteral("{}"));
    for (int i = 4; i <= 5; ++i)
        mids << sentElsewhere(1, QStringLiteral("text %1").arg(i));

    const Counted all = count("alice", "bob");
    EXPECT_EQ(all.code, 0);
    // The server counts records, not chat messages, so the notice makes it six.
    EXPECT_EQ(all.count, 6);

    // The newest page first, then the one before its oldest record.
    const Page newest = page("", "", 3);
    EXPECT_EQ(newest.code, 0);
    EXPECT_EQ(newest.ids, QStringList({ mids[3], mids[4] })); // the notice is no chat message
    // The end id is exclusive and has to be the oldest record of the page before, even though that
    // is the skipped notice. With mids[3] as the end, the three records would be mids[1], mids[2]
    // and the notice, and mids[0] would be missed.
    const Page older = page("", notice, 3);
    EXPECT_EQ(older.ids, QStringList({ mids[0], mids[1], mids[2] }));
    for (const QString &mid : mids)
        EXPECT_TRUE(history()->checkMessageHistoryExist(mid)) << mid.toStdString();
    EXPECT_FALSE(history()->checkMessageHistoryExist(notice));
    // The caller owns the returned item, hence the unique_ptr.
    std::unique_ptr<CMessageItem> item(history()->getMessageHistoryItem(mids[0]));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->m_strFromJID, "alice");
    EXPECT_EQ(item->m_strToJID, "bob");

    // Everything is held now: the whole conversation again adds nothing.
    EXPECT_TRUE(page(mids[0], "", 0).ids.isEmpty());
    EXPECT_EQ(page(mids[0], mids[4], 0).code, 0);
}

TEST_F(RoamingService, requestsNameBothAppKeysAndKeepValuesInside)
{
    userService->clearRequests();
    // count() waits for its reply before the page request goes out, so forms[0] is the count and
    // forms[1] the page.
    count("alice", "eve@other-app");
    handler->getRoamingMsgList("alice", "bob", "a&b=c", "", "", 5, 0, 1, 1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return events.pages.size() == 1; }));
    QList<QMap<QString, QString>> forms;
    for (const LocalHttpServer::Request &r : userService->requests())
        if (r.path.contains(QLatin1String("/apiv2/roaming/")))
            forms << r.fields;
    ASSERT_EQ(forms.size(), 2);
    EXPECT_EQ(forms[0].value("fId"), "alice");
    // The recipient keeps its "@other-app" suffix here, and the key is sent once more by itself in
    // toAppKey.
    EXPECT_EQ(forms[0].value("toId"), "eve@other-app");
    EXPECT_EQ(forms[0].value("appKey"), "velka-test");
    EXPECT_EQ(forms[0].value("toAppKey"), "other-app");
    EXPECT_EQ(forms[0].value("sIdType"), "1");
    EXPECT_EQ(forms[0].value("accessToken"), "alice-access-token-77");
    EXPECT_FALSE(forms[0].contains("max"));
    // A conversation id holding '&' and '=' stays one value.
    EXPECT_EQ(forms[1].value("sId"), "a&b=c");
    EXPECT_EQ(forms[1].value("max"), "5");
    // Left unescaped, "a&b=c" would arrive as sId "a" plus a field b, making eleven fields instead
    // of ten.
    EXPECT_EQ(forms[1].size(), 10);
}

TEST_F(RoamingService, refusedTokenIsAFailureAndATransferFailurePostsNothing)
{
    // With a message in the log, the zero count and the empty page below come from the refusal,
    // not from an empty conversation.
    sentElsewhere(1, "kept");
    settings->setMapAccessToken(QStringLiteral("stolen"));
    const Counted refused = count("alice", "bob");
    EXPECT_EQ(refused.code, 401);
    EXPECT_EQ(refused.count, 0);
    const Page none = page("", "", 10);
    EXPECT_EQ(none.code, 401);
    EXPECT_TRUE(none.ids.isEmpty());

    // The user service gone: the request fails in transfer and no event comes.
    userService->close();
    const int before = events.counts.size();
    // The call still returns a positive id: the failure shows later, in the transfer.
    ASSERT_GT(handler->getRoamingMsgCounts("alice", "bob", "alice|bob", "", "", 0, 1, 1), 0);
    // With no event to wait for, the end is recognised by no command pending and no transfer
    // running. Events still queued are then delivered before the count is compared.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return dispatcher->getPendingCommandCount() == 0 && dispatcher->getHttpTransferCount() == 0;
    }));
    drainEvents();
    EXPECT_EQ(events.counts.size(), before);
}
