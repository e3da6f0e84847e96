// Pushes through the dispatcher's table of handlers, fed as the session hands over texts.
#include "KxTestSupport.h"
#include "lifecycle/KxCore.h"
#include "runtime/CIMEventBus.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMTcpCommand.h"
#include "session/command/ICmdResultHandler.h"
#include "session/json/CJsonParam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One call of a push handler.
struct Call
{
    std::string who;
    std::string data; // compact JSON
    std::string sid;
    int sq = -1;
};

class ReplyRecorder : public ICmdResultHandler
{
public:
    void OnCmdComplete(CIMBaseCommand *command) override
    {
        results.push_back(
            CJsonParam::JsonObjToString(static_cast<CIMTcpCommand *>(command)->getResult()));
    }
    void OnCmdError(int, const QString &, CIMBaseCommand *) override { }

    std::vector<std::string> results;
};

class PushRoutingTest : public ::testing::Test
{
protected:
    void SetUp() override { dispatcher = CIMCommandHandler::GetInstance(); }
    void TearDown() override { KxCore::shutdown(); }

    // A handler that notes its calls under a name.
    CIMCommandHandler::PushHandler recorder(const std::string &who)
    {
        return [this, who](const Json::Value &data, const Json::Value &whole) {
            Call call;
            call.who = who;
            call.data = CJsonParam::JsonObjToString(data);
            call.sid = whole["sid"].asString();
            call.sq = whole.isMember("sq") ? whole["sq"].asInt() : -1;
            calls.push_back(call);
        };
    }
    void receive(const char *text) { dispatcher->SLOT_CmdJsonDataReaded(text); }
    std::vector<std::string> callers() const
    {
        std::vector<std::string> out;
        for (const Call &c : calls)
            out.push_back(c.who);
        return out;
    }

    CIMCommandHandler *dispatcher = nullptr;
    std::vector<Call> calls;
};

} // namespace

TEST_F(PushRoutingTest, registeredHandlerGetsTheDataAndTheWholeText)
{
    const int token = dispatcher->registerPushHandler("msg", recorder("msg"));
    EXPECT_GT(token, 0);
    dispatcher->registerPushHandler("other", recorder("other"));

    receive(R"({"sid":"talk","cid":"msg","sq":0,"data":{"body":"hi","n":3}})");
    receive(R"({"sid":"talk","cid":"msg"})");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].who, "msg");
    EXPECT_EQ(calls[0].data, R"({"body":"hi","n":3})");
    EXPECT_EQ(calls[0].sid, "talk");
    EXPECT_EQ(calls[0].sq, 0);
    EXPECT_EQ(calls[1].data, "null"); // no "data": a null value, not a missing one
    EXPECT_EQ(calls[1].sq, -1);
}

// Several handlers of one cid all run, in the order they registered; the built-in "kicked"
// handling stays in front of handlers added later.
TEST_F(PushRoutingTest, handlersOfOneCidAllRunInOrder)
{
    EXPECT_EQ(dispatcher->getPushHandlerCount("kicked"), 1);
    dispatcher->registerPushHandler("msg", recorder("first"));
    dispatcher->registerPushHandler("msg", recorder("second"));
    dispatcher->registerPushHandler("kicked", recorder("kicked too"));
    EXPECT_EQ(dispatcher->getPushHandlerCount("msg"), 2);
    EXPECT_EQ(dispatcher->getPushHandlerCount("kicked"), 2);

    receive(R"({"cid":"msg","data":{}})");
    receive(R"({"sid":"auth","cid":"kicked","data":{}})");
    EXPECT_EQ(callers(), (std::vector<std::string> { "first", "second", "kicked too" }));
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_NONE);
}

