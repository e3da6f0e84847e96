#pragma once

#include "runtime/KxCore2Global.h"

#include <optional>

// The login status as callers and the log read it (CIMCommandHandler::getSessionStatus).
enum IM_SESSION_STATUS {
    IM_SESSION_NONE = 0, // not connected, nothing under way
    IM_SESSION_CONNECTING = 1, // the session was asked to connect
    IM_SESSION_LOGIN_SENT = 2,
    IM_SESSION_LOGIN_FAILED = 3,
    IM_SESSION_LOGGING_OUT = 4,
    IM_SESSION_LOGGED_IN = 5, // TCP commands are sent only in this state
};

// Where the dispatcher's session stands. Each state says whether a connection is wanted and
// what the dispatcher waits for; the number in brackets is its IM_SESSION_STATUS.
enum class SessionState {
    Closed, // (0) no session, nothing under way; a reconnect may be due
    Connecting, // (1) the message session was asked to connect
    ClosingForLogin, // (1) a new login waits for the open connection to close
    LoggingIn, // (2) connected, the login command is out
    LoginFailed, // (3) the login was refused or failed; the server keeps the connection
    ClosingForRetry, // (3) a failed first login's connection closes before the retry
    LoggedIn, // (5)
    LoggingOut, // (4) the user logged out while logged in or logging in; closing
    LoggedOut, // (0) the user logged out; a connect that completes now is closed again
    IdleClosingLoggedIn, // (5) closing a logged-in session while the user is idle
    IdleClosingLoggingIn, // (2) closing a session that was logging in while the user is idle
    IdleClosed, // (0) closed while the user is idle or the workstation locked; a reconnect waits
};

// What moves the session from one state to another.
enum class SessionEvent {
    Login, // Login() with a usable server address
    ForceReconnect, // forceReConnect() while online
    ReconnectDue, // the reconnect delay passed while online
    CloseFirst, // the connect meets a connection the session would keep: close it first
    Connected, // the message session's socket is up
    Disconnected, // the message session's socket is down
    LoginAccepted, // the login reply signed the typed user in
    LoginRejected, // the login reply refused or failed the login
    LoginRetry, // a failed first login is closed and tried again after the delay
    Logout,
    Kicked, // the "kicked" push: the server ended the session
    IdleClose, // the idle rule closes the session
    UserBack, // the user is active again and the workstation unlocked
};

// The one place where the session state changes. next() is the table of transitions: an event
// that is not in it for the current state is refused and leaves the state as it is. Every
// transition is logged at debug level, every refusal at info level (kx.command).
class KXCORE2_EXPORT CIMSessionStateMachine
{
public:
    explicit CIMSessionStateMachine(SessionState initial = SessionState::Closed);

    SessionState state() const { return m_eState; }
    // The IM_SESSION_STATUS of the current state.
    int status() const { return statusOf(m_eState); }

    // Moves to the state the event leads to; false (and logged) when the event is refused.
    bool apply(SessionEvent event);
    // Whether apply(event) would be accepted now, without a word in the log: for the checks of
    // the tick, which ask every two seconds.
    bool accepts(SessionEvent event) const { return next(m_eState, event).has_value(); }
    // The same, but a refusal is logged: for work that has to be done before the transition
    // (the login reply is read before it is known whether it signs the user in).
    bool expect(SessionEvent event) const;

    // The table of transitions: the state an event leads to, or none when it is refused.
    static std::optional<SessionState> next(SessionState from, SessionEvent event);
    static int statusOf(SessionState state);
    // The idle rule holds the session closed (or closing) in these states.
    static bool isIdleClosed(SessionState state);
    static const char *name(SessionState state);
    static const char *name(SessionEvent event);

private:
    void logRefusal(SessionEvent event) const;

    SessionState m_eState;
};
