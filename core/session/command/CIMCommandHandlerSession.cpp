// The session's life in the dispatcher: login and logout, the connection's signals, the login
// reply, the idle rule and the reconnection. Every change of the session state goes through
// m_session (CIMSessionStateMachine); the work each transition brings is done here.
#include "session/command/CIMCommandHandler.h"

#include "runtime/CIMEventBus.h"
#include "runtime/CKxClock.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMTcpCommand.h"
#include "session/command/CommandLog.h"
#include "session/command/ICommandContext.h"
#include "session/json/CJsonParam.h"
#include "session/net/CIMMsgSession.h"
#include "session/records/CIMCmdLoginParam.h"
#include "session/records/CIMCmdLoginResponse.h"
#include "store/CUserAccount.h"

namespace {

const int kServerCodeLoginPending = 12000; // the server is still busy with the login: wait
const int kServerCodeLoginRefused = 12001;

// The states of a connect or login under way, whose loss counts against the first login.
bool isLoginPhase(SessionState state)
{
    return state == SessionState::Connecting || state == SessionState::LoggingIn
        || state == SessionState::IdleClosingLoggingIn;
}

bool isLoggedInPhase(SessionState state)
{
    return state == SessionState::LoggedIn || state == SessionState::IdleClosingLoggedIn;
}

} // namespace

void CIMCommandHandler::idleCheck()
{
    const qint64 idle = CUtil::getUserIdleTime();
    if (idle < 0)
        return; // the idle time is not known
    if (isIdleClosed()) {
        if (!m_bSystemLocked && idle < m_nIdleLimitMs)
            m_session.apply(SessionEvent::UserBack); // a scheduled reconnect may proceed now
        return;
    }
    if (!(idle > m_nIdleLimitMs || m_bSystemLocked))
        return;
    if (!m_session.accepts(SessionEvent::IdleClose))
        return; // logged out: nothing to close
    if (m_fnUnfinishedTransfers && m_fnUnfinishedTransfers())
        return;
    qCDebug(lcKxCommand, "CIMCommandHandler: closing the session, idle %lld ms, locked %d",
        static_cast<long long>(idle), int(m_bSystemLocked));
    const SessionState from = m_session.state();
    m_session.apply(SessionEvent::IdleClose);
    if (from == SessionState::LoggedIn || from == SessionState::LoggingIn) {
        m_pMsgSession->requestClose(); // the rest follows in SLOT_MsgSessionDisconnected
    } else if (CIMSessionStateMachine::statusOf(from) == IM_SESSION_CONNECTING
        && !m_bReconnectScheduled) {
        // A connect under way may still fail, and its disconnect while idle-closed would
        // schedule nothing: keep a reconnect for when the user is back.
        scheduleReconnect();
    }
}

void CIMCommandHandler::scheduleReconnect()
{
    if (!m_bReconnectScheduled) {
        m_bReconnectScheduled = true;
        m_nReconnectDueMs = CKxClock::monotonicMs() + nextReconnectDelay();
    } else if (m_nReconnectTries > MAX_FIRST_LOGIN_TRIES) {
        postLoginResult(LOGIN_RESULT_UNREACHABLE, false);
    }
}

void CIMCommandHandler::reconnectCheck()
{
    if (!m_bReconnectScheduled || !m_session.accepts(SessionEvent::ReconnectDue))
        return;
    if (CKxClock::monotonicMs() <= m_nReconnectDueMs)
        return;
    m_bReconnectScheduled = false;
    if (CUtil::isInternetConnected()) {
        ++m_nReconnectTries;
        qCDebug(lcKxCommand, "CIMCommandHandler: reconnect, try %d", m_nReconnectTries);
        const SessionState from = m_session.state();
        m_session.apply(SessionEvent::ReconnectDue);
        requestConnect(from);
    } else {
        scheduleReconnect(); // offline: only the due time moves on
    }
}

