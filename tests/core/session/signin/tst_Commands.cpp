// Commands through the dispatcher: ids, replies, error events, time-outs and living handlers.
#include "SigninFixture.h"

#include "LocalHttpServer.h"
#include "session/command/CIMCommandTypes.h"
#include "session/json/CJsonParam.h"

using namespace signintest;
using kxtest::jsonObject;

namespace {

// Gives commands to the dispatcher and checks what comes back from the local servers. A test
// typically signs alice in, sets the server's behaviour, calls DoCommand and turns the event loop
// until a CommandRecorder or the fixture's EventRecorder holds the outcome. The id that DoCommand
// returns ties together the recorded result, the "sq" on the wire and the pending check. Time-outs
// are reached by advancing the fake clock, while waitUntil lets the network and the dispatcher's
// own ticks run. The server's reply has to be set before the command it is meant for.
const int kType = TCP_CMD_REFRESH_ONLINE_STATUS; // "user"/"refreshOnlineStatus"

// The caller passes the new command straight to DoCommand and does not delete it. With no param,
// the envelope's "data" goes out as null.
CIMTcpCommand *tcpCommand(ICmdResultHandler *handler)
{
    return new CIMTcpCommand(handler, kType, nullptr);
}

// A param that notes its deletion, and with it its command's.
class DeletionProbe : public CIMCmdBaseParam
{
public:
    // The flag belongs to the test and must outlive the probe, since the destructor writes through
    // the pointer.
    explicit DeletionProbe(bool *deleted)
        : m_deleted(deleted)
    {
    }
    ~DeletionProbe() override { *m_deleted = true; }
    // Replaces the value with an empty object, so the command can still be built and sent.
    void toJson(Json::Value &value) override { value = Json::Value(Json::objectValue); }

private:
    bool *m_deleted;
};

} // namespace

TEST_F(SigninTest, LoginAndCommandsShareOneCounter)
{
    // Returns only once the directory has been fetched, so the login's follow-ups have already
    // taken their ids. Otherwise one of them could fall between the two commands below.
    loginAlice();
    CommandRecorder handler;
    const int first = dispatcher->DoCommand(tcpCommand(&handler));
    const int second = dispatcher->DoCommand(tcpCommand(&handler));
    EXPECT_EQ(second, first + 1);
    ASSERT_EQ(serverCommands("login").size(), 1);
    // Between them the login's follow-ups, the offline request, the team list, the usage record
    // and the service-number list (alice comes with an access token, so no app-management
    // login), then the client's steps: the role request and, on its answer, the two directory
    // requests, all on the one counter.
    const int loginSq = serverCommands("login").first().value("sq").toInt();
    // The ids are fixed when a command is given, but the server's record fills only as texts
    // arrive, so the follow-ups are waited for before their "sq" is read.
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverCommands("syncDone").size() == 1; }));
    EXPECT_EQ(serverCommands("syncDone").first().value("sq").toInt(), loginSq + 1);
    ASSERT_EQ(serverCommands("get_teams").size(), 1);
    EXPECT_EQ(serverCommands("get_teams").first().value("sq").toInt(), loginSq + 2);
    // Counting from the login: syncDone is +1, the team list +2, the usage record +3, the
    // service-number list +4, the role request +5, and the two directory requests +6 and +7. The
    // test's first command is therefore +8.
    EXPECT_EQ(clientSteps->lastRoleCommandId(), loginSq + 5);
    EXPECT_EQ(clientSteps->lastRefreshCommandId(), loginSq + 7);
    EXPECT_EQ(first, clientSteps->lastRefreshCommandId() + 1);
    // A null command is refused with 0 instead of an id.
    EXPECT_EQ(dispatcher->DoCommand(nullptr), 0);
}

