/*
 * Sends commands to the server and brings their results back. DoCommand takes ownership, gives the
 * command an id and files it; TCP commands then share one message session, while each HTTP command
 * gets a client of its own. A reply, a send failure or a time-out takes the command out of the
 * map, gives it its result and deletes it. A received message that matches no pending TCP command
 * is routed as a push by its cid. A timer tick runs the idle check, the registered work, the
 * time-out sweep and the reconnect check, in that order.
 */
#include "session/command/CIMCommandHandler.h"

#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CKxClock.h"
#include "runtime/CKxSecretMask.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMHttpCommand.h"
#include "session/command/CIMTcpCommand.h"
#include "session/command/CommandLog.h"
#include "session/command/ICommandContext.h"
#include "session/http/CHttpClient.h"
#include "session/json/CJsonParam.h"
#include "session/net/CIMMsgSession.h"
#include "store/CUserAccount.h"

#include <QRandomGenerator>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>

namespace {

// Codes for failures found on this side; handlers get them in the same form as an error sent by
// the server.
const int kCodeTimeout = 1000;
const int kCodeSendFailed = 1001;
// An HTTP command whose mode the client does not know (libcurl's "unsupported protocol").
const int kCodeUnknownHttpMode = 1;

// Starts at 1 because 0 means "not accepted" from DoCommand and "no sq" in a received message.
// Release does not reset it, so a new dispatcher does not reuse the ids of the one before.
int g_nNextCommandId = 1;

// The text of an error reply as the user sees it.
std::string alertText(int code, int commandType, const std::string &msg)
{
    // The server's own text wins. Without one, code 5 for command type 1503 gives "unknow
    // error(5,1503)!".
    if (!msg.empty())
        return msg;
    return QStringLiteral("unknow error(%1,%2)!").arg(code).arg(commandType).toStdString();
}

// A handler reading what a server sent may meet a value its library throws on; the exception
// ends with a line here, never in the event loop (which would end the process).
template <class Call> void delivered(const char *what, const std::string &which, Call &&call)
{
    try {
        call();
    } catch (const std::exception &e) {
        qCWarning(lcKxCommand, "CIMCommandHandler: the %s %s could not be read: %s", what,
            CKxSecretMask::mask(which).c_str(), e.what());
    }
}

} // namespace

CIMCommandHandler *CIMCommandHandler::m_pInstance = nullptr;

CIMCommandHandler *CIMCommandHandler::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CIMCommandHandler();
    return m_pInstance;
}

// The next GetInstance builds a fresh dispatcher, so push handlers and tick work registered with
// the old one have to be registered again.
void CIMCommandHandler::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

CIMCommandHandler::CIMCommandHandler()
    : m_bSystemLocked(false)
    , m_bSocketUp(false)
    , m_bFirstLoginPending(false)
    , m_bReconnectScheduled(false)
    , m_nReconnectDueMs(0)
    , m_nTimerId(0)
    , m_pMsgSession(new CIMMsgSession())
    , m_nPort(0)
    , m_nReconnectTries(0)
    , m_nNextPushToken(1)
    , m_nTickMs(DEFAULT_TICK_MS)
    , m_nCommandTimeoutMs(DEFAULT_COMMAND_TIMEOUT_MS)
    , m_nIdleLimitMs(DEFAULT_IDLE_LIMIT_MS)
    , m_nReconnectMinMs(DEFAULT_RECONNECT_MIN_MS)
    , m_nReconnectMaxMs(DEFAULT_RECONNECT_MAX_MS)
{
    // Queued, so the slots run from the event loop after the session's own code has returned, and
    // a handler reacting to a message cannot re-enter the session in the middle of its signal.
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

    // The dispatcher's own push. The others register where their handlers are made: the
    // received-message handler of the registry takes "msg" and "offMsg"; the registry routes
    // "setCache" to the user handler.
    registerPushHandler("kicked", [this](const Json::Value &, const Json::Value &) { onKicked(); });
}

CIMCommandHandler::~CIMCommandHandler()
{
    stopTimer();
    // Signals still queued from the session must not reach a half-destroyed dispatcher.
    m_pMsgSession->disconnect(this);
    delete m_pMsgSession;
    m_pMsgSession = nullptr;
    for (auto it = m_mapHttpClients.begin(); it != m_mapHttpClients.end(); ++it) {
        // deleteLater keeps the client alive until the event loop runs again, so it is
        // disconnected first and a reply that finishes in between does not call back here.
        it.key()->disconnect(this);
        it.key()->deleteLater();
    }
    m_mapHttpClients.clear();
    // Commands still pending are deleted without a result; their handlers hear nothing more of
    // them.
    qDeleteAll(m_mapCommands);
    m_mapCommands.clear();
    m_mapSendTimes.clear();
}

