#include "session/command/CIMCommandHandler.h"

#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CKxClock.h"
#include "runtime/CKxSecretMask.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "runtime/CUtil.h"
#include "runtime/logwindow/CKxLogUtil.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMDisconnectEvent.h"
#include "session/command/CIMHttpCommand.h"
#include "session/command/CIMLoginResultEvent.h"
#include "session/command/CIMTcpCommand.h"
#include "session/command/ICommandContext.h"
#include "session/http/CHttpClient.h"
#include "session/json/CJsonParam.h"
#include "session/net/CIMMsgSession.h"
#include "session/records/CIMCmdLoginParam.h"
#include "session/records/CIMCmdLoginResponse.h"
#include "store/CUserAccount.h"

#include <QLoggingCategory>

#include <QRandomGenerator>
#include <QTimerEvent>

#include <atomic>

namespace {

Q_LOGGING_CATEGORY(lcDispatcher, "kx.dispatcher")

// Debug output of the dispatcher. Sent and received texts carry passwords, tokens and keys.
void debugLine(const QString &text)
{
    if (lcDispatcher().isDebugEnabled())
        qCDebug(lcDispatcher).noquote() << CKxSecretMask::mask(text);
}

// The same text to the core log window while it is open (the window masks what it shows).
void windowLine(const QString &text)
{
    if (CKxLogUtil::m_bLogOpen)
        CKxLogUtil::Log("%s", text.toUtf8().constData());
}

const int kServerCodeLoginPending = 12000; // the server is still busy with the login: wait
const int kServerCodeLoginRefused = 12001;
const int kCodeTimeout = 1000;
const int kCodeSendFailed = 1001;
// An HTTP command whose mode the client does not know (libcurl's "unsupported protocol").
const int kCodeUnknownHttpMode = 1;

int g_nNextCommandId = 1;

// The text of an error reply as the user sees it.
std::string alertText(int code, int commandType, const std::string &msg)
{
    if (!msg.empty())
        return msg;
    return QStringLiteral("unknow error(%1,%2)!").arg(code).arg(commandType).toStdString();
}

} // namespace

CIMCommandHandler *CIMCommandHandler::m_pInstance = nullptr;

CIMCommandHandler *CIMCommandHandler::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CIMCommandHandler();
    return m_pInstance;
}

void CIMCommandHandler::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

CIMCommandHandler::CIMCommandHandler()
    : m_bIdleClosed(false)
    , m_bSystemLocked(false)
    , m_bFirstLoginPending(false)
    , m_bReconnectScheduled(false)
    , m_bLogoutRequested(false)
    , m_bRetryClosePending(false)
    , m_bSessionOpen(false)
    , m_bConnectAfterClose(false)
    , m_nReconnectDueMs(0)
    , m_nTimerId(0)
    , m_pMsgSession(new CIMMsgSession())
    , m_nPort(0)
    , m_nSessionStatus(IM_SESSION_NONE)
    , m_nReconnectTries(0)
    , m_nTickMs(DEFAULT_TICK_MS)
    , m_nCommandTimeoutMs(DEFAULT_COMMAND_TIMEOUT_MS)
    , m_nIdleLimitMs(DEFAULT_IDLE_LIMIT_MS)
    , m_nReconnectMinMs(DEFAULT_RECONNECT_MIN_MS)
    , m_nReconnectMaxMs(DEFAULT_RECONNECT_MAX_MS)
{
    // The received-message handler becomes a member here once it exists.
    connect(m_pMsgSession, &CIMMsgSession::CmdJsonDataReaded, this,
        &CIMCommandHandler::SLOT_CmdJsonDataReaded, Qt::QueuedConnection);
    connect(m_pMsgSession, &CIMMsgSession::connected, this,
        &CIMCommandHandler::SLOT_MsgSessionConnected, Qt::QueuedConnection);
    connect(m_pMsgSession, &CIMMsgSession::disconnected, this,
        &CIMCommandHandler::SLOT_MsgSessionDisconnected, Qt::QueuedConnection);
    connect(m_pMsgSession, &CIMMsgSession::error, this, &CIMCommandHandler::SLOT_MsgSessionError,
        Qt::QueuedConnection);
    connect(m_pMsgSession, &CIMMsgSession::CommandSendFailed, this,
        &CIMCommandHandler::SLOT_CommandSendFailed, Qt::QueuedConnection);
}