TEST_F(SigninTest, DataReplyReachesTheHandler)
{
    loginAlice();
    server->setCommandReply("user", "refreshOnlineStatus", jsonObject(R"({"data":{"n":7}})"));
    CommandRecorder handler;
    const int id = dispatcher->DoCommand(tcpCommand(&handler));
    ASSERT_TRUE(kxtest::waitUntil([&] { return handler.results.size() == 1; }));
    EXPECT_EQ(handler.results.first().id, id);
    EXPECT_FALSE(handler.results.first().error);
    // The handler gets the content of "data", not the envelope around it, so "n" sits at the top
    // level of the result.
    EXPECT_EQ(handler.results.first().result["n"].asInt(), 7);
    EXPECT_FALSE(dispatcher->isCommandPending(id));
    // The envelope on the wire.
    const QList<QJsonObject> sent = serverCommands("refreshOnlineStatus");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value("sid").toString(), "user");
    EXPECT_EQ(sent.first().value("sq").toInt(), id);
    // QJsonObject gives an undefined value for an absent key, and isNull() is false for that. This
    // check thus also proves that "data" is present.
    EXPECT_TRUE(sent.first().value("data").isNull());
    drainEvents(); // an error reply would have queued event 2 with the result
    EXPECT_TRUE(events->alerts.isEmpty());
}

TEST_F(SigninTest, ErrorReplyReachesTheHandlerAndIsShownAsEventTwo)
{
    // A missing "msg" and an empty one are treated alike: the shown text is then built around the
    // error code, as with 5 in the second case.
    const struct
    {
        const char *name;
        const char *reply;
        int code;
        const char *text;
    } cases[] = {
        { "with msg", R"({"err":{"code":7,"msg":"no such user"}})", 7, "no such user" },
        { "without msg", R"({"err":{"code":5}})", 5, "unknow error(5,208)!" },
        { "empty msg", R"({"err":{"code":6,"msg":""}})", 6, "unknow error(6,208)!" },
    };
    loginAlice();
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server->setCommandReply("user", "refreshOnlineStatus", jsonObject(c.reply));
        // A fresh recorder for each case holds one result, while the fixture's alert list grows
        // from 1 to 3. That is why the wait below compares with the running count n.
        CommandRecorder handler;
        const int id = dispatcher->DoCommand(tcpCommand(&handler));
        ++n;
        ASSERT_TRUE(kxtest::waitUntil([&] { return events->alerts.size() == n; }));
        ASSERT_EQ(handler.results.size(), 1);
        EXPECT_TRUE(handler.results.first().error);
        // The code can be read from the result because TCP errors arrive through OnCmdComplete
        // with isError() set. OnCmdError would leave this field empty.
        EXPECT_EQ(handler.results.first().result["code"].asInt(), c.code);
        const CIMAlertCmdErrorEvent &alert = events->alerts.last();
        EXPECT_EQ(alert.getCommandId(), id);
        EXPECT_EQ(alert.getCommandType(), kType);
        EXPECT_EQ(alert.getErrorCode(), c.code);
        EXPECT_EQ(alert.getErrorMsg(), c.text);
    }
}

TEST_F(SigninTest, UnansweredCommandTimesOutAfterTwentySeconds)
{
    loginAlice();
    server->failures().silent = true;
    CommandRecorder handler;
    const int id = dispatcher->DoCommand(tcpCommand(&handler));
    // The command must have reached the server before the clock moves, so that what follows is a
    // missing reply and not a command that was never sent.
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return !serverCommands("refreshOnlineStatus").isEmpty(); }));
    clock.advanceMs(CIMCommandHandler::DEFAULT_COMMAND_TIMEOUT_MS);
    EXPECT_EQ(dispatcher->runTick(), 0); // at the time-out, not past it
    EXPECT_TRUE(handler.results.isEmpty());
    EXPECT_TRUE(dispatcher->isCommandPending(id));

    // The comparison is strict: exactly at the limit the command is still pending, one millisecond
    // later it is overdue. This time the dispatcher's own tick finds it while waitUntil turns the
    // loop.
    clock.advanceMs(1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return handler.results.size() == 1; }));
    EXPECT_TRUE(handler.results.first().error);
    EXPECT_EQ(handler.results.first().result["code"].asInt(), 1000);
    EXPECT_EQ(handler.results.first().result["msg"].asString(), "timeout");
    EXPECT_FALSE(dispatcher->isCommandPending(id));

    // A reply that comes after the time-out is taken as a push and dropped.
    server->failures().silent = false;
    int pushed = 0;
    // Registered under the late reply's "cid", to make visible where that text ends up. The id is
    // no longer pending, so it cannot be matched to a command.
    dispatcher->registerPushHandler(
        "refreshOnlineStatus", [&](const Json::Value &, const Json::Value &) { ++pushed; });
    const QByteArray late
        = QStringLiteral(R"({"sid":"user","cid":"refreshOnlineStatus","sq":%1,"data":{}})")
              .arg(id)
              .toUtf8();
    ASSERT_EQ(server->pushToUser("alice", late), 1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return pushed == 1; }));
    // Still one result: the late reply does not complete the command a second time.
    EXPECT_EQ(handler.results.size(), 1);
}

