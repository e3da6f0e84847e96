// Signing in: the login command, the evaluation of its reply and events 50 and 51.
#include "SigninFixture.h"

#include "runtime/logwindow/CKxLogUtil.h"
#include "session/command/CIMCommandTypes.h"
#include "session/records/CIMUserPrivileges.h"

using namespace signintest;

// Runs one whole login for alice and follows the reply to the three places it must reach: the
// login event, the user account and the settings. Then the request recorded by the server is
// compared with what was typed. The login finishes asynchronously, so waitLogins(1) has to succeed
// before anything is read; it also guarantees that first() has an element.
TEST_F(SigninTest, LoginSwitchesTheAccountAndStoresWhatTheReplyCarries)
{
    startServer();
    connector->Login("alice", "alice-pass");
    ASSERT_TRUE(waitLogins(1));
    const CIMLoginResultEvent &result = events->logins.first();
    EXPECT_EQ(result.getErrorCode(), 0);
    EXPECT_FALSE(result.getIsReconnecting());
    EXPECT_TRUE(result.getErrorMsg().empty());
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGGED_IN);
    EXPECT_FALSE(dispatcher->isFirstLoginPending());

    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    EXPECT_TRUE(account->getLogin());
    EXPECT_EQ(account->getUserId(), "alice");
    EXPECT_EQ(account->getPassword(), "alice-pass");
    EXPECT_EQ(account->getUserPresenceStatus(), 1);
    EXPECT_EQ(account->getUserIP(), "127.0.0.1");
    EXPECT_EQ(account->GetUserPrivileges().getFileLimit(), 50);
    EXPECT_FALSE(account->GetUserPrivileges().getGroupAccess());

    EXPECT_EQ(settings->getMapAccessToken(), "alice-access-token-77");
    EXPECT_EQ(settings->getSecretKey(), "alice-secret-key-88");
    // Only the low 32 bits of the millisecond time are kept, so the stored value wraps after 2^32
    // ms, a little under 50 days. Both sides must be cut the same way. The exact comparison also
    // needs a clock that stands still between the reply and this line.
    EXPECT_EQ(
        settings->getSecrectGotTime(), uint32_t(CKxClock::currentMSecsSinceEpoch() & 0xFFFFFFFF));
    EXPECT_EQ(settings->getFileServerIP(), "127.0.0.9");

    // What went over the wire.
    const QList<QJsonObject> logins = serverCommands("login");
    // An ASSERT, because first() below must not be called on an empty list. It also shows that a
    // single call of Login sends a single command.
    ASSERT_EQ(logins.size(), 1);
    const QJsonObject login = logins.first().value("data").toObject().value("login").toObject();
    EXPECT_EQ(logins.first().value("sid").toString(), "auth");
    EXPECT_EQ(login.value("account").toString(), "alice");
    EXPECT_EQ(login.value("token").toString(), "alice-pass");
    EXPECT_EQ(login.value("appKey").toString(), "velka-test");
    EXPECT_EQ(login.value("appVersion").toString(), "1.2.3");
    EXPECT_EQ(login.value("accessToken").toString(), ""); // cleared by the login
}

// Signs alice in three times on one server, by user id, mobile number and email, and expects the
// account to hold the user id from the reply each time, not the typed text. Typing "13800000001",
// for example, must still give "alice".
TEST_F(SigninTest, AccountIsTheUserIdWhateverNameWasTyped)
{
    const struct
    {
        const char *name;
        const char *typed;
    } cases[] = {
        { "user id", "alice" },
        { "mobile", "13800000001" },
        { "email", "alice@velka.test" },
    };
    startServer();
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        connector->Login(c.typed, "alice-pass");
        // The event list is not cleared between rows, so the expected count grows with them: 1, 2,
        // 3. That makes last() the result of the current row.
        ASSERT_TRUE(waitLogins(++n));
        EXPECT_EQ(events->logins.last().getErrorCode(), 0);
        EXPECT_EQ(CIMModels::GetInstance()->getUserAccount()->getUserId(), "alice");
        connector->LogOut();
        // Two waits, because the client's status and the server's view of the socket change
        // independently. Going on after the first alone could start the next row while the old
        // connection still counts as open.
        ASSERT_TRUE(waitStatus(IM_SESSION_NONE));
        ASSERT_TRUE(kxtest::waitUntil(
            [&] { return server->lastConnection() && !server->lastConnection()->isOpen(); }));
    }
}

