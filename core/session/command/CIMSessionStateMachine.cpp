/*
 * Decides which session event may follow which state, and holds the current state. The rules are
 * rows of one constant table that next() searches; apply() moves the state along the row found,
 * while expect() only asks and logs a refusal. A typical run is Closed, Connecting, LoggingIn,
 * LoggedIn, driven by Login, Connected and LoginAccepted. statusOf() folds the detailed states
 * into the coarser status for callers, and name() supplies the log texts.
 */
#include "session/command/CIMSessionStateMachine.h"

#include "session/command/CommandLog.h"

namespace {

using S = SessionState;
using E = SessionEvent;

// One row of the table. A row whose target equals its source accepts the event without moving,
// which differs from having no row: then the event is refused.
struct Transition
{
    SessionState from;
    SessionEvent event;
    SessionState to;
};

// Every accepted transition; whatever is missing is refused.
// clang-format off
constexpr Transition kTransitions[] = {
    // A new login is not started while one is under way or the user is logging out.
    {S::Closed, E::Login, S::Connecting},
    {S::LoginFailed, E::Login, S::Connecting},
    {S::ClosingForRetry, E::Login, S::Connecting},
    {S::LoggedIn, E::Login, S::Connecting}, // the session ignores the connect while connected
    {S::LoggedOut, E::Login, S::Connecting},
    {S::IdleClosingLoggedIn, E::Login, S::Connecting},
    {S::IdleClosed, E::Login, S::Connecting},

    {S::Closed, E::ForceReconnect, S::Connecting},
    {S::Connecting, E::ForceReconnect, S::Connecting},
    {S::ClosingForLogin, E::ForceReconnect, S::Connecting},
    {S::LoggingIn, E::ForceReconnect, S::Connecting},
    {S::LoginFailed, E::ForceReconnect, S::Connecting},
    {S::ClosingForRetry, E::ForceReconnect, S::Connecting},
    {S::LoggedIn, E::ForceReconnect, S::Connecting},
    {S::LoggingOut, E::ForceReconnect, S::Connecting},
    {S::LoggedOut, E::ForceReconnect, S::Connecting},
    {S::IdleClosingLoggedIn, E::ForceReconnect, S::Connecting},
    {S::IdleClosingLoggingIn, E::ForceReconnect, S::Connecting},
    {S::IdleClosed, E::ForceReconnect, S::Connecting},

    // Not while a connect or login is under way, a retry waits for its close, the user is
    // idle, or he logged out.
    {S::Closed, E::ReconnectDue, S::Connecting},
    {S::LoginFailed, E::ReconnectDue, S::Connecting},
    {S::LoggedIn, E::ReconnectDue, S::Connecting},

    {S::Connecting, E::CloseFirst, S::ClosingForLogin},

    {S::Closed, E::Connected, S::LoggingIn},
    {S::Connecting, E::Connected, S::LoggingIn},
    {S::IdleClosed, E::Connected, S::LoggingIn}, // a connect under way when the idle rule struck
    {S::LoggedOut, E::Connected, S::LoggedOut}, // closed again: no login behind the user's back

    {S::Closed, E::Disconnected, S::Closed},
    {S::Connecting, E::Disconnected, S::Closed},
    {S::ClosingForLogin, E::Disconnected, S::Connecting},
    {S::LoggingIn, E::Disconnected, S::Closed},
    {S::LoginFailed, E::Disconnected, S::Closed},
    {S::ClosingForRetry, E::Disconnected, S::Closed},
    {S::LoggedIn, E::Disconnected, S::Closed},
    {S::LoggingOut, E::Disconnected, S::LoggedOut},
    {S::LoggedOut, E::Disconnected, S::LoggedOut},
    {S::IdleClosingLoggedIn, E::Disconnected, S::IdleClosed},
    {S::IdleClosingLoggingIn, E::Disconnected, S::IdleClosed},
    {S::IdleClosed, E::Disconnected, S::IdleClosed},

    // Only the login of the connection that is logging in counts; a reply that arrives while
    // the session closes (logout, idle, a new login) is dropped.
    {S::LoggingIn, E::LoginAccepted, S::LoggedIn},
    {S::LoggingIn, E::LoginRejected, S::LoginFailed},
    {S::LoginFailed, E::LoginRetry, S::ClosingForRetry},

    {S::Closed, E::Logout, S::LoggedOut},
    {S::Connecting, E::Logout, S::LoggedOut},
    {S::ClosingForLogin, E::Logout, S::LoggedOut},
    {S::LoggingIn, E::Logout, S::LoggingOut},
    {S::LoginFailed, E::Logout, S::LoggedOut},
    {S::ClosingForRetry, E::Logout, S::LoggedOut},
    {S::LoggedIn, E::Logout, S::LoggingOut},
    {S::LoggingOut, E::Logout, S::LoggedOut},
    {S::LoggedOut, E::Logout, S::LoggedOut},
    {S::IdleClosingLoggedIn, E::Logout, S::LoggingOut},
    {S::IdleClosingLoggingIn, E::Logout, S::LoggingOut},
    {S::IdleClosed, E::Logout, S::LoggedOut},

    // A kick over a connection the user is already replacing or has left changes nothing.
    {S::Closed, E::Kicked, S::Closed},
    {S::Connecting, E::Kicked, S::Closed},
    {S::LoggingIn, E::Kicked, S::Closed},
    {S::LoginFailed, E::Kicked, S::Closed},
    {S::LoggedIn, E::Kicked, S::Closed},
    {S::IdleClosingLoggedIn, E::Kicked, S::IdleClosed},
    {S::IdleClosingLoggingIn, E::Kicked, S::IdleClosed},
    {S::IdleClosed, E::Kicked, S::IdleClosed},

    {S::Closed, E::IdleClose, S::IdleClosed},
    {S::Connecting, E::IdleClose, S::IdleClosed},
    {S::ClosingForLogin, E::IdleClose, S::IdleClosed},
    {S::LoggingIn, E::IdleClose, S::IdleClosingLoggingIn},
    {S::LoginFailed, E::IdleClose, S::IdleClosed},
    {S::ClosingForRetry, E::IdleClose, S::IdleClosed},
    {S::LoggedIn, E::IdleClose, S::IdleClosingLoggedIn},

    // Back before the close is done, the session closes all the same and reconnects as after
    // any lost connection.
    {S::IdleClosingLoggedIn, E::UserBack, S::LoggedIn},
    {S::IdleClosingLoggingIn, E::UserBack, S::LoggingIn},
    {S::IdleClosed, E::UserBack, S::Closed},
};
// clang-format on

} // namespace