TEST_F(SigninTest, InjectedTimeOutIsUsed)
{
    loginAlice();
    server->setCommandReply("user", "refreshOnlineStatus", QJsonObject()); // no reply
    dispatcher->setCommandTimeout(300);
    CommandRecorder handler;
    dispatcher->DoCommand(tcpCommand(&handler));
    // One millisecond past the injected 300, and far below the default, so only the injected value
    // can explain the time-out.
    clock.advanceMs(301);
    ASSERT_TRUE(kxtest::waitUntil([&] { return handler.results.size() == 1; }));
    EXPECT_EQ(handler.results.first().result["code"].asInt(), 1000);
}

// A command given while not logged in is never sent, even once the login succeeds.
TEST_F(SigninTest, CommandBeforeLoginIsNeverSentAndTimesOut)
{
    // Started here because the reply is set before the sign-in. loginAlice starts a server only
    // when there is none yet.
    startServer();
    server->setCommandReply("user", "refreshOnlineStatus", jsonObject(R"({"data":{}})"));
    CommandRecorder handler;
    // The command still gets an id and is kept, so its handler hears of the failure through the
    // time-out and not at once.
    const int id = dispatcher->DoCommand(tcpCommand(&handler));
    loginAlice();
    // A command given now is answered after anything the login could have sent before it.
    server->setCommandReply("user", "setCache", jsonObject(R"({"data":{}})"));
    CommandRecorder marker;
    dispatcher->DoCommand(new CIMTcpCommand(&marker, TCP_CMD_SET_CACHE, nullptr));
    ASSERT_TRUE(kxtest::waitUntil([&] { return marker.results.size() == 1; }));
    // The fake clock has not been advanced yet, so a result here could only come from the server.
    EXPECT_TRUE(handler.results.isEmpty());
    clock.advanceMs(CIMCommandHandler::DEFAULT_COMMAND_TIMEOUT_MS + 1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return handler.results.size() == 1; }));
    EXPECT_EQ(handler.results.first().id, id);
    EXPECT_EQ(handler.results.first().result["code"].asInt(), 1000);
    EXPECT_TRUE(serverCommands("refreshOnlineStatus").isEmpty());
}

TEST_F(SigninTest, ResultForADestroyedHandlerIsDropped)
{
    loginAlice();
    server->setCommandReply("user", "refreshOnlineStatus", jsonObject(R"({"data":{}})"));
    int delivered = 0;
    auto *gone = new CommandRecorder(&delivered);
    const int id = dispatcher->DoCommand(tcpCommand(gone));
    // Deleted before the test turns the event loop again, so the reply finds the handler already
    // gone.
    delete gone;
    // A dead handler cannot report, so the end of the pending state is the sign that the reply was
    // processed.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !dispatcher->isCommandPending(id); }));
    // An error reply still reaches the user as event 2, but not the dead handler.
    server->setCommandReply("user", "refreshOnlineStatus", jsonObject(R"({"err":{"code":9}})"));
    auto *goneToo = new CommandRecorder(&delivered);
    const int failed = dispatcher->DoCommand(tcpCommand(goneToo));
    delete goneToo;
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->alerts.size() == 1; }));
    EXPECT_FALSE(dispatcher->isCommandPending(failed));
    EXPECT_EQ(delivered, 0);

    // The counter check: the same kind of command with a living handler raises delivered to 1, so
    // the 0 above means dropped results and not a counter that never moves. The error reply is
    // still set, and the recorder counts it too.
    CommandRecorder alive(&delivered);
    dispatcher->DoCommand(tcpCommand(&alive));
    ASSERT_TRUE(kxtest::waitUntil([&] { return delivered == 1; }));
}