// The login reply is checked against what was typed; a reply without a user is taken as is.
TEST_F(SigninTest, ReplyForAnotherUserIsNotAccepted)
{
    // Typed is "bob" in each row. A reply that names somebody else gives code 3, even if it
    // carries nothing but a mobile number, and the comparison is case-sensitive, so "BOB" is
    // somebody else too. Only the empty user info is accepted, and then the account takes the
    // typed name.
    const struct
    {
        const char *name;
        const char *userInfo;
        int code;
        const char *account; // after the reply
    } cases[] = {
        { "other user", R"({"username":"mallory","mobile":"","email":""})", 3, "" },
        { "other mobile only", R"({"mobile":"1999"})", 3, "" },
        { "case differs", R"({"username":"BOB"})", 3, "" },
        { "no user info", R"({})", 0, "bob" },
    };
    startServer();
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject loginRes;
        loginRes.insert("userInfo", kxtest::jsonObject(c.userInfo));
        // Token and privileges go into the reply of each row, also the ones to be rejected.
        // Without them the checks below could not tell a rejected reply from one that had nothing
        // to store.
        loginRes.insert("accessToken", "tok-x");
        loginRes.insert(
            "privileges", kxtest::jsonObject(R"({"app_access":{"FILE_LIMIT":"77"}})"));
        QJsonObject data;
        data.insert("loginRes", loginRes);
        QJsonObject answer;
        answer.insert("data", data);
        server->setCommandReply("auth", "login", answer);
        settings->setMapAccessToken(QString());

        connector->Login("bob", "bob-pass");
        ASSERT_TRUE(waitLogins(++n));
        const CIMLoginResultEvent &result = events->logins.last();
        EXPECT_EQ(result.getErrorCode(), c.code);
        EXPECT_TRUE(result.getErrorMsg().empty());
        EXPECT_EQ(CIMModels::GetInstance()->getUserAccount()->getUserId(), c.account);
        EXPECT_EQ(settings->getMapAccessToken(), c.code == 0 ? "tok-x" : "");
        // The privileges of a reply that is not accepted never reach the account.
        CIMUserPrivileges &privileges
            = CIMModels::GetInstance()->getUserAccount()->GetUserPrivileges();
        // Accepted, the limit is the 77 from the reply. Rejected, it must equal that of a freshly
        // constructed object, which keeps the test independent of what the default is.
        EXPECT_EQ(privileges.getFileLimit(), c.code == 0 ? 77 : CIMUserPrivileges().getFileLimit());
        // privileges is a reference into the account, so this assignment resets the account
        // itself. Otherwise the 77 of an accepted row would still be there for a rejected row
        // placed after it.
        privileges = CIMUserPrivileges();
        if (c.code == 0)
            EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGGED_IN);
        else
            EXPECT_TRUE(dispatcher->isReconnectScheduled()); // a first login is retried
        connector->LogOut();
        ASSERT_TRUE(waitStatus(IM_SESSION_NONE));
        ASSERT_TRUE(kxtest::waitUntil([&] { return !server->lastConnection()->isOpen(); }));
    }
}

