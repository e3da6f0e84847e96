// The dispatcher's session states: the table of transitions, the status numbers callers read,
// and the log of transitions and refusals.
#include "KxTestSupport.h"
#include "session/command/CIMSessionStateMachine.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

namespace {

using S = SessionState;
using E = SessionEvent;

const S kAllStates[] = {
    S::Closed,
    S::Connecting,
    S::ClosingForLogin,
    S::LoggingIn,
    S::LoginFailed,
    S::ClosingForRetry,
    S::LoggedIn,
    S::LoggingOut,
    S::LoggedOut,
    S::IdleClosingLoggedIn,
    S::IdleClosingLoggingIn,
    S::IdleClosed,
};

const E kAllEvents[] = {
    E::Login,
    E::ForceReconnect,
    E::ReconnectDue,
    E::CloseFirst,
    E::Connected,
    E::Disconnected,
    E::LoginAccepted,
    E::LoginRejected,
    E::LoginRetry,
    E::Logout,
    E::Kicked,
    E::IdleClose,
    E::UserBack,
};

std::string describe(S from, E event)
{
    return std::string(CIMSessionStateMachine::name(from)) + " + "
        + CIMSessionStateMachine::name(event);
}

} // namespace

// The rows callers and the sign-in road depend on; std::nullopt is a refusal.
TEST(SessionState, transitions)
{
    const struct
    {
        S from;
        E event;
        std::optional<S> to;
        int status; // of the state after the event
    } rows[] = {
        // Login: from 0, 3 and 5, never while a login is under way or the user logs out.
        { S::Closed, E::Login, S::Connecting, IM_SESSION_CONNECTING },
        { S::LoginFailed, E::Login, S::Connecting, IM_SESSION_CONNECTING },
        { S::LoggedIn, E::Login, S::Connecting, IM_SESSION_CONNECTING },
        { S::LoggedOut, E::Login, S::Connecting, IM_SESSION_CONNECTING },
        { S::IdleClosed, E::Login, S::Connecting, IM_SESSION_CONNECTING },
        { S::Connecting, E::Login, std::nullopt, IM_SESSION_CONNECTING },
        { S::ClosingForLogin, E::Login, std::nullopt, IM_SESSION_CONNECTING },
        { S::LoggingIn, E::Login, std::nullopt, IM_SESSION_LOGIN_SENT },
        { S::IdleClosingLoggingIn, E::Login, std::nullopt, IM_SESSION_LOGIN_SENT },
        { S::LoggingOut, E::Login, std::nullopt, IM_SESSION_LOGGING_OUT },
        // A connect that meets an open connection closes it first.
        { S::Connecting, E::CloseFirst, S::ClosingForLogin, IM_SESSION_CONNECTING },
        { S::LoggedIn, E::CloseFirst, std::nullopt, IM_SESSION_LOGGED_IN },
        { S::ClosingForLogin, E::Disconnected, S::Connecting, IM_SESSION_CONNECTING },
        // The reconnect check waits for a connect or login under way, a retry's close, an
        // idle user, and does nothing for a user who logged out.
        { S::Closed, E::ReconnectDue, S::Connecting, IM_SESSION_CONNECTING },
        { S::LoginFailed, E::ReconnectDue, S::Connecting, IM_SESSION_CONNECTING },
        { S::Connecting, E::ReconnectDue, std::nullopt, IM_SESSION_CONNECTING },
        { S::LoggingIn, E::ReconnectDue, std::nullopt, IM_SESSION_LOGIN_SENT },
        { S::ClosingForRetry, E::ReconnectDue, std::nullopt, IM_SESSION_LOGIN_FAILED },
        { S::IdleClosed, E::ReconnectDue, std::nullopt, IM_SESSION_NONE },
        { S::LoggedOut, E::ReconnectDue, std::nullopt, IM_SESSION_NONE },
        // The socket comes up: the login goes out, unless the user logged out meanwhile.
        { S::Connecting, E::Connected, S::LoggingIn, IM_SESSION_LOGIN_SENT },
        { S::IdleClosed, E::Connected, S::LoggingIn, IM_SESSION_LOGIN_SENT },
        { S::LoggedOut, E::Connected, S::LoggedOut, IM_SESSION_NONE },
        // The login reply counts only while logging in.
        { S::LoggingIn, E::LoginAccepted, S::LoggedIn, IM_SESSION_LOGGED_IN },
        { S::LoggingIn, E::LoginRejected, S::LoginFailed, IM_SESSION_LOGIN_FAILED },
        { S::LoggingOut, E::LoginAccepted, std::nullopt, IM_SESSION_LOGGING_OUT },
        { S::IdleClosingLoggingIn, E::LoginAccepted, std::nullopt, IM_SESSION_LOGIN_SENT },
        { S::ClosingForLogin, E::LoginAccepted, std::nullopt, IM_SESSION_CONNECTING },
        { S::LoginFailed, E::LoginRetry, S::ClosingForRetry, IM_SESSION_LOGIN_FAILED },
        { S::ClosingForRetry, E::Disconnected, S::Closed, IM_SESSION_NONE },
        // Logout: 4 from 5 and 2, else 0.
        { S::LoggedIn, E::Logout, S::LoggingOut, IM_SESSION_LOGGING_OUT },
        { S::LoggingIn, E::Logout, S::LoggingOut, IM_SESSION_LOGGING_OUT },
        { S::IdleClosingLoggedIn, E::Logout, S::LoggingOut, IM_SESSION_LOGGING_OUT },
        { S::Connecting, E::Logout, S::LoggedOut, IM_SESSION_NONE },
        { S::LoginFailed, E::Logout, S::LoggedOut, IM_SESSION_NONE },
        { S::LoggingOut, E::Disconnected, S::LoggedOut, IM_SESSION_NONE },
        // The connection drops.
        { S::LoggedIn, E::Disconnected, S::Closed, IM_SESSION_NONE },
        { S::LoggingIn, E::Disconnected, S::Closed, IM_SESSION_NONE },
        // Kicked ends the session, but not a connection the user is replacing or left.
        { S::LoggedIn, E::Kicked, S::Closed, IM_SESSION_NONE },
        { S::LoggingIn, E::Kicked, S::Closed, IM_SESSION_NONE },
        { S::IdleClosingLoggedIn, E::Kicked, S::IdleClosed, IM_SESSION_NONE },
        { S::ClosingForLogin, E::Kicked, std::nullopt, IM_SESSION_CONNECTING },
        { S::LoggingOut, E::Kicked, std::nullopt, IM_SESSION_LOGGING_OUT },
        { S::LoggedOut, E::Kicked, std::nullopt, IM_SESSION_NONE },
        // The idle rule: 5 and 2 close and keep their number until the socket is down.
        { S::LoggedIn, E::IdleClose, S::IdleClosingLoggedIn, IM_SESSION_LOGGED_IN },
        { S::LoggingIn, E::IdleClose, S::IdleClosingLoggingIn, IM_SESSION_LOGIN_SENT },
        { S::Connecting, E::IdleClose, S::IdleClosed, IM_SESSION_NONE },
        { S::LoginFailed, E::IdleClose, S::IdleClosed, IM_SESSION_NONE },
        { S::IdleClosingLoggedIn, E::Disconnected, S::IdleClosed, IM_SESSION_NONE },
        { S::LoggedOut, E::IdleClose, std::nullopt, IM_SESSION_NONE },
        { S::IdleClosed, E::IdleClose, std::nullopt, IM_SESSION_NONE },
        { S::IdleClosed, E::UserBack, S::Closed, IM_SESSION_NONE },
        { S::IdleClosingLoggedIn, E::UserBack, S::LoggedIn, IM_SESSION_LOGGED_IN },
        { S::LoggedIn, E::UserBack, std::nullopt, IM_SESSION_LOGGED_IN },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(describe(row.from, row.event));
        EXPECT_EQ(CIMSessionStateMachine::next(row.from, row.event), row.to);
        CIMSessionStateMachine machine(row.from);
        EXPECT_EQ(machine.apply(row.event), row.to.has_value());
        EXPECT_EQ(machine.state(), row.to.value_or(row.from));
        EXPECT_EQ(machine.status(), row.status);
    }
}

