#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/CIMDisconnectEvent.h"
#include "session/command/CIMLoginResultEvent.h"
#include "session/command/CIMSessionStateMachine.h"
#include "session/command/ICmdResultHandler.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <json/json.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CHttpClient;
class CIMBaseCommand;
class CIMHttpCommand;
class CIMMsgSession;
class CIMTcpCommand;
class CSystemSettings;
class CUserAccount;
class ICommandContext;

// The one dispatcher through which every command goes out and every reply and push comes in.
// It numbers commands, keeps them until their result is known, fails TCP commands without a
// reply after a time-out, routes pushes, and owns the session's life: connect and log in,
// reconnect after a random delay, close the session while the user is idle. Its session state
// changes only through one CIMSessionStateMachine (the table of states and transitions).
// GUI thread only: the session's signals arrive by queued connection.
class KXCORE2_EXPORT CIMCommandHandler : public QObject, public ICmdResultHandler
{
    Q_OBJECT
public:
    static constexpr int DEFAULT_TICK_MS = 2000;
    static constexpr int DEFAULT_COMMAND_TIMEOUT_MS = 20000;
    static constexpr qint64 DEFAULT_IDLE_LIMIT_MS = 300000;
    static constexpr int DEFAULT_RECONNECT_MIN_MS = 5000;
    static constexpr int DEFAULT_RECONNECT_MAX_MS = 34000;
    // A login is retried by itself until this many reconnect attempts have been made.
    static constexpr int MAX_FIRST_LOGIN_TRIES = 3;

    // A push: a received text with a "cid" that answers no pending TCP command. The handler gets
    // the text's "data" (null when there is none) and the whole text (for "sid", "sq", ...).
    using PushHandler = std::function<void(const Json::Value &data, const Json::Value &whole)>;

    static CIMCommandHandler *GetInstance();
    // The dispatcher if it exists; never creates one (for clean-up that may run after Release).
    static CIMCommandHandler *instanceIfCreated() { return m_pInstance; }
    // The dispatcher lives for the process; tests and the shutdown path end it here (pending
    // commands are deleted without a result).
    static void Release();

    CIMCommandHandler(const CIMCommandHandler &) = delete;
    CIMCommandHandler &operator=(const CIMCommandHandler &) = delete;

    // Takes ownership of the command and returns its id (0 for a null or unsendable command,
    // which is deleted).
    int DoCommand(CIMBaseCommand *command);
    int Login(const QString &host, int port, const QString &account, const QString &password);
    int Logout();
    void forceReConnect();
    void setSystemLocked(bool locked) { m_bSystemLocked = locked; }

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

    // An IM_SESSION_STATUS.
    int getSessionStatus() const { return m_session.status(); }
    SessionState getSessionState() const { return m_session.state(); }
    bool isSystemLocked() const { return m_bSystemLocked; }
    bool isIdleClosed() const { return CIMSessionStateMachine::isIdleClosed(m_session.state()); }
    bool isFirstLoginPending() const { return m_bFirstLoginPending; }
    bool isReconnectScheduled() const { return m_bReconnectScheduled; }
    // On CKxClock's monotonic millisecond counter, so a change of the wall clock neither
    // stalls nor hurries the reconnection.
    qint64 getReconnectDueTime() const { return m_nReconnectDueMs; }
    int getReconnectTries() const { return m_nReconnectTries; }
    bool isTimerRunning() const { return m_nTimerId != 0; }
    bool isCommandPending(int commandId) const { return m_mapCommands.contains(commandId); }
    int getPendingCommandCount() const { return m_mapCommands.size(); }
    // HTTP transfers still under way, also those whose command has already failed.
    int getHttpTransferCount() const { return m_mapHttpClients.size(); }
    CIMMsgSession *getMsgSession() const { return m_pMsgSession; }

    // Runs one tick now, as the tick timer does: the idle rule, the time-out sweep and the
    // reconnect check. Tests count ticks with it instead of waiting for the timer. Returns the
    // number of commands the sweep failed by their time-out.
    int runTick();

    // Intervals, so that tests run in milliseconds. A running tick timer is restarted.
    void setTickInterval(int ms);
    int getTickInterval() const { return m_nTickMs; }
    void setCommandTimeout(int ms) { m_nCommandTimeoutMs = ms; }
    int getCommandTimeout() const { return m_nCommandTimeoutMs; }
    void setIdleLimit(qint64 ms) { m_nIdleLimitMs = ms; }
    qint64 getIdleLimit() const { return m_nIdleLimitMs; }
    // The reconnect delay is drawn from [minMs, maxMs] in whole seconds when both are whole
    // seconds (the usual 5 to 34 s), else in milliseconds.
    void setReconnectDelayRange(int minMs, int maxMs);
    // Whether file transfers are unfinished: while it answers true the idle rule keeps the
    // session open. Without a check none are.
    void setUnfinishedTransfersCheck(std::function<bool()> check)
    {
        m_fnUnfinishedTransfers = std::move(check);
    }
    // Work done at the start of every Logout, while the access token is still held (the user
    // handler's logout usage record).
    void setBeforeLogout(std::function<void()> work) { m_fnBeforeLogout = std::move(work); }