CIMSessionStateMachine::CIMSessionStateMachine(SessionState initial)
    : m_eState(initial)
{
}

// Searches the rows in sequence and returns the target of the first match, so a pair of state and
// event should appear only once: a second row for it would never be reached. For example,
// LoggingIn with Logout gives LoggingOut, whereas LoggingOut with Login has no row and gives
// nullopt.
std::optional<SessionState> CIMSessionStateMachine::next(SessionState from, SessionEvent event)
{
    for (const Transition &t : kTransitions)
        if (t.from == from && t.event == event)
            return t.to;
    return std::nullopt;
}

// True means accepted, not changed: Disconnected in Closed returns true and stays in Closed. A
// caller that must know whether the state moved has to compare state() before and after.
bool CIMSessionStateMachine::apply(SessionEvent event)
{
    const std::optional<SessionState> to = next(m_eState, event);
    if (!to) {
        logRefusal(event);
        return false;
    }
    // Logged before the assignment, because m_eState must still name the state being left.
    qCDebug(lcKxCommand, "session %s -> %s (%s)", name(m_eState), name(*to), name(event));
    m_eState = *to;
    return true;
}

// Leaves the state untouched even when it returns true, so the caller still has to apply() the
// event once its work is done. If another event is applied in between, the answer may no longer
// hold.
bool CIMSessionStateMachine::expect(SessionEvent event) const
{
    if (accepts(event))
        return true;
    logRefusal(event);
    return false;
}