CIMCommandHandler::~CIMCommandHandler()
{
    stopTimer();
    // Signals still queued from the session must not reach a half-destroyed dispatcher.
    m_pMsgSession->disconnect(this);
    delete m_pMsgSession;
    m_pMsgSession = nullptr;
    for (auto it = m_mapHttpClients.begin(); it != m_mapHttpClients.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->deleteLater();
    }
    m_mapHttpClients.clear();
    qDeleteAll(m_mapCommands);
    m_mapCommands.clear();
    m_mapSendTimes.clear();
}

int CIMCommandHandler::nextCommandId()
{
    return g_nNextCommandId++;
}

namespace {
std::atomic<ICommandContext *> g_pContext{nullptr};
} // namespace

ICommandContext::~ICommandContext() = default;

void CIMCommandHandler::setContext(ICommandContext *context)
{
    g_pContext = context;
}

ICommandContext *CIMCommandHandler::context()
{
    return g_pContext;
}

CSystemSettings *CIMCommandHandler::systemSettings()
{
    ICommandContext *ctx = g_pContext;
    return ctx ? ctx->commandSystemSettings() : nullptr;
}

CUserAccount *CIMCommandHandler::userAccount()
{
    ICommandContext *ctx = g_pContext;
    return ctx ? ctx->commandUserAccount() : nullptr;
}

void CIMCommandHandler::setTickInterval(int ms)
{
    m_nTickMs = ms > 0 ? ms : DEFAULT_TICK_MS;
    if (m_nTimerId != 0) {
        stopTimer();
        startTimer();
    }
}

void CIMCommandHandler::setReconnectDelayRange(int minMs, int maxMs)
{
    m_nReconnectMinMs = qMax(0, minMs);
    m_nReconnectMaxMs = qMax(m_nReconnectMinMs, maxMs);
}

qint64 CIMCommandHandler::nextReconnectDelay() const
{
    QRandomGenerator *random = QRandomGenerator::global();
    if (m_nReconnectMinMs % 1000 == 0 && m_nReconnectMaxMs % 1000 == 0) {
        const int lowSec = m_nReconnectMinMs / 1000;
        const int highSec = m_nReconnectMaxMs / 1000;
        return qint64(lowSec + int(random->bounded(highSec - lowSec + 1))) * 1000;
    }
    return m_nReconnectMinMs + int(random->bounded(m_nReconnectMaxMs - m_nReconnectMinMs + 1));
}

void CIMCommandHandler::startTimer()
{
    if (m_nTimerId == 0)
        m_nTimerId = QObject::startTimer(m_nTickMs, Qt::CoarseTimer);
}

void CIMCommandHandler::stopTimer()
{
    if (m_nTimerId != 0) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
}