int CIMCommandHandler::nextCommandId()
{
    return g_nNextCommandId++;
}

namespace {
// Not owned. Atomic, so it can be replaced while another thread reads it; the object behind it
// must still outlive its users.
std::atomic<ICommandContext *> g_pContext { nullptr };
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
    // Read once into a local, so the null test and the call use the same pointer even if
    // setContext runs in between.
    ICommandContext *ctx = g_pContext;
    return ctx ? ctx->commandSystemSettings() : nullptr;
}

CUserAccount *CIMCommandHandler::userAccount()
{
    ICommandContext *ctx = g_pContext;
    return ctx ? ctx->commandUserAccount() : nullptr;
}

// Empty as long as no context or no settings are available, so callers have to expect an empty
// key.
QString CIMCommandHandler::appKey()
{
    const CSystemSettings *settings = systemSettings();
    return settings ? settings->getAppKey() : QString();
}

QString CIMCommandHandler::signedInUserId()
{
    const CUserAccount *account = userAccount();
    return account ? account->getUserId() : QString();
}

// Zero or a negative value selects the default. A running timer is restarted because its interval
// is fixed at the start; a stopped one stays stopped and uses the new value later.
void CIMCommandHandler::setTickInterval(int ms)
{
    m_nTickMs = ms > 0 ? ms : DEFAULT_TICK_MS;
    if (m_nTimerId != 0) {
        stopTimer();
        startTimer();
    }
}

// Keeps 0 <= min <= max, on which nextReconnectDelay relies for a positive bound: a range of 500
// to 200 becomes 500 to 500.
void CIMCommandHandler::setReconnectDelayRange(int minMs, int maxMs)
{
    m_nReconnectMinMs = qMax(0, minMs);
    m_nReconnectMaxMs = qMax(m_nReconnectMinMs, maxMs);
}

qint64 CIMCommandHandler::nextReconnectDelay() const
{
    QRandomGenerator *random = QRandomGenerator::global();
    // Limits in whole seconds give a delay in whole seconds: with 1000 and 3000, bounded(3) yields
    // 0 to 2 and the result is 1000, 2000 or 3000. Otherwise any millisecond will do: 500 and 1200
    // give 500 plus 0 to 700. The + 1 makes the upper limit reachable.
    if (m_nReconnectMinMs % 1000 == 0 && m_nReconnectMaxMs % 1000 == 0) {
        const int lowSec = m_nReconnectMinMs / 1000;
        const int highSec = m_nReconnectMaxMs / 1000;
        return qint64(lowSec + int(random->bounded(highSec - lowSec + 1))) * 1000;
    }
    return m_nReconnectMinMs + int(random->bounded(m_nReconnectMaxMs - m_nReconnectMinMs + 1));
}