// Shared by apply() and expect(), so a refusal reads the same from either. accepts() does not come
// through here and stays silent.
void CIMSessionStateMachine::logRefusal(SessionEvent event) const
{
    qCInfo(lcKxCommand, "session %s: %s refused", name(m_eState), name(event));
}

// Maps the twelve states to six statuses. The switch has no default, so that a compiler can warn
// when a new state is added without a status here.
int CIMSessionStateMachine::statusOf(SessionState state)
{
    switch (state) {
    case S::Connecting:
    case S::ClosingForLogin:
        return IM_SESSION_CONNECTING;
    case S::LoggingIn:
    // While an idle close is pending, the status stays what it was before. LoggingIn followed by
    // IdleClose still reports IM_SESSION_LOGIN_SENT, and drops to IM_SESSION_NONE only when
    // Disconnected leads to IdleClosed.
    case S::IdleClosingLoggingIn:
        return IM_SESSION_LOGIN_SENT;
    case S::LoginFailed:
    case S::ClosingForRetry:
        return IM_SESSION_LOGIN_FAILED;
    case S::LoggingOut:
        return IM_SESSION_LOGGING_OUT;
    case S::LoggedIn:
    // Still counts as logged in until the connection is really down. UserBack in this state
    // returns to LoggedIn, so the status does not flicker in between.
    case S::IdleClosingLoggedIn:
        return IM_SESSION_LOGGED_IN;
    // These three share a status but not their behaviour: ReconnectDue is accepted in Closed and
    // refused in LoggedOut and IdleClosed.
    case S::Closed:
    case S::LoggedOut:
    case S::IdleClosed:
        break;
    }
    return IM_SESSION_NONE;
}

// Covers the finished idle close and both closes still in progress. These are also the states in
// which the table accepts UserBack, so a new idle state needs an entry here as well as its rows.
bool CIMSessionStateMachine::isIdleClosed(SessionState state)
{
    return state == S::IdleClosed || state == S::IdleClosingLoggedIn
        || state == S::IdleClosingLoggingIn;
}

const char *CIMSessionStateMachine::name(SessionState state)
{
    switch (state) {
    case S::Closed:
        return "Closed";
    case S::Connecting:
        return "Connecting";
    case S::ClosingForLogin:
        return "ClosingForLogin";
    case S::LoggingIn:
        return "LoggingIn";
    case S::LoginFailed:
        return "LoginFailed";
    case S::ClosingForRetry:
        return "ClosingForRetry";
    case S::LoggedIn:
        return "LoggedIn";
    case S::LoggingOut:
        return "LoggingOut";
    case S::LoggedOut:
        return "LoggedOut";
    case S::IdleClosingLoggedIn:
        return "IdleClosingLoggedIn";
    case S::IdleClosingLoggingIn:
        return "IdleClosingLoggingIn";
    case S::IdleClosed:
        return "IdleClosed";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast; the log calls
    // then still get a valid string for %s.
    return "?";
}

// The overload is chosen by the enum type, so states and events can go to name() side by side in
// one log call.
const char *CIMSessionStateMachine::name(SessionEvent event)
{
    switch (event) {
    case E::Login:
        return "Login";
    case E::ForceReconnect:
        return "ForceReconnect";
    case E::ReconnectDue:
        return "ReconnectDue";
    case E::CloseFirst:
        return "CloseFirst";
    case E::Connected:
        return "Connected";
    case E::Disconnected:
        return "Disconnected";
    case E::LoginAccepted:
        return "LoginAccepted";
    case E::LoginRejected:
        return "LoginRejected";
    case E::LoginRetry:
        return "LoginRetry";
    case E::Logout:
        return "Logout";
    case E::Kicked:
        return "Kicked";
    case E::IdleClose:
        return "IdleClose";
    case E::UserBack:
        return "UserBack";
    }
    return "?";
}