// A refusal by the server is final, unlike the failures with code 3: the code is 2, the server's
// text is passed on unchanged, the status becomes IM_SESSION_LOGIN_FAILED and no reconnect is
// scheduled. The alert is waited for separately, as it is an event of its own.
TEST_F(SigninTest, RefusedLoginGivesCodeTwoWithTheServersText)
{
    startServer();
    connector->Login("alice", "wrong");
    ASSERT_TRUE(waitLogins(1));
    const CIMLoginResultEvent &result = events->logins.first();
    EXPECT_EQ(result.getErrorCode(), 2);
    EXPECT_EQ(result.getErrorMsg(), "account or password error");
    EXPECT_FALSE(result.getIsReconnecting());
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGIN_FAILED);
    EXPECT_FALSE(dispatcher->isFirstLoginPending());
    EXPECT_FALSE(dispatcher->isReconnectScheduled());
    EXPECT_FALSE(CIMModels::GetInstance()->getUserAccount()->getLogin());
    // The error reply is also shown to the user.
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->alerts.size() == 1; }));
    EXPECT_EQ(events->alerts.first().getErrorCode(), 12001);
    EXPECT_EQ(events->alerts.first().getCommandType(), TCP_CMD_LOGIN);
    // A refusal leaves the connection open and is not retried.
    EXPECT_TRUE(ticksStartNoConnection());
    // Asked a second time on purpose: the first check covers the moment of the reply, this one
    // whatever the ticks in between might have scheduled.
    EXPECT_FALSE(dispatcher->isReconnectScheduled());
    EXPECT_TRUE(server->lastConnection()->isOpen());
    EXPECT_EQ(server->acceptedCount(), 1);
}

// The connection stays open after a refused login and after a "kicked" push, and the session
// ignores a connect while connected: signing in again must not wait on that connection.
TEST_F(SigninTest, LoginAgainOnAConnectionLeftOpenSignsIn)
{
    const struct
    {
        const char *name;
        bool kicked; // else a mistyped password
    } cases[] = {
        { "after a refused login", false },
        { "after a kick", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row starts its counts from zero, so the fixed numbers below (two
        // connections, two logins) hold for both rows. The client's event lists are not reset,
        // which is why they are compared with sizes taken beforehand.
        server.reset();
        startServer();
        const int logins = events->logins.size();
        const int lost = events->disconnects.size();
        if (c.kicked) {
            loginAlice();
            ASSERT_EQ(server->kick("alice"), 1);
            ASSERT_TRUE(waitDisconnects(lost + 1));
            ASSERT_EQ(dispatcher->getSessionStatus(), IM_SESSION_NONE);
        } else {
            connector->Login("alice", "wrong");
            ASSERT_TRUE(waitLogins(logins + 1));
            ASSERT_EQ(events->logins.last().getErrorCode(), 2);
            ASSERT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGIN_FAILED);
        }
        // This is the situation under test. Were the old socket already closed, the login below
        // would be an ordinary one and the test would prove nothing.
        ASSERT_TRUE(server->lastConnection()->isOpen());
        const int before = events->logins.size();

        connector->Login("alice", "alice-pass");
        ASSERT_TRUE(waitLogins(before + 1)); // at once, not after a reconnect delay
        const CIMLoginResultEvent &result = events->logins.last();
        EXPECT_EQ(result.getErrorCode(), 0);
        EXPECT_FALSE(result.getIsReconnecting());
        EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGGED_IN);
        EXPECT_EQ(dispatcher->getReconnectTries(), 0);
        // The second login gets a connection of its own: the first one, left open, is closed and
        // another is accepted. Each of the two carried one login command, hence also two logins in
        // total.
        EXPECT_EQ(server->acceptedCount(), 2);
        EXPECT_FALSE(server->connections().first()->isOpen());
        EXPECT_EQ(serverCommands("login").size(), 2);
        // Taken only now, because the kick has already added a disconnect event and closing the
        // old connection may add more. Only the logout's own event should satisfy the wait below.
        const int beforeLogout = events->disconnects.size();
        connector->LogOut();
        ASSERT_TRUE(waitDisconnects(beforeLogout + 1)); // the next row counts from here
        ASSERT_TRUE(waitStatus(IM_SESSION_NONE));
        ASSERT_TRUE(kxtest::waitUntil([&] { return !server->lastConnection()->isOpen(); }));
    }
}