// Rules over the whole table that the dispatcher relies on.
TEST(SessionState, tableHolds)
{
    std::set<S> reached = { S::Closed };
    std::vector<S> todo = { S::Closed };
    while (!todo.empty()) {
        const S from = todo.back();
        todo.pop_back();
        for (E event : kAllEvents) {
            const std::optional<S> to = CIMSessionStateMachine::next(from, event);
            if (to && reached.insert(*to).second)
                todo.push_back(*to);
        }
    }
    for (S state : kAllStates) {
        SCOPED_TRACE(CIMSessionStateMachine::name(state));
        EXPECT_TRUE(reached.count(state)) << "not reachable from Closed";
        // The socket can always drop, the user can always log out or force a reconnect.
        EXPECT_TRUE(CIMSessionStateMachine::next(state, E::Disconnected));
        EXPECT_TRUE(CIMSessionStateMachine::next(state, E::Logout));
        EXPECT_EQ(CIMSessionStateMachine::next(state, E::ForceReconnect), S::Connecting);
        // A login reply is checked against LoginAccepted before it is read.
        EXPECT_EQ(CIMSessionStateMachine::next(state, E::LoginAccepted).has_value(),
            CIMSessionStateMachine::next(state, E::LoginRejected).has_value());
        // While the idle rule holds the session, nothing reconnects by itself.
        if (CIMSessionStateMachine::isIdleClosed(state)) {
            EXPECT_FALSE(CIMSessionStateMachine::next(state, E::ReconnectDue));
        }
        // Only the connection that logs in brings a logged-in session.
        for (E event : kAllEvents) {
            if (CIMSessionStateMachine::next(state, event) == S::LoggedIn) {
                EXPECT_TRUE(event == E::LoginAccepted || event == E::UserBack)
                    << CIMSessionStateMachine::name(event);
            }
        }
        EXPECT_STRNE(CIMSessionStateMachine::name(state), "?");
    }
    for (E event : kAllEvents)
        EXPECT_STRNE(CIMSessionStateMachine::name(event), "?");
}