    // Routes the pushes of one "cid" to the handler; returns the token that unregisters it.
    // Several handlers of one cid all run, in the order of registration: a second handler
    // never silences the first one unseen. A handler registered or unregistered while a push is
    // routed takes effect from the next push on, except that an unregistered one is not called
    // any more. An empty handler is not registered (token 0).
    int registerPushHandler(const std::string &cid, PushHandler handler);
    // False for a token that is not registered (any more).
    bool unregisterPushHandler(int token);
    int getPushHandlerCount(const std::string &cid) const;

    // Work run on every tick, before the time-out sweep, in the order of registration;
    // returns the token that removes it (0 for empty work).
    int addTickWork(std::function<void()> work);
    bool removeTickWork(int token);

    // The installation and account the dispatcher works for (the model hub while it lives).
    static void setContext(ICommandContext *context);
    static ICommandContext *context();
    static CSystemSettings *systemSettings();
    static CUserAccount *userAccount();
    // The installation's app key and the signed-in user's id; empty without them.
    static QString appKey();
    static QString signedInUserId();

public slots:
    void SLOT_MsgSessionConnected();
    void SLOT_MsgSessionDisconnected();
    void SLOT_CmdJsonDataReaded(const std::string &strData);
    void SLOT_HttpReplyFinished(CHttpClient *pClient, int nError, const QByteArray &arBytes,
        const QList<QNetworkReply::RawHeaderPair> &headerList);
    void SLOT_MsgSessionError(int code);
    void SLOT_CommandSendFailed(int nCommandID);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    CIMCommandHandler();
    ~CIMCommandHandler() override;

    static int nextCommandId();

    void SendCommandToMsgSession(CIMTcpCommand *command);
    void startHttpCommand(int commandId, CIMHttpCommand *command);
    void requestConnect(SessionState from);
    void sendLoginCommand();
    void dropStaleLoginCommands();
    void handleLoginReply(CIMTcpCommand *command);
    void failTcpCommand(CIMBaseCommand *command, int code, const char *message);
    void postAlertError(int commandId, int commandType, const Json::Value &error);
    void routePush(const std::string &cid, const Json::Value &whole);
    void onKicked();
    void postLoginResult(
        LOGIN_RESULT_CODE code, bool reconnecting, const std::string &text = std::string());
    void postDisconnect(EVENT_DISCONNECT_TYPE reason, bool reconnecting);

    void idleCheck();
    int timeoutSweep();
    void reconnectCheck();
    void scheduleReconnect();
    void startTimer();
    void stopTimer();
    qint64 nextReconnectDelay() const;

    struct PushEntry
    {
        int token;
        std::shared_ptr<PushHandler> handler;
    };

    static CIMCommandHandler *m_pInstance;

    CIMSessionStateMachine m_session;
    // Facts the session state does not hold: the client reports the lock of the workstation;
    // the socket is up as far as the session's signals have told (the session ignores a connect
    // while connected, and a close while closed tells nothing); the login under way is the
    // first one of a Login call, which is retried by itself and reports reconnecting false.
    bool m_bSystemLocked;
    bool m_bSocketUp;
    bool m_bFirstLoginPending;
    // The reconnect timer: armed or not, and when it is due.
    bool m_bReconnectScheduled;
    qint64 m_nReconnectDueMs;
    int m_nTimerId;
    QMap<int, CIMBaseCommand *> m_mapCommands; // owned
    QMap<int, qint64> m_mapSendTimes; // TCP commands only, monotonic ms
    CIMMsgSession *m_pMsgSession; // owned
    QString m_strHost;
    int m_nPort;
    QString m_strAccount;
    QString m_strPassword;
    QMap<CHttpClient *, int> m_mapHttpClients;
    int m_nReconnectTries;
    std::map<std::string, std::vector<PushEntry>> m_mapPushHandlers;
    std::map<int, std::string> m_mapPushTokens; // token to cid
    int m_nNextPushToken;
    std::vector<std::pair<int, std::shared_ptr<std::function<void()>>>> m_tickWork;
    int m_nNextTickToken = 1;

    int m_nTickMs;
    int m_nCommandTimeoutMs;
    qint64 m_nIdleLimitMs;
    int m_nReconnectMinMs;
    int m_nReconnectMaxMs;
    std::function<bool()> m_fnUnfinishedTransfers;
    std::function<void()> m_fnBeforeLogout;
};