// Another failure of the first login is retried by itself; the last try ends the wait.
TEST_F(SigninTest, OtherFailureGivesCodeThreeAndIsRetriedThreeMoreTimes)
{
    startServer();
    connector->Login("carol", "carol-pass");
    ASSERT_TRUE(waitLogins(1));
    EXPECT_EQ(events->logins.first().getErrorCode(), 3);
    EXPECT_EQ(events->logins.first().getErrorMsg(), "<IDS_MEMBER_LOGIN_FAILED_HOST>(12005)");
    EXPECT_TRUE(events->logins.first().getIsReconnecting());
    EXPECT_TRUE(dispatcher->isReconnectScheduled());

    // Five results in all: the attempt made by Login and four reconnects. Results 0 to 3 announce
    // another try, result 4 does not, and by then getReconnectTries() is 4 because the first
    // attempt is not counted as a reconnect.
    ASSERT_TRUE(driveReconnectsUntil([&] { return events->logins.size() == 5; }));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(events->logins.at(i).getErrorCode(), 3) << i;
        EXPECT_EQ(events->logins.at(i).getIsReconnecting(), i < 4) << i;
    }
    EXPECT_EQ(server->acceptedCount(), 5);
    EXPECT_EQ(dispatcher->getReconnectTries(), 4);
    EXPECT_FALSE(dispatcher->isReconnectScheduled());
    // Goes past the longest default delay, so that a reconnect still scheduled would now be due.
    // The extra millisecond is needed since a due time must be passed, not just reached.
    clock.advanceMs(CIMCommandHandler::DEFAULT_RECONNECT_MAX_MS + 1);
    EXPECT_TRUE(ticksStartNoConnection());
    EXPECT_EQ(events->logins.size(), 5);
}

// Code 12000 is the one failure here that leaves the login open: the user gets the alert, but no
// result event follows and the status stays IM_SESSION_LOGIN_SENT. The alert is awaited first,
// since the absence of an event means something only after the reply has been handled.
TEST_F(SigninTest, ServerStillBusyWithTheLoginGivesNoEvent)
{
    startServer();
    connector->Login("dave", "dave-pass");
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->alerts.size() == 1; }));
    EXPECT_EQ(events->alerts.first().getErrorCode(), 12000);
    runTicks(); // a login result would have been queued with the alert
    EXPECT_TRUE(events->logins.isEmpty());
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGIN_SENT);
}

// A login that is never answered never times out, but a new connection forgets it.
TEST_F(SigninTest, UnansweredLoginIsForgottenOnTheNextConnection)
{
    startServer();
    server->failures().silent = true;
    connector->Login("alice", "alice-pass");
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverCommands("login").size() == 1; }));
    // Ten times the normal command timeout, yet the tick returns 0 and the login is still pending.
    // The usual timeout must therefore not be applied to the login command.
    clock.advanceMs(10 * CIMCommandHandler::DEFAULT_COMMAND_TIMEOUT_MS);
    EXPECT_EQ(dispatcher->runTick(), 0);
    EXPECT_EQ(dispatcher->getPendingCommandCount(), 1);
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGIN_SENT);

    server->dropAll();
    ASSERT_TRUE(driveReconnectsUntil([&] { return serverCommands("login").size() == 2; }));
    // One and not two: the server has seen two logins, but the entry of the first went with its
    // connection. If it stayed, each reconnect would leave another entry behind.
    EXPECT_EQ(dispatcher->getPendingCommandCount(), 1);
    EXPECT_TRUE(events->logins.isEmpty());
}