int CIMCommandHandler::DoCommand(CIMBaseCommand *command)
{
    if (!command) {
        qWarning("%s:%d: CIMCommandHandler::DoCommand without a command", __FILE__, __LINE__);
        return 0;
    }
    auto *tcp
        = command->GetExecType() == CMD_EXEC_TCP ? dynamic_cast<CIMTcpCommand *>(command) : nullptr;
    auto *http = command->GetExecType() == CMD_EXEC_HTTP ? dynamic_cast<CIMHttpCommand *>(command)
                                                         : nullptr;
    if (!tcp && !http) {
        qWarning("%s:%d: CIMCommandHandler::DoCommand: command type %d cannot be sent; dropped",
            __FILE__, __LINE__, command->getCommandType());
        delete command;
        return 0;
    }

    const int id = nextCommandId();
    command->setCommandId(static_cast<uint32_t>(id));
    m_mapCommands.insert(id, command);
    if (tcp) {
        m_mapSendTimes.insert(id, CKxClock::monotonicMs());
        if (m_nSessionStatus == IM_SESSION_LOGGED_IN) {
            SendCommandToMsgSession(tcp);
        } else if (CKxLogUtil::m_bLogOpen) {
            // Not sent: it stays pending and fails by the time-out.
            CKxLogUtil::Log("CIMCommandHandler::DoCommand session status:%d", m_nSessionStatus);
        }
    } else {
        startHttpCommand(id, http);
    }
    return id;
}

void CIMCommandHandler::SendCommandToMsgSession(CIMTcpCommand *command)
{
    const std::string text = command->buildSendText();
    const QString line = QStringLiteral("CIMCommandHandler::SendCommandToMsgSession:")
        + QString::fromStdString(text);
    debugLine(line);
    windowLine(line);
    m_pMsgSession->addCmd(
        text, static_cast<int>(command->getCommandId()), command->getCommandType());
}

void CIMCommandHandler::startHttpCommand(int commandId, CIMHttpCommand *command)
{
    if (CKxLogUtil::m_bLogOpen) {
        const QString request = QStringLiteral("mode=%1, url=%2, post_data=%3, strPath=%4")
                                    .arg(command->getMode())
                                    .arg(QString::fromStdString(command->getUrl()),
                                        QString::fromStdString(command->getPostData()),
                                        QString::fromStdString(command->getFilePath()));
        CKxLogUtil::Log("http request:%s", request.toUtf8().constData());
    }
    const int mode = command->getMode();
    if (mode < HTTP_MODE_GET || mode > HTTP_MODE_MULTIPART) {
        qWarning(
            "CIMCommandHandler: HTTP command %d has the unknown mode %d; failed", commandId, mode);
        m_mapCommands.remove(commandId);
        command->setError(kCodeUnknownHttpMode, QString());
        delete command;
        return;
    }

    auto *client = new CHttpClient();
    m_mapHttpClients.insert(client, commandId);
    connect(
        client, &CHttpClient::HttpReplyFinished, this, &CIMCommandHandler::SLOT_HttpReplyFinished);
    switch (mode) {
    case HTTP_MODE_GET:
        client->get(command->getUrl());
        break;
    case HTTP_MODE_POST:
        client->post(command->getUrl(), command->getPostData());
        break;
    case HTTP_MODE_DOWNLOAD:
        client->download(command->getUrl(), command->getPostData(), command->getFilePath());
        break;
    case HTTP_MODE_UPLOAD:
        client->upload(command->getUrl(), command->getPostData(), command->getFilePath());
        break;
    default:
        client->postFields(command->getUrl(), command->getFields());
        break;
    }
}

void CIMCommandHandler::SLOT_HttpReplyFinished(CHttpClient *pClient, int nError,
    const QByteArray &arBytes, const QList<QNetworkReply::RawHeaderPair> &headerList)
{
    if (!pClient)
        return;
    if (CKxLogUtil::m_bLogOpen) {
        const QString response
            = QStringLiteral("error=%1, result=").arg(nError) + QString::fromUtf8(arBytes);
        CKxLogUtil::Log("http response:%s", response.toUtf8().constData());
    }
    const auto found = m_mapHttpClients.find(pClient);
    if (found == m_mapHttpClients.end())
        return;
    const int id = found.value();
    m_mapHttpClients.erase(found);
    pClient->deleteLater();
    if (id < 1)
        return;
    // Taken out first: the handler may issue commands of its own from inside its callback.
    CIMBaseCommand *command = m_mapCommands.take(id);
    if (auto *http = dynamic_cast<CIMHttpCommand *>(command)) {
        if (nError == 0)
            http->setResult(arBytes, headerList);
        else
            http->setError(nError, QString());
    }
    delete command;
}