int CIMCommandHandler::Login(
    const QString &host, int port, const QString &account, const QString &password)
{
    qCDebug(lcKxCommand, "CIMCommandHandler::Login:%d", m_session.status());
    if (m_session.accepts(SessionEvent::Login) && (host.isEmpty() || port < 1 || port > 65535)) {
        // The session would wait for ever on an address it cannot use.
        qCWarning(
            lcKxCommand, "CIMCommandHandler::Login: no usable server address (port %d)", port);
        m_bFirstLoginPending = false;
        postLoginResult(LOGIN_RESULT_UNREACHABLE, false);
        return 0;
    }
    const SessionState from = m_session.state();
    if (m_session.apply(SessionEvent::Login)) {
        m_strHost = host;
        m_nPort = port;
        m_strAccount = account;
        m_strPassword = password;
        CSystemSettings *settings = systemSettings();
        if (settings)
            m_pMsgSession->setSessionKey(settings->getMsgSessionKey().toStdString());
        requestConnect(from);
        m_bFirstLoginPending = true;
        m_nReconnectTries = 0;
        if (settings)
            settings->setMapAccessToken(QString());
    }
    startTimer();
    return 0;
}

int CIMCommandHandler::Logout()
{
    if (m_fnBeforeLogout) {
        const std::function<void()> work = m_fnBeforeLogout; // it may replace itself
        work();
    }
    if (CSystemSettings *settings = systemSettings())
        settings->setMapAccessToken(QString());
    qCDebug(lcKxCommand, "CIMCommandHandler::Logout m_nSessionStatus:%d", m_session.status());
    m_session.apply(SessionEvent::Logout);
    m_pMsgSession->requestClose();
    stopTimer();
    m_bReconnectScheduled = false;
    postDisconnect(EVENT_DISCONNECT_LOGOUT, false);
    return 0;
}

void CIMCommandHandler::forceReConnect()
{
    if (!CUtil::isInternetConnected())
        return;
    const SessionState from = m_session.state();
    m_session.apply(SessionEvent::ForceReconnect);
    requestConnect(from);
}

void CIMCommandHandler::requestConnect(SessionState from)
{
    // A refused or failed login, or a "kicked" push, leaves the connection open, and the
    // session ignores a connect while connected: close it and connect once it is closed. A
    // logged-in session is left to the session, which ignores the request.
    if (m_bSocketUp && from != SessionState::LoggedIn
        && m_session.apply(SessionEvent::CloseFirst)) {
        m_pMsgSession->requestClose();
        return;
    }
    m_pMsgSession->connectServer(m_strHost, static_cast<quint16>(m_nPort));
}

void CIMCommandHandler::SLOT_MsgSessionConnected()
{
    qCDebug(lcKxCommand, "CIMCommandHandler::SLOT_MsgSessionConnected: host connected");
    m_bSocketUp = true;
    const SessionState from = m_session.state();
    if (!m_session.apply(SessionEvent::Connected))
        return;
    if (from == SessionState::LoggedOut) {
        // A connect that was under way when the user logged out: no login behind his back.
        qCDebug(lcKxCommand, "CIMCommandHandler: connected after a logout; closing");
        m_pMsgSession->requestClose();
        return;
    }
    if (CUserAccount *account = userAccount())
        account->setUserIP(m_pMsgSession->getLocalAddress());
    sendLoginCommand();
    m_bReconnectScheduled = false;
}

void CIMCommandHandler::dropStaleLoginCommands()
{
    // Logins sent on an earlier connection can no longer be answered.
    for (auto it = m_mapCommands.begin(); it != m_mapCommands.end();) {
        CIMBaseCommand *command = it.value();
        if (command->GetExecType() == CMD_EXEC_TCP && command->getCommandType() == TCP_CMD_LOGIN
            && command->getResultHandlerSeq() == getHandlerSeq()) {
            m_mapSendTimes.remove(it.key());
            it = m_mapCommands.erase(it);
            delete command;
        } else {
            ++it;
        }
    }
}