// Connects to a port that refuses. Failed connects give no event while tries remain; the first
// event comes when the count reaches 4, that is, more than three. It is also the last, with
// nothing scheduled any more and the status back at IM_SESSION_NONE.
TEST_F(SigninTest, NoServerGivesCodeOneAfterMoreThanThreeTries)
{
    // Held for the whole test: every retry meets the refusal, never another test's server.
    kxtest::ClosedPort closed;
    ASSERT_TRUE(closed.isValid());
    useServerPort(closed.port());

    connector->Login("alice", "alice-pass");
    ASSERT_TRUE(driveReconnectsUntil([&] { return !events->logins.isEmpty(); }));
    const CIMLoginResultEvent &result = events->logins.first();
    EXPECT_EQ(result.getErrorCode(), 1);
    EXPECT_FALSE(result.getIsReconnecting());
    EXPECT_EQ(dispatcher->getReconnectTries(), 4);
    EXPECT_FALSE(dispatcher->isReconnectScheduled());
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_NONE);
    // A minute is longer than the longest default reconnect delay, so a forgotten reconnect would
    // show up here as a new connection or a second event.
    clock.advanceMs(60000);
    EXPECT_TRUE(ticksStartNoConnection());
    EXPECT_EQ(events->logins.size(), 1);
}

// A server list whose only entry has no address and port 0. Code 1 is the same as for a server
// that refuses, but here it comes from the single call of Login, without reconnects and without
// moving the clock.
TEST_F(SigninTest, NoServerAddressGivesCodeOneAtOnce)
{
    settings->setMsgServers({ new CServerInfo(QString(), 0) });
    connector->Login("alice", "alice-pass");
    ASSERT_TRUE(waitLogins(1));
    EXPECT_EQ(events->logins.first().getErrorCode(), 1);
    EXPECT_FALSE(events->logins.first().getIsReconnecting());
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_NONE);
}

// A kick ends the session on the client's side only: the status goes to IM_SESSION_NONE and no
// reconnect follows, while the socket stays open. A later Login therefore finds an old connection
// in its way, which is the case LoginAgainOnAConnectionLeftOpenSignsIn covers.
TEST_F(SigninTest, KickGivesReasonZeroAndKeepsTheSocket)
{
    loginAlice();
    ASSERT_EQ(server->kick("alice"), 1);
    ASSERT_TRUE(waitDisconnects(1));
    EXPECT_EQ(events->disconnects.first().getDisconnectType(), EVENT_DISCONNECT_KICKED);
    EXPECT_FALSE(events->disconnects.first().getIsReconnecting());
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_NONE);
    EXPECT_TRUE(server->lastConnection()->isOpen());
    EXPECT_FALSE(dispatcher->isReconnectScheduled());
}

TEST_F(SigninTest, LogoutGivesReasonOneAndClosesTheSession)
{
    loginAlice();
    connector->LogOut();
    // Checked straight after the call, with no waiting: the change of status, the stopped timer
    // and the cleared token belong to LogOut itself. The disconnect event and the closing of the
    // socket come later and are waited for.
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGGING_OUT);
    EXPECT_FALSE(dispatcher->isTimerRunning());
    EXPECT_TRUE(settings->getMapAccessToken().isEmpty());
    ASSERT_TRUE(waitDisconnects(1));
    EXPECT_EQ(events->disconnects.first().getDisconnectType(), EVENT_DISCONNECT_LOGOUT);
    EXPECT_FALSE(events->disconnects.first().getIsReconnecting());
    ASSERT_TRUE(kxtest::waitUntil([&] { return !server->lastConnection()->isOpen(); }));
    ASSERT_TRUE(waitStatus(IM_SESSION_NONE));
    EXPECT_FALSE(dispatcher->isReconnectScheduled());
    // Counted last, after the socket has closed, because the close could itself be reported as a
    // lost connection and add a second event.
    EXPECT_EQ(events->disconnects.size(), 1);
}

