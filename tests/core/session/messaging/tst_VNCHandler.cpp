// The remote-help session table: own requests and answers, and arriving signals applied only
// from the session's peer, with IPv4 addresses and the installation's repeaters.
#include "FakeMessageHistory.h"
#include "KxTestSupport.h"
#include "lifecycle/KxCore.h"
#include "runtime/CSystemSettings.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/ICommandContext.h"
#include "session/json/CJsonParam.h"
#include "session/messages/CMessageParam.h"
#include "session/messaging/CIMVNCHandler.h"
#include "store/CUserAccount.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds CIMVNCHandler from both sides: arrive() turns JSON into a CMessageParam and hands it over
// as a received signal, while the tests call the request, accept and stop methods directly.
// session() then reads the resulting table entry, and the fake history shows what was stored.
// Context supplies the settings and account behind the command handler and must be set before a
// test runs. A session has status 0 once requested and 1 once accepted; the tests' own -1 stands
// for one that is not in the table.
class Context : public ICommandContext
{
public:
    CSystemSettings *commandSystemSettings() const override
    {
        // The interface's getters are const but return writable pointers. Casting is allowed
        // because the fixture's Context is not itself a const object.
        return const_cast<CSystemSettings *>(&settings);
    }
    CUserAccount *commandUserAccount() const override
    {
        return const_cast<CUserAccount *>(&account);
    }
    QString commandResString(const QString &key) const override { return key; }
    CSystemSettings settings;
    CUserAccount account;
};

class VNCHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context.account.setUserIP("10.0.0.1");
        context.settings.addVNCRepeaterServerIP({ "10.9.9.9:5500" });
        CIMCommandHandler::setContext(&context);
    }
    void TearDown() override
    {
        // Withdrawn before the shutdown and before the fixture destroys the context it points to.
        CIMCommandHandler::setContext(nullptr);
        KxCore::shutdown();
    }
    // The counter gives each message its own mid (v1, v2, ...) and so also tells how many have
    // arrived. The body is inserted as raw JSON, not as a quoted string, so it must be a complete
    // value.
    void arrive(const char *from, int subType, const std::string &body)
    {
        Json::Value value;
        const std::string text = std::string(R"({"mid":"v)") + std::to_string(++n)
            + R"(","type":9,"scene":"p2p","toId":"me","fId":")" + from + R"(","subType":)"
            + std::to_string(subType) + R"(,"body":)" + body + "}";
        ASSERT_TRUE(CJsonParam::parseJson(text, value));
        CMessageParam message;
        ASSERT_TRUE(message.getFromJson(value));
        vnc.HandleVNCMessage(message);
    }
    static std::string control(const char *session, const char *ip)
    {
        return std::string(R"({"sessionid":")") + session + R"(","ip":")" + ip + R"("})";
    }
    // The status is preset because a failed lookup leaves the record as it was: -1 afterwards
    // means there is no such session.
    CVNCStatus session(const QString &id)
    {
        CVNCStatus status;
        status.m_nStatus = -1;
        vnc.FindVNCBySessionID(id, status);
        return status;
    }

    int n = 0;
    Context context;
    FakeMessageHistory history;
    CIMVNCHandler vnc;
};

} // namespace

TEST_F(VNCHandlerTest, arrivingSignalsApplyOnlyFromTheSessionsPeer)
{
    // Who asks decides the roles: when bob asks for control, this side is watched (m_bViewer
    // false); when he asks for help, this side is the viewer. For own requests it is the other way
    // round.
    arrive("bob", RC_REQUEST_CONTROL, control("s1", "10.0.0.2"));
    arrive("bob", RC_REQUEST_HELP, control("s2", "10.0.0.2"));
    EXPECT_EQ(session("s1").m_nStatus, 0);
    EXPECT_FALSE(session("s1").m_bViewer);
    EXPECT_TRUE(session("s2").m_bViewer);

    struct Case
    {
        const char *from;
        int subType;
        std::string body;
        const char *why;
    };
    // Each signal has one thing wrong with it. The repeater case comes from bob himself, so the
    // unknown address alone is the reason for refusing it.
    const Case refused[] = {
        { "carol", RC_ACCEPT_CONTROL, control("s1", "10.0.0.3"), "another user's session" },
        { "bob", RC_ACCEPT_CONTROL, control("s1", "bob.example"), "host name, not IPv4" },
        { "carol", RC_REJECT_CONTROL, control("s1", "10.0.0.3"), "another user's refusal" },
        { "carol", RC_REQUEST_CONTROL, control("s1", "10.0.0.3"), "taking over a session id" },
        { "dave", RC_REQUEST_CONTROL, control("s9", "::1"), "IPv6 address" },
        { "bob", RC_LINK_REPEATER,
            R"({"sessionid":"s1","repeaterip":"10.6.6.6","connectid":"c1"})", "unknown repeater" },
    };
    for (const Case &c : refused) {
        arrive(c.from, c.subType, c.body);
        EXPECT_EQ(session("s1").m_nStatus, 0) << c.why;
        EXPECT_EQ(session("s1").m_strUserId, "bob") << c.why;
        EXPECT_TRUE(session("s1").m_strRepeaterIP.isEmpty()) << c.why;
    }
    // Still s1 and s2: the request with the IPv6 address opened no s9.
    EXPECT_EQ(vnc.sessionCount(), 2);

    // The acceptance may name a new address, and it replaces the one from the request.
    arrive("bob", RC_ACCEPT_CONTROL, control("s1", "10.0.0.7"));
    EXPECT_EQ(session("s1").m_nStatus, 1);
    EXPECT_EQ(session("s1").m_strIP, "10.0.0.7");
    EXPECT_EQ(vnc.sessionCount(), 1); // bob's other record is gone
    arrive("bob", RC_LINK_REPEATER, R"({"sessionid":"s1","repeaterip":"10.9.9.9","connectid":"c1"})");
    EXPECT_EQ(session("s1").m_strRepeaterIP, "10.9.9.9");
    EXPECT_EQ(session("s1").m_strConnectId, "c1");
    arrive("bob", RC_REJECT_CONTROL, control("s1", "10.0.0.7"));
    EXPECT_EQ(vnc.sessionCount(), 0);
    // Every signal is stored, applied or not.
    EXPECT_EQ(history.items.size(), n);
}