void CIMCommandHandler::SLOT_CmdJsonDataReaded(const std::string &strData)
{
    const QString line = QStringLiteral("CIMCommandHandler::SLOT_CmdJsonDataReaded:")
        + QString::fromStdString(strData);
    debugLine(line);
    windowLine(line);

    Json::Value parsed;
    if (!CJsonParam::parseJson(strData, parsed) || !parsed.isObject()) {
        debugLine(
            QStringLiteral("CIMCommandHandler: a received text is not a JSON object; dropped"));
        return;
    }
    const Json::Value &root = parsed;
    int sq = 0;
    CJsonParam::getInt(root["sq"], sq);
    const std::string cid = root["cid"].isString() ? root["cid"].asString() : std::string();
    bool isError = false;
    Json::Value result;
    if (root.isMember("data")) {
        result = root["data"];
    } else if (root.isMember("err")) {
        result = root["err"];
        isError = true;
    }

    const auto found = m_mapCommands.find(sq);
    if (found != m_mapCommands.end() && found.value()->GetExecType() == CMD_EXEC_TCP) {
        CIMBaseCommand *command = found.value();
        m_mapCommands.erase(found);
        m_mapSendTimes.remove(sq);
        const int type = command->getCommandType();
        if (auto *tcp = dynamic_cast<CIMTcpCommand *>(command)) {
            tcp->setIsError(isError);
            tcp->setResult(result);
        }
        if (isError)
            postAlertError(sq, type, result);
        delete command;
        return;
    }
    routePush(cid, root["data"]);
}

void CIMCommandHandler::postAlertError(int commandId, int commandType, const Json::Value &error)
{
    CIMCmdErrResponse response;
    response.getFromJson(error);
    auto *event = new CIMAlertCmdErrorEvent();
    event->setCommandId(commandId);
    event->setCommandType(commandType);
    event->setErrorCode(response.getCode());
    event->setErrorMsg(alertText(response.getCode(), commandType, response.getMsg()));
    CIMEventBus::GetInstance()->postEvent(event);
}

void CIMCommandHandler::routePush(const std::string &cid, const Json::Value &data)
{
    Q_UNUSED(data);
    if (cid == "kicked") {
        postDisconnect(EVENT_DISCONNECT_KICKED, false);
        m_nSessionStatus = IM_SESSION_NONE;
    } else if (cid == "msg" || cid == "offMsg") {
        // Pushed messages go to the received-message handler (HandlerMsgRecved) once it exists.
    } else if (cid == "setCache") {
        // The settings cache goes to the received-message handler (HandleCacheInfoNotify) once
        // it and the cache record exist.
    }
}

void CIMCommandHandler::SLOT_CommandSendFailed(int nCommandID)
{
    const auto found = m_mapCommands.find(nCommandID);
    if (found == m_mapCommands.end())
        return;
    CIMBaseCommand *command = found.value();
    m_mapCommands.erase(found);
    m_mapSendTimes.remove(nCommandID);
    failTcpCommand(command, kCodeSendFailed, "send failed");
    delete command;
}

void CIMCommandHandler::failTcpCommand(CIMBaseCommand *command, int code, const char *message)
{
    auto *tcp = dynamic_cast<CIMTcpCommand *>(command);
    if (!tcp)
        return;
    Json::Value error(Json::objectValue);
    error["code"] = code;
    error["msg"] = message;
    tcp->setIsError(true);
    tcp->setResult(error);
}