// A connect still under way when the user logs out must not log him in behind his back.
TEST_F(SigninTest, LogoutWhileConnectingLogsNobodyIn)
{
    startServer();
    connector->Login("alice", "alice-pass");
    connector->LogOut();
    // With no session established there is nothing to wind down, so the status is IM_SESSION_NONE
    // at once and not IM_SESSION_LOGGING_OUT as after a logout from a live session.
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_NONE);
    // The connect had already been started and may still reach the server. Waiting until it is
    // accepted and then closed makes sure the checks below run after the risky moment, not before
    // it.
    ASSERT_TRUE(kxtest::waitUntil([&] { return server->acceptedCount() >= 1; }));
    ASSERT_TRUE(kxtest::waitUntil([&] { return !server->lastConnection()->isOpen(); }));
    runTicks();
    EXPECT_TRUE(serverCommands("login").isEmpty());
    EXPECT_TRUE(events->logins.isEmpty());
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_NONE);
}

// The second Login comes while the first is still connecting. It is dropped, not queued, and does
// not replace the name and password in use: one login command goes out, and it is alice's.
TEST_F(SigninTest, LoginWhileConnectingChangesNothing)
{
    startServer();
    connector->Login("alice", "alice-pass");
    connector->Login("bob", "bob-pass");
    ASSERT_TRUE(waitLogins(1));
    EXPECT_EQ(events->logins.first().getErrorCode(), 0);
    EXPECT_EQ(CIMModels::GetInstance()->getUserAccount()->getUserId(), "alice");
    EXPECT_EQ(serverCommands("login").size(), 1);
}

TEST_F(SigninTest, SecretsNeverReachTheDebugOutputOrTheLogWindow)
{
    // Debug output of the whole process, seen before any filter, with the dispatcher's debug on.
    kxtest::CoreDebugLines debug;
    kxtest::MessageCapture capture;
    // A static switch that outlives the test, so it is turned off again right after the login.
    CKxLogUtil::m_bLogOpen = true;
    loginAlice();
    CKxLogUtil::m_bLogOpen = false;
    capture.stop();

    // These two flags keep the test from passing on silence. The secrets travel in the command
    // sent and in the reply received, so a line from each of the two places must have been
    // captured for their absence to mean anything.
    bool sawReply = false;
    bool sawLogin = false;
    for (const QString &line : capture.lines()) {
        EXPECT_FALSE(line.contains("alice-pass")) << qPrintable(line);
        EXPECT_FALSE(line.contains("alice-access-token-77")) << qPrintable(line);
        EXPECT_FALSE(line.contains("alice-secret-key-88")) << qPrintable(line);
        sawReply = sawReply || line.contains("CIMCommandHandler::SLOT_CmdJsonDataReaded:");
        sawLogin = sawLogin || line.contains("CIMCommandHandler::SendCommandToMsgSession:");
    }
    EXPECT_TRUE(sawReply);
    EXPECT_TRUE(sawLogin);
}

// Sets the fields to values other than those of a new event and then copies, so that a field left
// out of the copy would show. The login event goes through its copy constructor, the disconnect
// event through assignment to an object built with defaults.
TEST_F(SigninTest, EventsCopyEveryField)
{
    CIMLoginResultEvent login;
    EXPECT_EQ(login.GetEventType(), IMEVENT_LOGIN_RESULT);
    EXPECT_FALSE(login.getIsReconnecting());
    login.setErrorCode(2);
    login.setErrorMsg("refused");
    login.setIsReconnecting(true);
    CIMLoginResultEvent loginCopy(login);
    EXPECT_EQ(loginCopy.getErrorCode(), 2);
    EXPECT_EQ(loginCopy.getErrorMsg(), "refused");
    EXPECT_TRUE(loginCopy.getIsReconnecting());

    CIMDisconnectEvent lost(EVENT_DISCONNECT_LOST);
    EXPECT_EQ(lost.GetEventType(), IMEVENT_DISCONNECT);
    EXPECT_FALSE(lost.getIsReconnecting());
    lost.setIsReconnecting(true);
    CIMDisconnectEvent assigned;
    assigned = lost;
    EXPECT_EQ(assigned.getDisconnectType(), EVENT_DISCONNECT_LOST);
    EXPECT_TRUE(assigned.getIsReconnecting());
}