TEST_F(PushRoutingTest, unregisteredHandlerIsNotCalled)
{
    const int first = dispatcher->registerPushHandler("msg", recorder("first"));
    dispatcher->registerPushHandler("msg", recorder("second"));
    EXPECT_TRUE(dispatcher->unregisterPushHandler(first));
    EXPECT_FALSE(dispatcher->unregisterPushHandler(first));
    EXPECT_FALSE(dispatcher->unregisterPushHandler(0));
    EXPECT_FALSE(dispatcher->unregisterPushHandler(123456));
    EXPECT_EQ(dispatcher->registerPushHandler("msg", {}), 0); // empty: not registered
    EXPECT_EQ(dispatcher->getPushHandlerCount("msg"), 1);

    receive(R"({"cid":"msg","data":{}})");
    EXPECT_EQ(callers(), (std::vector<std::string> { "second" }));
}

// A handler may change the table from inside its call: an unregistered one is not called any
// more, a new one counts from the next push on.
TEST_F(PushRoutingTest, handlersMayChangeTheTableWhileAPushIsRouted)
{
    int third = 0;
    const CIMCommandHandler::PushHandler first = recorder("first");
    dispatcher->registerPushHandler("msg", [&](const Json::Value &data, const Json::Value &whole) {
        first(data, whole);
        if (third) {
            dispatcher->unregisterPushHandler(third);
            third = 0;
            dispatcher->registerPushHandler("msg", recorder("late"));
        }
    });
    dispatcher->registerPushHandler("msg", recorder("second"));
    third = dispatcher->registerPushHandler("msg", recorder("third"));

    receive(R"({"cid":"msg","data":{}})");
    EXPECT_EQ(callers(), (std::vector<std::string> { "first", "second" }));
    calls.clear();
    receive(R"({"cid":"msg","data":{}})");
    EXPECT_EQ(callers(), (std::vector<std::string> { "first", "second", "late" }));
}

TEST_F(PushRoutingTest, pushWithoutHandlerIsLoggedAndDropped)
{
    dispatcher->registerPushHandler("msg", recorder("msg"));
    const struct
    {
        const char *name;
        const char *text;
        const char *logged;
    } cases[] = {
        { "unknown cid", R"({"sid":"x","cid":"somethingNew","data":{"a":1}})",
            "no handler for the push \"somethingNew\"; dropped" },
        { "no cid", R"({"sid":"x","data":{"a":1}})", "no handler for the push \"\"; dropped" },
        { "cid not a text", R"({"cid":17,"data":{}})", "no handler for the push \"\"; dropped" },
        { "not JSON", "msg", "is not a JSON object; dropped" },
        { "not an object", R"(["msg"])", "is not a JSON object; dropped" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        kxtest::MessageCapture capture; // info and warnings: no debug switch needed
        receive(c.text);
        capture.stop();
        ASSERT_EQ(capture.lines().size(), 1) << qPrintable(capture.text());
        EXPECT_TRUE(capture.lines().first().contains(QString::fromUtf8(c.logged)))
            << qPrintable(capture.lines().first());
    }
    EXPECT_TRUE(calls.empty());
}

// A text whose "sq" names a pending TCP command is that command's reply, not a push; once the
// command is answered the same text is a push.
TEST_F(PushRoutingTest, replyToAPendingCommandIsNoPush)
{
    dispatcher->registerPushHandler("refreshOnlineStatus", recorder("push"));
    ReplyRecorder handler;
    // Not logged in: the command stays pending without being sent.
    const int id = dispatcher->DoCommand(
        new CIMTcpCommand(&handler, TCP_CMD_REFRESH_ONLINE_STATUS, nullptr));
    ASSERT_TRUE(dispatcher->isCommandPending(id));
    const std::string reply = R"({"sid":"user","cid":"refreshOnlineStatus","sq":)"
        + std::to_string(id) + R"(,"data":{"ok":1}})";

    receive(reply.c_str());
    ASSERT_EQ(handler.results.size(), 1u);
    EXPECT_EQ(handler.results.front(), R"({"ok":1})");
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(dispatcher->isCommandPending(id));

    receive(reply.c_str());
    EXPECT_EQ(handler.results.size(), 1u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front().sq, id);
}