TEST_F(SigninTest, CommandTheSessionCannotSendFailsWithSendFailed)
{
    startServer(true);
    loginAlice();
    CIMMsgSession *session = dispatcher->getMsgSession();
    // The key is spoiled only after encryption is on. Before that, the sign-in itself would depend
    // on it.
    ASSERT_TRUE(kxtest::waitUntil([&] { return session->isEncrypted(); }));
    session->setSessionKey("short"); // the cipher refuses it
    CommandRecorder handler;
    const int id = dispatcher->DoCommand(tcpCommand(&handler));
    ASSERT_TRUE(kxtest::waitUntil([&] { return handler.results.size() == 1; }));
    EXPECT_TRUE(handler.results.first().error);
    // 1001 sets a failed send apart from the time-out's 1000. The clock is not advanced here, so
    // the failure is reported without waiting for the limit.
    EXPECT_EQ(handler.results.first().result["code"].asInt(), 1001);
    EXPECT_EQ(handler.results.first().result["msg"].asString(), "send failed");
    EXPECT_FALSE(dispatcher->isCommandPending(id));
}

TEST_F(SigninTest, MalformedAndUnknownPushesAreIgnored)
{
    loginAlice();
    // In order: text that is not JSON, JSON that is not an object (twice), an unknown "cid", a
    // "sq" that is not a number, a missing "sq", and a "cid" and "sq" of the wrong types.
    const QByteArray pushes[] = {
        "not json at all",
        "[1,2,3]",
        "42",
        R"({"sid":"x","cid":"somethingNew","sq":0,"data":{"a":1}})",
        R"({"sid":"talk","cid":"msg","sq":"abc","data":[]})",
        R"({"sid":"user","cid":"setCache","data":"x"})",
        R"({"cid":17,"sq":{"deep":true}})",
    };
    for (const QByteArray &push : pushes)
        ASSERT_EQ(server->pushToUser("alice", push), 1);
    // An ordinary command follows the pushes on the same connection. Its answer shows that they
    // have been read and that the session still works.
    server->setCommandReply("user", "refreshOnlineStatus", jsonObject(R"({"data":{}})"));
    CommandRecorder handler;
    dispatcher->DoCommand(tcpCommand(&handler));
    ASSERT_TRUE(kxtest::waitUntil([&] { return handler.results.size() == 1; }));
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGGED_IN);
    EXPECT_TRUE(events->disconnects.isEmpty());
    EXPECT_TRUE(events->alerts.isEmpty());
}