TEST_F(SigninTest, RegistryHandsOutOneConnectionHandler)
{
    EXPECT_NE(connector, nullptr);
    EXPECT_EQ(CIMBussHandlers::GetInstance()->GetConnectHandler(), connector);
}

// A login reply that arrives after the user logged out must neither sign him in nor turn the
// close that follows into a lost connection that is reconnected.
TEST_F(SigninTest, LoginReplyAfterLogoutIsDropped)
{
    startServer();
    server->failures().silent = true;
    connector->Login("alice", "alice-pass");
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverCommands("login").size() == 1; }));
    ASSERT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGIN_SENT);
    // The number of the login really sent, so that the reply below matches a command the
    // dispatcher knows. With another number it could be ignored merely for being unknown, and the
    // logout would not be tested.
    const int sq = serverCommands("login").first().value("sq").toInt();

    connector->LogOut();
    ASSERT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGGING_OUT);
    // The reply as the session hands it over, before the close is done.
    const QString reply = QStringLiteral(
        R"({"sid":"auth","cid":"login","sq":%1,"data":{"loginRes":{"userInfo":)"
        R"({"username":"alice"},"accessToken":"late-token"}}})")
                              .arg(sq);
    // Handed directly to the dispatcher, because through the server the reply would race with the
    // close. The status must stay at IM_SESSION_LOGGING_OUT: that is how the close that follows is
    // recognised as a logout.
    dispatcher->SLOT_CmdJsonDataReaded(reply.toStdString());
    EXPECT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGGING_OUT);
    EXPECT_FALSE(dispatcher->isCommandPending(sq));
    EXPECT_FALSE(CIMModels::GetInstance()->getUserAccount()->getLogin());
    EXPECT_TRUE(settings->getMapAccessToken().isEmpty());

    ASSERT_TRUE(waitStatus(IM_SESSION_NONE));
    EXPECT_TRUE(ticksStartNoConnection());
    EXPECT_TRUE(events->logins.isEmpty());
    // Exactly one event, the logout. A second one, or one of type lost, would mean the late reply
    // had changed how the close is understood.
    ASSERT_EQ(events->disconnects.size(), 1);
    EXPECT_EQ(events->disconnects.first().getDisconnectReason(), EVENT_DISCONNECT_LOGOUT);
    EXPECT_FALSE(dispatcher->isReconnectScheduled());
}

// What later handlers register runs after every successful login, with the account switched.
TEST_F(SigninTest, LoginFollowUpsRunAfterEverySuccessfulLogin)
{
    QStringList ran;
    connector->addLoginFollowUp(CIMConnectHandler::FOLLOW_UP_ROLES,
        [&] { ran.append(CIMModels::GetInstance()->getUserAccount()->getUserId()); });
    startServer();
    connector->Login("alice", "wrong");
    ASSERT_TRUE(waitLogins(1));
    ASSERT_EQ(events->logins.last().getLoginResult(), LOGIN_RESULT_REFUSED);

    // Signs in by mobile number on purpose. The follow-up records the account's user id, so
    // "alice" shows that the account was switched before it ran. The list having one entry also
    // shows that the refused login ran nothing.
    connector->Login("13800000001", "alice-pass");
    ASSERT_TRUE(waitLogins(2));
    ASSERT_EQ(events->logins.last().getLoginResult(), LOGIN_RESULT_SUCCESS);
    ASSERT_TRUE(kxtest::waitUntil([&] { return ran.size() == 1; }));
    EXPECT_EQ(ran.first(), "alice");

    server->dropAll(); // the automatic login after the loss runs them again
    ASSERT_TRUE(driveReconnectsUntil([&] { return ran.size() == 2; }));
    drainEvents(); // the follow-ups run on event 50
    EXPECT_EQ(ran.size(), 2);
}