void CIMCommandHandler::timeoutSweep()
{
    const qint64 now = CKxClock::monotonicMs();
    QList<CIMBaseCommand *> expired;
    for (auto it = m_mapSendTimes.begin(); it != m_mapSendTimes.end();) {
        if (now - it.value() > m_nCommandTimeoutMs) {
            if (CIMBaseCommand *command = m_mapCommands.take(it.key()))
                expired.append(command);
            it = m_mapSendTimes.erase(it);
        } else {
            ++it;
        }
    }
    // Results only after the walk: a handler may dispatch new commands from its callback.
    for (CIMBaseCommand *command : expired) {
        failTcpCommand(command, kCodeTimeout, "timeout");
        delete command;
    }
}

void CIMCommandHandler::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_nTimerId) {
        QObject::timerEvent(event);
        return;
    }
    CUserAccount *account = userAccount();
    if (account && account->getUserSettings()->isAutoLogoutWhenIdle())
        idleCheck();
    // The read-notice batch of the send handler (timerSendMsgReadedNotify) runs here once the
    // send handler exists.
    timeoutSweep();
    reconnectCheck();
}

void CIMCommandHandler::idleCheck()
{
    const qint64 idle = CUtil::getUserIdleTime();
    if (idle < 0)
        return; // the idle time is not known
    if (m_bIdleClosed) {
        if (!m_bSystemLocked && idle < m_nIdleLimitMs)
            m_bIdleClosed = false; // a scheduled reconnect may proceed now
        return;
    }
    if (!(idle > m_nIdleLimitMs || m_bSystemLocked))
        return;
    if (m_fnUnfinishedTransfers && m_fnUnfinishedTransfers())
        return;
    debugLine(QStringLiteral("CIMCommandHandler: closing the session, the user is idle (%1 ms, "
                             "locked %2)")
                  .arg(idle)
                  .arg(m_bSystemLocked));
    m_bIdleClosed = true;
    if (m_nSessionStatus == IM_SESSION_LOGGED_IN || m_nSessionStatus == IM_SESSION_LOGIN_SENT) {
        m_pMsgSession->requestClose(); // the state follows in SLOT_MsgSessionDisconnected
        return;
    }
    if (m_nSessionStatus == IM_SESSION_CONNECTING && !m_bReconnectScheduled) {
        // A connect under way may still fail, and its disconnect in state 0 would schedule
        // nothing: keep a reconnect for when the user is back.
        scheduleReconnect();
    }
    m_nSessionStatus = IM_SESSION_NONE;
}

void CIMCommandHandler::scheduleReconnect()
{
    if (!m_bReconnectScheduled) {
        m_bReconnectScheduled = true;
        m_nReconnectDueMs = CKxClock::monotonicMs() + nextReconnectDelay();
    } else if (m_nReconnectTries > MAX_FIRST_LOGIN_TRIES) {
        postLoginResult(1, false);
    }
}

void CIMCommandHandler::reconnectCheck()
{
    if (!m_bReconnectScheduled || m_bIdleClosed || m_bRetryClosePending
        || m_nSessionStatus == IM_SESSION_CONNECTING || m_nSessionStatus == IM_SESSION_LOGIN_SENT)
        return;
    if (CKxClock::monotonicMs() <= m_nReconnectDueMs)
        return;
    m_bReconnectScheduled = false;
    if (CUtil::isInternetConnected()) {
        ++m_nReconnectTries;
        debugLine(QStringLiteral("CIMCommandHandler: reconnect, try %1").arg(m_nReconnectTries));
        m_pMsgSession->connectServer(m_strHost, static_cast<quint16>(m_nPort));
        m_nSessionStatus = IM_SESSION_CONNECTING;
    } else {
        scheduleReconnect(); // offline: only the due time moves on
    }
}