void CIMCommandHandler::sendLoginCommand()
{
    dropStaleLoginCommands();
    CSystemSettings *settings = systemSettings();
    const std::string appKey
        = settings ? settings->getAppKey().toUtf8().toStdString() : std::string();
    auto *param = new CIMCmdLoginParam(
        m_strAccount.toUtf8().toStdString(), m_strPassword.toUtf8().toStdString(), appKey);
    param->setSystemSettings(settings);
    param->fillDeviceFacts();
    auto *command = new CIMTcpCommand(this, TCP_CMD_LOGIN, param);
    const int id = nextCommandId();
    command->setCommandId(static_cast<uint32_t>(id));
    // No send time: the login never times out.
    m_mapCommands.insert(id, command);
    SendCommandToMsgSession(command);
}

void CIMCommandHandler::OnCmdComplete(CIMBaseCommand *command)
{
    if (!command)
        return;
    qCDebug(lcKxCommand, "CIMCommandHandler::OnCmdComplete type=%d", command->getCommandType());
    if (command->getCommandType() != TCP_CMD_LOGIN)
        return;
    if (auto *tcp = dynamic_cast<CIMTcpCommand *>(command))
        handleLoginReply(tcp);
}

void CIMCommandHandler::OnCmdError(int, const QString &, CIMBaseCommand *)
{
}

void CIMCommandHandler::handleLoginReply(CIMTcpCommand *command)
{
    // Only the login of the connection that is logging in counts. Reading a reply stores the
    // servers it names, so a reply that comes while the session is closing (the user logged
    // out, the idle rule, a new login) is dropped before it is read.
    if (!m_session.expect(SessionEvent::LoginAccepted))
        return;
    LOGIN_RESULT_CODE code = LOGIN_RESULT_SUCCESS;
    std::string text;
    CSystemSettings *settings = systemSettings();
    if (command->isError()) {
        CIMCmdErrResponse error;
        error.getFromJson(command->getResult());
        if (error.getCode() == kServerCodeLoginPending) {
            qCDebug(lcKxCommand, "CIMCommandHandler: the server is still busy with the login");
            return;
        }
        if (error.getCode() == kServerCodeLoginRefused) {
            code = LOGIN_RESULT_REFUSED;
            text = error.getMsg();
        } else {
            ICommandContext *ctx = context();
            code = LOGIN_RESULT_FAILED;
            text = QStringLiteral("%1(%2)")
                       .arg(ctx ? ctx->commandResString(
                                QStringLiteral("IDS_MEMBER_LOGIN_FAILED_HOST"))
                                : QString())
                       .arg(error.getCode())
                       .toUtf8()
                       .toStdString();
        }
    } else {
        CUserAccount *account = userAccount();
        CIMCmdLoginResponse response;
        response.setSystemSettings(settings);
        // Read into a copy: the privileges belong to the account only once the reply is
        // accepted as the typed user's.
        CIMUserPrivileges privileges = account ? account->GetUserPrivileges() : CIMUserPrivileges();
        response.setPrivilegesTarget(&privileges);
        // A member of an unexpected type ends the reading; what was read is used.
        response.getFromJson(command->getResult());

        auto *param = dynamic_cast<CIMCmdLoginParam *>(command->getParam());
        QString loginAccount = param ? QString::fromStdString(param->getAccount()) : m_strAccount;
        const QString password = param ? QString::fromStdString(param->getToken()) : m_strPassword;
        CIMLoginUserInfo &info = response.getUserInfo();
        const QString userId = QString::fromStdString(info.getUserID());
        const QString mobile = QString::fromStdString(info.getMobile());
        const QString email = QString::fromStdString(info.getEmail());
        if (!userId.isEmpty())
            loginAccount = userId;

        const bool noneGiven = userId.isEmpty() && mobile.isEmpty() && email.isEmpty();
        const bool matches = (!userId.isEmpty() && userId == m_strAccount)
            || (!mobile.isEmpty() && mobile == m_strAccount)
            || (!email.isEmpty() && email == m_strAccount);
        if (!(noneGiven || matches) || !account) {
            if (!account)
                qCWarning(lcKxCommand, "%s:%d: CIMCommandHandler: no account to sign in", __FILE__,
                    __LINE__);
            else
                qCInfo(lcKxCommand, "CIMCommandHandler: the login reply names another user");
            code = LOGIN_RESULT_FAILED;
        } else {
            account->GetUserPrivileges() = privileges;
            account->changeCurrentAccount(loginAccount, password, 1);
            if (settings) {
                const std::string accessToken = response.getAccessToken();
                if (!accessToken.empty())
                    settings->setMapAccessToken(QString::fromStdString(accessToken));
                const std::string secretKey = response.getSecretKey();
                if (!secretKey.empty()) {
                    settings->setSecretKey(QString::fromStdString(secretKey));
                    settings->setSecretKeyGotTime(
                        static_cast<uint32_t>(CKxClock::currentMSecsSinceEpoch() & 0xFFFFFFFF));
                }
            }
        }
    }
    m_session.apply(
        code == LOGIN_RESULT_SUCCESS ? SessionEvent::LoginAccepted : SessionEvent::LoginRejected);

    bool reconnecting = true;
    if (m_bFirstLoginPending) {
        if (code == LOGIN_RESULT_SUCCESS || code == LOGIN_RESULT_REFUSED) {
            reconnecting = false;
            m_bFirstLoginPending = false;
        } else if (m_nReconnectTries > MAX_FIRST_LOGIN_TRIES) {
            reconnecting = false;
            m_bReconnectScheduled = false;
        } else {
            scheduleReconnect();
            // The failed login leaves the connection open, and the session ignores a connect
            // while it is connected: close it so that the retry can connect again, and hold
            // the retry until the close is done (a connect request would cancel it).
            m_session.apply(SessionEvent::LoginRetry);
            m_pMsgSession->requestClose();
        }
    }
    postLoginResult(code, reconnecting, text);
}