// The login waits for the server's answer to the request for encryption ('f'): with 'g' and
// '*' it goes out encrypted, so the password never crosses the wire in the clear where the
// server encrypts; with '-' or no answer at all it goes out plain, with a warning.
TEST_F(SigninTest, LoginGoesOutOnlyAfterTheServersAnswerToTheRequestForEncryption)
{
    // encrypt is how the server is started, answered whether its held answer is released.
    // loginType is the packet type expected for the login: '*' for encrypted, a blank for plain.
    // In the last row the server could encrypt but never says so, and the login still goes out
    // plain.
    const struct
    {
        const char *name;
        bool encrypt;
        bool answered;
        char loginType;
        const char *warning; // part of the warning line; empty for none
    } cases[] = {
        { "switched on", true, true, '*', "" },
        { "left off", false, true, ' ', "does not encrypt" },
        { "no answer", true, false, ' ', "did not answer the request for encryption" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startServer(c.encrypt);
        // Set before Login, so that the answer cannot slip through before the test has looked at
        // the time in between.
        server->failures().holdEncryptionSwitch = true;
        kxtest::MessageCapture capture;
        connector->Login("alice", "alice-pass");
        ASSERT_TRUE(kxtest::waitUntil([&] {
            return server->lastConnection() && server->lastConnection()->countPackets('f') == 1;
        }));
        CLocalImConnection *peer = server->lastConnection();
        if (c.answered) {
            // Ticks of both sides that would send it: no login while the answer is held.
            for (int i = 0; i < 5; ++i) {
                ASSERT_TRUE(dispatcher->getMsgSession()->runTick());
                runTicks(1);
            }
            EXPECT_TRUE(serverCommands("login").isEmpty());
            peer->releaseEncryptionSwitch();
        }
        // In the row without an answer nothing is released, so this wait succeeds only if the
        // session stops waiting for the server by itself.
        ASSERT_TRUE(waitLogins(1));
        capture.stop();
        EXPECT_EQ(events->logins.first().getErrorCode(), 0);
        ASSERT_EQ(serverCommands("login").size(), 1);
        // The login's packet as the server recorded it, and no plain one before it.
        char loginType = 0;
        // The first packet that is neither 'f' nor 'd' is taken as the login. A plain packet sent
        // ahead of an encrypted login would be picked instead, and the comparison below would
        // fail.
        for (const CLocalPacket &p : peer->packets()) {
            if (p.type == 'f' || p.type == 'd')
                continue;
            loginType = p.type;
            break;
        }
        EXPECT_EQ(loginType, c.loginType);
        if (c.loginType == '*') {
            for (const CLocalPacket &p : peer->packets())
                EXPECT_FALSE(p.body.contains("alice-pass"));
        }
        const QStringList warned = capture.lines().filter(QStringLiteral("login goes out"));
        // Looks at the first character: an empty text starts with the terminating zero and means
        // that no warning may appear. Otherwise exactly one line is expected, holding the given
        // part.
        if (*c.warning) {
            ASSERT_EQ(warned.size(), 1) << capture.text().toStdString();
            EXPECT_TRUE(warned.first().contains(QLatin1String(c.warning)))
                << warned.first().toStdString();
        } else {
            EXPECT_TRUE(warned.isEmpty()) << capture.text().toStdString();
        }
        connector->LogOut();
        ASSERT_TRUE(waitStatus(IM_SESSION_NONE));
        // Emptied because each row waits for a count of 1 and reads first(); an old entry would
        // satisfy both at once.
        events->logins.clear();
        events->disconnects.clear();
    }
}