void CIMCommandHandler::startTimer()
{
    // A second call while the timer runs does nothing. The QObject:: prefix is needed because this
    // method hides the base class's startTimer.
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

// The command belongs to the dispatcher from this call on, even when it is refused, so the caller
// must not touch the pointer afterwards. A return of 0 means it was dropped and its handler will
// get no result.
int CIMCommandHandler::DoCommand(CIMBaseCommand *command)
{
    if (!command) {
        qCWarning(lcKxCommand, "%s:%d: CIMCommandHandler::DoCommand without a command", __FILE__,
            __LINE__);
        return 0;
    }
    // The declared transport and the actual class have to agree; a command marked TCP that is no
    // CIMTcpCommand ends up with both pointers null and is dropped.
    auto *tcp
        = command->GetExecType() == CMD_EXEC_TCP ? dynamic_cast<CIMTcpCommand *>(command) : nullptr;
    auto *http = command->GetExecType() == CMD_EXEC_HTTP ? dynamic_cast<CIMHttpCommand *>(command)
                                                         : nullptr;
    if (!tcp && !http) {
        qCWarning(lcKxCommand,
            "%s:%d: CIMCommandHandler::DoCommand: command type %d cannot be sent; dropped",
            __FILE__, __LINE__, command->getCommandType());
        delete command;
        return 0;
    }

    const int id = nextCommandId();
    command->setCommandId(static_cast<uint32_t>(id));
    // Filed before anything is sent, because replies and failures find the command only through
    // this map.
    m_mapCommands.insert(id, command);
    if (tcp) {
        // Only TCP commands get a send time, so timeoutSweep does not touch HTTP ones; those end
        // when their client reports.
        m_mapSendTimes.insert(id, CKxClock::monotonicMs());
        if (m_session.state() == SessionState::LoggedIn) {
            SendCommandToMsgSession(tcp);
        } else {
            // Not sent: it stays pending and fails by the time-out.
            qCDebug(
                lcKxCommand, "CIMCommandHandler::DoCommand session status:%d", m_session.status());
        }
    } else {
        // With an unknown mode the command has already failed and been deleted when this returns,
        // so its handler may hear of the error before the caller has the id.
        startHttpCommand(id, http);
    }
    return id;
}

void CIMCommandHandler::SendCommandToMsgSession(CIMTcpCommand *command)
{
    const std::string text = command->buildSendText();
    qCDebug(lcKxCommand).noquote() << QStringLiteral("CIMCommandHandler::SendCommandToMsgSession:")
            + CKxSecretMask::mask(QString::fromStdString(text));
    // The id travels beside the text because a failed send reports back nothing but that id.
    // DoCommand must therefore have set it before this call.
    m_pMsgSession->addCmd(
        text, static_cast<int>(command->getCommandId()), command->getCommandType());
}

void CIMCommandHandler::startHttpCommand(int commandId, CIMHttpCommand *command)
{
    qCDebug(lcKxCommand).noquote() << QStringLiteral("http request:")
            + CKxSecretMask::mask(QStringLiteral("mode=%1, url=%2, post_data=%3, strPath=%4")
                                      .arg(command->getMode())
                                      .arg(QString::fromStdString(command->getUrl()),
                                          QString::fromStdString(command->getPostData()),
                                          QString::fromStdString(command->getFilePath())));
    const int mode = command->getMode();
    // Takes GET and MULTIPART as the lowest and highest modes. A new mode outside them is refused
    // here, and one between them without its own case would be sent by postFields, the default
    // branch below.
    if (mode < HTTP_MODE_GET || mode > HTTP_MODE_MULTIPART) {
        qCWarning(lcKxCommand, "CIMCommandHandler: HTTP command %d has the unknown mode %d; failed",
            commandId, mode);
        // Out of the map before setError, whose handler may call the dispatcher again, and deleted
        // only after that call.
        m_mapCommands.remove(commandId);
        command->setError(kCodeUnknownHttpMode, QString());
        delete command;
        return;
    }

    auto *client = new CHttpClient();
    // Must be in the map before the request starts: SLOT_HttpReplyFinished ignores a client it
    // does not find there.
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
        // Fields go out as they are; post data is a text of pairs split at '&' and '='.
        if (!command->getFields().isEmpty())
            client->upload(command->getUrl(), command->getFields(), command->getFilePath());
        else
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
    qCDebug(lcKxCommand).noquote() << QStringLiteral("http response:")
            + CKxSecretMask::mask(
                QStringLiteral("error=%1, result=").arg(nError) + QString::fromUtf8(arBytes));
    const auto found = m_mapHttpClients.find(pClient);
    // Also stops a second report from the same client, since the first one removed its entry.
    if (found == m_mapHttpClients.end())
        return;
    const int id = found.value();
    m_mapHttpClients.erase(found);
    // Not deleted directly, because this slot may be running inside the client's own signal.
    pClient->deleteLater();
    if (id < 1)
        return;
    // Taken out first: the handler may issue commands of its own from inside its callback.
    CIMBaseCommand *command = m_mapCommands.take(id);
    if (auto *http = dynamic_cast<CIMHttpCommand *>(command)) {
        delivered("HTTP reply of type", std::to_string(http->getCommandType()), [&] {
            // On an error the received body is not passed on; the command learns only the error
            // number.
            if (nError == 0)
                http->setResult(arBytes, headerList);
            else
                http->setError(nError, QString());
        });
    }
    // Outside the guarded call, so the command is freed even if its handler threw. It may be null
    // here, which delete accepts.
    delete command;
}

void CIMCommandHandler::SLOT_CmdJsonDataReaded(const std::string &strData)
{
    qCDebug(lcKxCommand).noquote() << QStringLiteral("CIMCommandHandler::SLOT_CmdJsonDataReaded:")
            + CKxSecretMask::mask(QString::fromStdString(strData));

    Json::Value parsed;
    std::string refusal;
    if (!CJsonParam::parseJson(strData, parsed, &refusal) || !parsed.isObject()) {
        qCWarning(lcKxCommand,
            "CIMCommandHandler: a received text of %zu bytes is not a JSON object%s%s; dropped",
            strData.size(), refusal.empty() ? "" : ": ", refusal.c_str());
        return;
    }
    // Through a const reference a missing member reads as null; operator[] on the non-const value
    // would insert it.
    const Json::Value &root = parsed;
    // Stays 0 when sq is missing or unreadable. No command has the id 0, so such a message goes on
    // to routePush.
    int sq = 0;
    CJsonParam::getInt(root["sq"], sq);
    const std::string cid = root["cid"].isString() ? root["cid"].asString() : std::string();
    const auto found = m_mapCommands.find(sq);
    // HTTP commands draw ids from the same counter, so a message whose number hits one of them is
    // treated as a push and the HTTP command stays pending.
    if (found != m_mapCommands.end() && found.value()->GetExecType() == CMD_EXEC_TCP) {
        // Copied only for a reply: a push's data may hold a hundred messages.
        bool isError = false;
        Json::Value result;
        // "data" wins if both members are present. With neither, the command gets a null result
        // that is not marked as an error.
        if (root.isMember("data")) {
            result = root["data"];
        } else if (root.isMember("err")) {
            result = root["err"];
            isError = true;
        }
        CIMBaseCommand *command = found.value();
        // Both entries go before the handler runs, so it can issue new commands and a sweep cannot
        // time out a command that has been answered.
        m_mapCommands.erase(found);
        m_mapSendTimes.remove(sq);
        const int type = command->getCommandType();
        if (auto *tcp = dynamic_cast<CIMTcpCommand *>(command)) {
            tcp->setIsError(isError);
            delivered("reply of type", std::to_string(type), [&] { tcp->setResult(result); });
        }
        // Follows the command's own handler. Only errors sent by the server raise this alert;
        // time-outs and failed sends reach the command alone.
        if (isError)
            postAlertError(sq, type, result);
        delete command;
        return;
    }
    routePush(cid, root);
}

void CIMCommandHandler::postAlertError(int commandId, int commandType, const Json::Value &error)
{
    CIMCmdErrResponse response;
    // The return value is not needed: if the code cannot be read it stays 0, and with no message
    // the user sees, for type 1503, "unknow error(0,1503)!".
    response.getFromJson(error);
    auto *event = new CIMAlertCmdErrorEvent();
    event->setCommandId(commandId);
    event->setCommandType(commandType);
    event->setErrorCode(response.getCode());
    event->setErrorMsg(alertText(response.getCode(), commandType, response.getMsg()));
    CIMEventBus::GetInstance()->postEvent(event);
}

// Several handlers may share one cid and are called in the order they registered. The token
// returned is what unregisterPushHandler needs; 0 means the handler was empty.
int CIMCommandHandler::registerPushHandler(const std::string &cid, PushHandler handler)
{
    if (!handler)
        return 0;
    const int token = m_nNextPushToken++;
    // Shared, so the copy of the list made by routePush keeps a handler alive while it unregisters
    // itself from inside its own call.
    m_mapPushHandlers[cid].push_back({ token, std::make_shared<PushHandler>(std::move(handler)) });
    m_mapPushTokens.emplace(token, cid);
    return token;
}

bool CIMCommandHandler::unregisterPushHandler(int token)
{
    const auto found = m_mapPushTokens.find(token);
    if (found == m_mapPushTokens.end())
        return false;
    const auto list = m_mapPushHandlers.find(found->second);
    if (list != m_mapPushHandlers.end()) {
        std::vector<PushEntry> &entries = list->second;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->token == token) {
                entries.erase(it);
                break;
            }
        }
        // An empty list is removed, so the next push with this cid is logged as having no handler.
        if (entries.empty())
            m_mapPushHandlers.erase(list);
    }
    // Erased last because the lookup above still reads the cid from this entry.
    m_mapPushTokens.erase(found);
    return true;
}