TEST_F(SigninTest, HttpCommandsEndOnlyWithTheClientsResult)
{
    LocalHttpServer http;
    ASSERT_TRUE(http.listenHttp());
    http.addRoute("GET", "/api/ping", 200, R"({"code":0})");
    CommandRecorder handler;

    const int ok = dispatcher->DoCommand(new CIMHttpCommand(
        &handler, 900, HTTP_MODE_GET, http.httpUrl("/api/ping").toStdString(), std::string()));
    const int held = dispatcher->DoCommand(new CIMHttpCommand(
        &handler, 901, HTTP_MODE_GET, http.httpUrl("/test/hold").toStdString(), std::string()));
    const int missing = dispatcher->DoCommand(new CIMHttpCommand(&handler, 902, HTTP_MODE_GET,
        http.httpUrl("/test/status/404").toStdString(), std::string()));
    const int unknownMode = dispatcher->DoCommand(new CIMHttpCommand(
        &handler, 903, 9, http.httpUrl("/api/ping").toStdString(), std::string()));
    // Three of the four commands can end by themselves; the held request stays open until
    // releaseHeld().
    ASSERT_TRUE(kxtest::waitUntil([&] { return handler.results.size() == 3; }));
    // The requests run side by side and may finish in another order than they were given, so
    // results are looked up by id.
    QMap<int, CmdResult> byId;
    for (const CmdResult &r : handler.results)
        byId.insert(r.id, r);
    ASSERT_TRUE(byId.contains(ok));
    EXPECT_FALSE(byId[ok].error);
    EXPECT_EQ(byId[ok].body, R"({"code":0})");
    ASSERT_TRUE(byId.contains(missing));
    EXPECT_TRUE(byId[missing].viaOnCmdError);
    EXPECT_NE(byId[missing].httpErrorCode, 0);
    ASSERT_TRUE(byId.contains(unknownMode));
    EXPECT_TRUE(byId[unknownMode].viaOnCmdError);
    // The mode 9 is not a known one. The command fails through OnCmdError with code 1, and is not
    // left pending.
    EXPECT_EQ(byId[unknownMode].httpErrorCode, 1);
    EXPECT_FALSE(dispatcher->isCommandPending(unknownMode));

    // No time-out of the dispatcher's own for HTTP.
    startServer();
    connector->Login("nobody", "x"); // refused, but the tick runs
    clock.advanceMs(10 * CIMCommandHandler::DEFAULT_COMMAND_TIMEOUT_MS);
    // The clock has jumped ten times the default time-out, yet the tick ends nothing and the held
    // request stays pending.
    EXPECT_EQ(dispatcher->runTick(), 0);
    EXPECT_TRUE(dispatcher->isCommandPending(held));
    ASSERT_TRUE(kxtest::waitUntil([&] { return http.heldCount() == 1; }));
    http.releaseHeld();
    ASSERT_TRUE(kxtest::waitUntil([&] { return handler.results.size() == 4; }));
    EXPECT_EQ(handler.results.last().id, held);
    EXPECT_FALSE(dispatcher->isCommandPending(held));
}

// The dispatcher released while commands are under way: none of them reports afterwards, the
// session's connection and the HTTP requests go with it, and a later dispatcher starts empty.
TEST_F(SigninTest, ReleasedWithCommandsInFlight)
{
    loginAlice();
    server->failures().silent = true;
    LocalHttpServer http;
    ASSERT_TRUE(http.listenHttp());
    const std::string held = http.httpUrl("/test/hold").toStdString();
    int delivered = 0;
    CommandRecorder handler(&delivered);
    bool paramDeleted = false;
    // The probe is deleted together with its command, which shows whether the dispatcher frees
    // what is still pending when it is released.
    const int sent = dispatcher->DoCommand(
        new CIMTcpCommand(&handler, kType, new DeletionProbe(&paramDeleted)));
    // A GET: how a client of the other modes gives its worker up is the HTTP client's matter.
    dispatcher->DoCommand(new CIMHttpCommand(&handler, 901, HTTP_MODE_GET, held, std::string()));
    // Both requests must have arrived at their servers before the release; otherwise the test
    // would not cover commands under way.
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return serverCommands("refreshOnlineStatus").size() == 1; }));
    ASSERT_TRUE(kxtest::waitUntil([&] { return http.heldCount() == 1; }));

    CIMCommandHandler::Release();
    // The released object is gone, so the fixture's pointer is cleared until GetInstance()
    // supplies a new one below.
    dispatcher = nullptr;
    EXPECT_TRUE(paramDeleted);
    // The release has already happened on this side, but the server learns of the closed
    // connection only through the network, so this is waited for.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !server->lastConnection()->isOpen(); }));
    ASSERT_TRUE(kxtest::waitUntil([&] { return http.heldCount() == 0; })); // given up
    drainEvents();
    EXPECT_EQ(delivered, 0);

    dispatcher = CIMCommandHandler::GetInstance();
    EXPECT_EQ(dispatcher->getPendingCommandCount(), 0);
    // Feeds the new dispatcher a reply with the old command's id, without a connection. The
    // handler is still alive, so delivered staying 0 shows that no pending entry was carried over.
    dispatcher->SLOT_CmdJsonDataReaded(
        QStringLiteral(R"({"sid":"user","sq":%1,"data":{}})").arg(sent).toStdString());
    drainEvents();
    EXPECT_EQ(delivered, 0);
}