TEST_F(VNCHandlerTest, ownRequestsMakeNewSessionsAndStopSendsNothing)
{
    QString first, second;
    vnc.RequestControl("bob", first);
    vnc.RequestRemoteHelp("bob", second);
    const QRegularExpression guid("^\\{[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-"
                                  "[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\}$");
    EXPECT_TRUE(guid.match(first).hasMatch()) << first.toStdString();
    // Two requests to the same user stay separate sessions, each with its own id.
    EXPECT_NE(first, second);
    EXPECT_TRUE(session(first).m_bViewer);
    EXPECT_FALSE(session(second).m_bViewer);
    const int stored = history.items.size();
    EXPECT_EQ(stored, 2);

    // Taken after the two requests, so whatever they queued is already counted and a difference
    // could come only from the stop.
    const int pending = CIMCommandHandler::GetInstance()->getPendingCommandCount();
    vnc.StopRemoteControl("bob", first);
    EXPECT_EQ(CIMCommandHandler::GetInstance()->getPendingCommandCount(), pending);
    EXPECT_EQ(session(first).m_nStatus, -1);

    // Both of bob's sessions are gone by the lookup, which must then return false and leave the
    // caller's record alone.
    CVNCStatus untouched;
    untouched.m_strUserId = "keep";
    vnc.RemoveVNC(second);
    EXPECT_FALSE(vnc.FindVNCByUserID("bob", untouched));
    EXPECT_EQ(untouched.m_strUserId, "keep");
}

TEST_F(VNCHandlerTest, theSessionPasswordIsKeptInTheTableAndNeverInTheHistory)
{
    // The local name control hides the fixture's control(), so the bodies in this test are built
    // by the lambda below.
    QString help, control;
    vnc.RequestRemoteHelp("bob", help, "Ab3dE6g");
    vnc.RequestControl("carol", control);
    EXPECT_EQ(session(help).m_strPassword, "Ab3dE6g");
    EXPECT_TRUE(session(control).m_strPassword.isEmpty());

    const auto body = [](const std::string &session, const std::string &password) {
        return R"({"sessionid":")" + session + R"(","ip":"10.0.0.2","password":")" + password
            + R"("})";
    };
    struct Case
    {
        const char *why;
        const char *from;
        int subType;
        std::string body;
        QString session;
        QString password; // what the table then holds
    };
    // The password belongs to the side that shares its screen: the one asking for help or the one
    // accepting control. One that comes with a control request or with an acceptance of help is
    // therefore ignored. The dropped password has eight characters, those taken have seven.
    const Case cases[] = {
        { "a help request opens the session with its password", "dave", RC_REQUEST_HELP,
            body("d1", "Zz9yY8x"), "d1", "Zz9yY8x" },
        { "a control request carries none", "erin", RC_REQUEST_CONTROL, body("e1", "Zz9yY8x"),
            "e1", QString() },
        { "a password the engines cannot take is dropped", "fred", RC_REQUEST_HELP,
            body("f1", "eight888"), "f1", QString() },
        { "an acceptance of control brings the sharing side's password", "carol",
            RC_ACCEPT_CONTROL, body(control.toStdString(), "Qq1wW2e"), control, "Qq1wW2e" },
        { "an acceptance of help keeps the own password", "bob", RC_ACCEPT_HELP,
            body(help.toStdString(), "Xx0xX0x"), help, "Ab3dE6g" },
    };
    for (const Case &c : cases) {
        arrive(c.from, c.subType, c.body);
        EXPECT_EQ(session(c.session).m_strPassword, c.password) << c.why;
    }
    // Accepting a help request keeps the password the request came with.
    vnc.AcceptRemoteHelp("dave", "d1");
    EXPECT_EQ(session("d1").m_strPassword, "Zz9yY8x");
    EXPECT_EQ(session("d1").m_nStatus, 1);
    // Accepting a control request keeps the password this side sends.
    vnc.AcceptRemoteControl("erin", "e1", "Mm5nN6b");
    EXPECT_EQ(session("e1").m_strPassword, "Mm5nN6b");

    // Without this, an empty history would pass the loop with nothing checked.
    ASSERT_FALSE(history.items.isEmpty());
    // qAsConst keeps the loop from detaching the Qt container.
    for (const CMessageItem &item : qAsConst(history.items)) {
        for (const char *password : { "Ab3dE6g", "Zz9yY8x", "Qq1wW2e", "Mm5nN6b", "Xx0xX0x" })
            EXPECT_FALSE(item.m_strBody.contains(password)) << item.m_strBody.toStdString();
        // Arriving signals are stored too, so the field itself has to be gone from their bodies,
        // not merely emptied.
        EXPECT_FALSE(item.m_strBody.contains("password")) << item.m_strBody.toStdString();
    }
}