int CIMCommandHandler::getPushHandlerCount(const std::string &cid) const
{
    const auto found = m_mapPushHandlers.find(cid);
    return found == m_mapPushHandlers.end() ? 0 : int(found->second.size());
}

// Tokens here come from a counter separate from that of the push handlers, so the two kinds must
// not be mixed up when removing.
int CIMCommandHandler::addTickWork(std::function<void()> work)
{
    if (!work)
        return 0;
    const int token = m_nNextTickToken++;
    m_tickWork.emplace_back(token, std::make_shared<std::function<void()>>(std::move(work)));
    return token;
}

bool CIMCommandHandler::removeTickWork(int token)
{
    const auto found = std::find_if(m_tickWork.begin(), m_tickWork.end(),
        [token](const auto &e) { return e.first == token; });
    if (found == m_tickWork.end())
        return false;
    m_tickWork.erase(found);
    return true;
}

void CIMCommandHandler::routePush(const std::string &cid, const Json::Value &whole)
{
    const auto found = m_mapPushHandlers.find(cid);
    if (found == m_mapPushHandlers.end()) {
        // A late reply after its time-out lands here too.
        qCInfo(lcKxCommand).noquote()
            << QStringLiteral("CIMCommandHandler: no handler for the push \"%1\"; dropped")
                   .arg(CKxSecretMask::mask(QString::fromStdString(cid)));
        return;
    }
    // A copy: a handler may register or unregister handlers from inside its call.
    const std::vector<PushEntry> entries = found->second;
    // Null when the push has no "data", so handlers must be ready for a null value; the whole
    // message is passed as well.
    const Json::Value &data = whole["data"];
    for (const PushEntry &entry : entries) {
        // The copy may be out of date: if the handler with token 4 unregisters token 5, the latter
        // is skipped in this same push. A handler added during the loop is first called for the
        // next push.
        if (m_mapPushTokens.count(entry.token))
            delivered("push", cid, [&] { (*entry.handler)(data, whole); });
    }
}