void CIMCommandHandler::postLoginResult(
    LOGIN_RESULT_CODE code, bool reconnecting, const std::string &text)
{
    auto *event = new CIMLoginResultEvent();
    event->setLoginResult(code);
    event->setIsReconnecting(reconnecting);
    event->setErrorMsg(text);
    CIMEventBus::GetInstance()->postEvent(event);
}

void CIMCommandHandler::postDisconnect(EVENT_DISCONNECT_TYPE reason, bool reconnecting)
{
    auto *event = new CIMDisconnectEvent(reason);
    event->setIsReconnecting(reconnecting);
    CIMEventBus::GetInstance()->postEvent(event);
}

void CIMCommandHandler::SLOT_MsgSessionDisconnected()
{
    qCDebug(lcKxCommand, "CIMCommandHandler::SLOT_MsgSessionDisconnected:status:%d",
        m_session.status());
    m_bSocketUp = false;
    const SessionState from = m_session.state();
    m_session.apply(SessionEvent::Disconnected);
    if (from == SessionState::ClosingForLogin) {
        m_pMsgSession->connectServer(m_strHost, static_cast<quint16>(m_nPort));
        return;
    }
    if (isLoginPhase(from)) {
        if (m_bFirstLoginPending && m_nReconnectTries > MAX_FIRST_LOGIN_TRIES) {
            postLoginResult(LOGIN_RESULT_UNREACHABLE, false);
            m_bReconnectScheduled = false;
        } else {
            scheduleReconnect();
        }
    } else if (isLoggedInPhase(from)) {
        postDisconnect(EVENT_DISCONNECT_LOST, true);
        scheduleReconnect();
    }
}

void CIMCommandHandler::SLOT_MsgSessionError(int code)
{
    qCInfo(lcKxCommand, "CIMCommandHandler::SLOT_MsgSessionError error=%d!", code);
    if (m_session.status() != IM_SESSION_LOGIN_SENT)
        return;
    if (m_bFirstLoginPending && m_nReconnectTries > MAX_FIRST_LOGIN_TRIES)
        SLOT_MsgSessionDisconnected();
    else
        scheduleReconnect();
}