int CIMCommandHandler::Login(
    const QString &host, int port, const QString &account, const QString &password)
{
    if (CKxLogUtil::m_bLogOpen)
        CKxLogUtil::Log("CIMCommandHandler::Login:%d", m_nSessionStatus);
    if (m_nSessionStatus != IM_SESSION_CONNECTING && m_nSessionStatus != IM_SESSION_LOGIN_SENT
        && m_nSessionStatus != IM_SESSION_LOGGING_OUT) {
        if (host.isEmpty() || port < 1 || port > 65535) {
            // The session would wait for ever on an address it cannot use.
            qWarning("CIMCommandHandler::Login: no usable server address (port %d)", port);
            m_bFirstLoginPending = false;
            postLoginResult(1, false);
            return 0;
        }
        m_strHost = host;
        m_nPort = port;
        m_strAccount = account;
        m_strPassword = password;
        m_bLogoutRequested = false;
        CSystemSettings *settings = systemSettings();
        if (settings)
            m_pMsgSession->setSessionKey(settings->getMsgSessionKey().toStdString());
        connectSession();
        m_nSessionStatus = IM_SESSION_CONNECTING;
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
    // The logout usage record (postUserAppAction 1) goes to the user handler once it exists.
    if (CSystemSettings *settings = systemSettings())
        settings->setMapAccessToken(QString());
    debugLine(
        QStringLiteral("CIMCommandHandler::Logout m_nSessionStatus:%1").arg(m_nSessionStatus));
    m_nSessionStatus
        = (m_nSessionStatus == IM_SESSION_LOGGED_IN || m_nSessionStatus == IM_SESSION_LOGIN_SENT)
        ? IM_SESSION_LOGGING_OUT
        : IM_SESSION_NONE;
    m_bLogoutRequested = true;
    m_bConnectAfterClose = false;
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
    m_bLogoutRequested = false;
    connectSession();
    m_nSessionStatus = IM_SESSION_CONNECTING;
}

void CIMCommandHandler::connectSession()
{
    // A refused or failed login, or a "kicked" push, leaves the connection open, and the
    // session ignores a connect while connected: close it and connect once it is closed.
    if (m_bSessionOpen && m_nSessionStatus != IM_SESSION_LOGGED_IN) {
        m_bConnectAfterClose = true;
        m_pMsgSession->requestClose();
        return;
    }
    m_pMsgSession->connectServer(m_strHost, static_cast<quint16>(m_nPort));
}

void CIMCommandHandler::SLOT_MsgSessionConnected()
{
    debugLine(QStringLiteral("CIMCommandHandler::SLOT_MsgSessionConnected"));
    windowLine(QStringLiteral("host connected"));
    m_bSessionOpen = true;
    if (m_bLogoutRequested) {
        // A connect that was under way when the user logged out: no login behind his back.
        debugLine(QStringLiteral("CIMCommandHandler: connected after a logout; closing"));
        m_pMsgSession->requestClose();
        return;
    }
    if (CUserAccount *account = userAccount())
        account->setUserIP(m_pMsgSession->getLocalAddress());
    sendLoginCommand();
    m_nSessionStatus = IM_SESSION_LOGIN_SENT;
    m_bReconnectScheduled = false;
}

void CIMCommandHandler::dropStaleLoginCommands()
{
    // Logins sent on an earlier connection can no longer be answered.
    for (auto it = m_mapCommands.begin(); it != m_mapCommands.end();) {
        CIMBaseCommand *command = it.value();
        if (command->GetExecType() == CMD_EXEC_TCP && command->getCommandType() == TCP_CMD_LOGIN
            && command->getResultHandler() == this) {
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
    if (CKxLogUtil::m_bLogOpen)
        CKxLogUtil::Log("CIMCommandHandler::OnCmdComplete type=%d", command->getCommandType());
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
    int code = 0;
    std::string text;
    CSystemSettings *settings = systemSettings();
    if (command->isError()) {
        CIMCmdErrResponse error;
        error.getFromJson(command->getResult());
        if (error.getCode() == kServerCodeLoginPending) {
            debugLine(QStringLiteral("CIMCommandHandler: the server is still busy with the login"));
            return;
        }
        if (error.getCode() == kServerCodeLoginRefused) {
            code = 2;
            text = error.getMsg();
        } else {
            code = 3;
            text = QStringLiteral("%1(%2)")
                       .arg(g_pContext ? g_pContext.load()->commandResString(QStringLiteral(
                                             "IDS_MEMBER_LOGIN_FAILED_HOST"))
                                       : QString())
                       .arg(error.getCode())
                       .toUtf8()
                       .toStdString();
        }
        m_nSessionStatus = IM_SESSION_LOGIN_FAILED;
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
                qWarning("%s:%d: CIMCommandHandler: no account to sign in", __FILE__, __LINE__);
            else
                debugLine(QStringLiteral("CIMCommandHandler: the login reply names another user"));
            code = 3;
            m_nSessionStatus = IM_SESSION_LOGIN_FAILED;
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
            m_nSessionStatus = IM_SESSION_LOGGED_IN;
        }
    }

    bool reconnecting = true;
    if (m_bFirstLoginPending) {
        if (code == 0 || code == 2) {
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
            m_bRetryClosePending = true;
            m_pMsgSession->requestClose();
        }
    }
    postLoginResult(code, reconnecting, text);
}

void CIMCommandHandler::postLoginResult(int code, bool reconnecting, const std::string &text)
{
    auto *event = new CIMLoginResultEvent();
    event->setErrorCode(code);
    event->setIsReconnecting(reconnecting);
    event->setErrorMsg(text);
    CIMEventBus::GetInstance()->postEvent(event);
}

void CIMCommandHandler::postDisconnect(int type, bool reconnecting)
{
    auto *event = new CIMDisconnectEvent(type);
    event->setIsReconnecting(reconnecting);
    CIMEventBus::GetInstance()->postEvent(event);
}

void CIMCommandHandler::SLOT_MsgSessionDisconnected()
{
    debugLine(QStringLiteral("CIMCommandHandler::SLOT_MsgSessionDisconnected:status:%1")
                  .arg(m_nSessionStatus));
    windowLine(QStringLiteral("CIMCommandHandler::SLOT_MsgSessionDisconnected"));
    m_bRetryClosePending = false;
    m_bSessionOpen = false;
    if (m_bConnectAfterClose) {
        m_bConnectAfterClose = false;
        if (!m_bIdleClosed) {
            m_pMsgSession->connectServer(m_strHost, static_cast<quint16>(m_nPort));
            m_nSessionStatus = IM_SESSION_CONNECTING;
            return;
        }
    }
    // The service-number list is marked as not fetched (CIMSNModel::setSNListGot) once the
    // model exists.
    switch (m_nSessionStatus) {
    case IM_SESSION_CONNECTING:
    case IM_SESSION_LOGIN_SENT:
        if (m_bFirstLoginPending && m_nReconnectTries > MAX_FIRST_LOGIN_TRIES) {
            postLoginResult(1, false);
            m_bReconnectScheduled = false;
        } else {
            scheduleReconnect();
        }
        break;
    case IM_SESSION_LOGGED_IN:
        postDisconnect(EVENT_DISCONNECT_LOST, true);
        scheduleReconnect();
        break;
    default:
        break;
    }
    m_nSessionStatus = IM_SESSION_NONE;
}

void CIMCommandHandler::SLOT_MsgSessionError(int code)
{
    debugLine(QStringLiteral("CIMCommandHandler::SLOT_MsgSessionError!"));
    if (CKxLogUtil::m_bLogOpen)
        CKxLogUtil::Log("CIMCommandHandler::SLOT_MsgSessionError error=%d!", code);
    if (m_nSessionStatus != IM_SESSION_LOGIN_SENT)
        return;
    if (m_bFirstLoginPending && m_nReconnectTries > MAX_FIRST_LOGIN_TRIES)
        SLOT_MsgSessionDisconnected();
    else
        scheduleReconnect();
}