void CIMCommandHandler::onKicked()
{
    // The disconnect is announced only if the session state accepts the event.
    if (m_session.apply(SessionEvent::Kicked))
        postDisconnect(EVENT_DISCONNECT_KICKED, false);
}

void CIMCommandHandler::SLOT_CommandSendFailed(int nCommandID)
{
    const auto found = m_mapCommands.find(nCommandID);
    // The command may have timed out before this queued signal arrived; it then has its result
    // already and nothing is left to do.
    if (found == m_mapCommands.end())
        return;
    CIMBaseCommand *command = found.value();
    m_mapCommands.erase(found);
    m_mapSendTimes.remove(nCommandID);
    failTcpCommand(command, kCodeSendFailed, "send failed");
    delete command;
}

// Builds the same code and msg object that a server error has, so a handler reads both alike. The
// caller has to take the command out of the maps first and delete it afterwards.
void CIMCommandHandler::failTcpCommand(CIMBaseCommand *command, int code, const char *message)
{
    auto *tcp = dynamic_cast<CIMTcpCommand *>(command);
    if (!tcp)
        return;
    Json::Value error(Json::objectValue);
    error["code"] = code;
    error["msg"] = message;
    // Set before the result, as for a server's error, so the flag is right by the time the result
    // is handled.
    tcp->setIsError(true);
    tcp->setResult(error);
}

// Ends TCP commands that have waited too long, including those filed while not logged in and so
// not sent. Returns how many it ended.
int CIMCommandHandler::timeoutSweep()
{
    const qint64 now = CKxClock::monotonicMs();
    QList<CIMBaseCommand *> expired;
    for (auto it = m_mapSendTimes.begin(); it != m_mapSendTimes.end();) {
        // Measured on a monotonic clock, so changing the system time expires nothing. The limit
        // itself is still allowed: with 30000 ms, a command filed at 1000 survives at 31000 and
        // expires at 31001.
        if (now - it.value() > m_nCommandTimeoutMs) {
            if (CIMBaseCommand *command = m_mapCommands.take(it.key()))
                expired.append(command);
            // Erased even if the command is no longer in the map; erase returns the next entry, so
            // the walk goes on safely.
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
    return expired.size();
}

void CIMCommandHandler::timerEvent(QTimerEvent *event)
{
    // Other timers of this object are left to the base class.
    if (event->timerId() != m_nTimerId) {
        QObject::timerEvent(event);
        return;
    }
    runTick();
}

int CIMCommandHandler::runTick()
{
    CUserAccount *account = userAccount();
    // Without a signed-in account there are no settings to ask, and the idle check is left out.
    if (account && account->getUserSettings()->isAutoLogoutWhenIdle())
        idleCheck();
    // The read-notice batch of the send handler, registered by the handler registry. A copy:
    // work may remove itself.
    const auto work = m_tickWork;
    for (const auto &entry : work) {
        // Looked up again in the live list, so work removed by an earlier entry in this tick is
        // not run. Work added during the tick waits for the next one.
        if (std::any_of(m_tickWork.begin(), m_tickWork.end(),
                [&](const auto &e) { return e.first == entry.first; }))
            (*entry.second)();
    }
    // Comes after the registered work, so a command issued there is already covered by the sweep,
    // though it has barely begun to wait.
    const int timedOut = timeoutSweep();
    reconnectCheck();
    return timedOut;
}