// Transitions are written at debug level, refusals at info level whatever the debug setting.
TEST(SessionState, transitionsAndRefusalsAreLogged)
{
    const struct
    {
        const char *name;
        bool debugOn;
        S from;
        E event;
        const char *line; // the one line expected, or null for none
    } cases[] = {
        { "accepted, debug on", true, S::Closed, E::Login, "session Closed -> Connecting (Login)" },
        { "accepted, debug off", false, S::Closed, E::Login, nullptr },
        { "refused, debug on", true, S::LoggingOut, E::LoginAccepted,
            "session LoggingOut: LoginAccepted refused" },
        { "refused, debug off", false, S::Connecting, E::Login,
            "session Connecting: Login refused" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<kxtest::CoreDebugLines> debug;
        if (c.debugOn)
            debug.emplace();
        CIMSessionStateMachine machine(c.from);
        kxtest::MessageCapture capture;
        machine.apply(c.event);
        capture.stop();
        const QStringList lines = capture.lines();
        if (!c.line) {
            EXPECT_TRUE(lines.isEmpty()) << qPrintable(lines.join('\n'));
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << qPrintable(lines.join('\n'));
        EXPECT_TRUE(lines.first().contains(QLatin1String(c.line))) << qPrintable(lines.first());
    }

    // A check of the tick asks without a word; a check before work logs the refusal.
    CIMSessionStateMachine idle(S::LoggedOut);
    kxtest::MessageCapture capture;
    EXPECT_FALSE(idle.accepts(E::IdleClose));
    EXPECT_TRUE(capture.lines().isEmpty());
    EXPECT_FALSE(idle.expect(E::LoginAccepted));
    capture.stop();
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines().first().contains(QLatin1String("LoginAccepted refused")));
    EXPECT_EQ(idle.state(), S::LoggedOut);
}
