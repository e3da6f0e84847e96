/*
 * Owns the transfer tasks, keyed by session id, and drives each from creation to its final signal.
 * An upload or download call goes through addTask, which stores the task, and newSession, which
 * gives it a session and may connect it. A periodic tick starts tasks whose session is connected,
 * reports progress, and announces and deletes those that have ended. Session replies are offered
 * to all tasks, while lost sessions go through sessionEnded, which restarts an offline task once
 * and ends an online one. Slots and handlers mostly just change a task's status; the next tick
 * turns that into signals.
 */
#include "filetransfer/CIMFileTransferManager.h"

#include "filetransfer/CIMFileSession.h"
#include "filetransfer/CIMOfflineFileDownloadTask.h"
#include "filetransfer/CIMOfflineFileUploadTask.h"
#include "filetransfer/CIMOnlineFileDownloadTask.h"
#include "filetransfer/CIMOnlineFileUploadTask.h"
#include "filetransfer/FileTransferLog.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"
#include "session/command/CIMCommandHandler.h"

#include <QTimerEvent>

#include <functional>

CIMFileTransferManager *CIMFileTransferManager::m_pInstance = nullptr;

CIMFileTransferManager *CIMFileTransferManager::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CIMFileTransferManager();
    return m_pInstance;
}

void CIMFileTransferManager::Release()
{
    // The destructor clears m_pInstance too; after this, the next GetInstance() builds a new
    // manager with no tasks and default settings.
    delete m_pInstance;
    m_pInstance = nullptr;
}

QString CIMFileTransferManager::GenerateGUIDString()
{
    return CUtil::GenerateGUIDString();
}

bool CIMFileTransferManager::unfinishedTransfers()
{
    // Without an instance the answer is false, and asking does not create one.
    return m_pInstance && m_pInstance->hasUnfinishedTasks();
}

CIMFileTransferManager::CIMFileTransferManager()
    : QObject(nullptr)
    , m_nSessionTickMs(CIMFileSession::DEFAULT_TICK_MS)
    , m_nSilenceMs(CIMFileSession::DEFAULT_SILENCE_MS)
    , m_nHeartbeatMs(CIMFileSession::DEFAULT_HEARTBEAT_MS)
    , m_nConnectWaitMs(CIMFileSession::DEFAULT_CONNECT_WAIT_MS)
{
    registerFileSessionMetaTypes();
    // Registered by name so that signals carrying this value can also be delivered through queued
    // connections.
    qRegisterMetaType<CIMFileTaskParam>("CIMFileTaskParam");
    // The idle rule keeps the message session open while a transfer runs; the check reads the
    // manager without making one, so it stays right after Release.
    CIMCommandHandler::GetInstance()->setUnfinishedTransfersCheck(&unfinishedTransfers);
}

CIMFileTransferManager::~CIMFileTransferManager()
{
    if (m_nTimerId)
        killTimer(m_nTimerId);
    // The map is emptied before the tasks are deleted: a session signal that arrives while a task
    // is being torn down then finds no owner in sessionOf(), so sessionEnded() cannot start a
    // retry on it.
    const QMap<QString, CIMFileTask *> tasks = m_mapTasks;
    m_mapTasks.clear();
    qDeleteAll(tasks);
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void CIMFileTransferManager::setTickInterval(int ms)
{
    // At least 1 ms: a Qt timer of 0 would fire on every pass of the event loop. A running timer
    // is restarted with the new interval; otherwise the value waits for the first addTask().
    m_nTickMs = qMax(1, ms);
    if (m_nTimerId) {
        killTimer(m_nTimerId);
        m_nTimerId = startTimer(m_nTickMs, Qt::CoarseTimer);
    }
}

void CIMFileTransferManager::setFileServer(const QString &host, int port)
{
    // Used from the next connect on, retries included; sessions already connecting are not
    // touched. An empty host makes newSession() take both host and port from the system settings.
    m_strHost = host;
    m_nPort = port;
}

// Finds or creates the task of a session id and returns the id it is stored under. `make` runs
// before this returns or not at all, which is why the callers' lambdas may capture their arguments
// by reference.
QString CIMFileTransferManager::addTask(const QString &sessionId, const QString &filePath,
    bool connectNow, const std::function<CIMFileTask *()> &make)
{
    // A known id keeps its task: only the file path is replaced, and `make` is not called, so the
    // caller's other arguments have no effect. This is also how a task added with connectNow false
    // is connected later: the same id is passed again with connectNow true.
    if (CIMFileTask *task = m_mapTasks.value(sessionId)) {
        if (!sessionId.isEmpty()) {
            task->setFilePath(filePath);
            newSession(sessionId, task, connectNow);
            return sessionId;
        }
    }
    CIMFileTask *task = make();
    connect(task, &CIMFileTask::startTask, this, &CIMFileTransferManager::slot_FilePrepared);
    // An empty id gets a GUID, so the map holds no empty key and sessionOf() can use an empty
    // string for "no task".
    const QString id = sessionId.isEmpty() ? GenerateGUIDString() : sessionId;
    m_mapTasks.insert(id, task);
    newSession(id, task, connectNow);
    // The timer starts with the first task and then keeps running, even when the map becomes
    // empty.
    if (!m_nTimerId)
        m_nTimerId = startTimer(m_nTickMs, Qt::CoarseTimer);
    return id;
}

QString CIMFileTransferManager::uploadOfflineFile(const QString &filePath, const QString &fromUser,
    const QString &toUser, const QString &token, const QString &userParam, unsigned int fileAction,
    const QString &sessionId, bool connectNow)
{
    // Refused before addTask(), so neither a task nor a session is created.
    if (filePath.isEmpty())
        return missingArgument();
    return addTask(sessionId, filePath, connectNow, [&] {
        auto *task = new CIMOfflineFileUploadTask(filePath, fromUser, toUser, token);
        task->setUserParam(userParam);
        task->setFileAction(static_cast<ClientFileAction>(fileAction));
        return task;
    });
}

QString CIMFileTransferManager::uploadOnlineFile(const QString &filePath, const QString &fromUser,
    const QString &toUser, const QString &token, const QString &userParam,
    const QString &sessionId, bool connectNow)
{
    if (filePath.isEmpty())
        return missingArgument();
    return addTask(sessionId, filePath, connectNow, [&] {
        auto *task = new CIMOnlineFileUploadTask(filePath, fromUser, toUser, token);
        task->setUserParam(userParam);
        return task;
    });
}

QString CIMFileTransferManager::downloadOfflineFile(const QString &filePath, const QString &taskId,
    const QString &fromUser, const QString &token, const QString &userParam,
    unsigned int fileAction, const QString &sessionId, bool connectNow)
{
    if (filePath.isEmpty() || taskId.isEmpty())
        return missingArgument();
    // Drops the cached description of this task id, since a live task is about to answer for it in
    // getFileTaskById().
    removeCacheTaskInfo(taskId);
    return addTask(sessionId, filePath, connectNow, [&] {
        auto *task = new CIMOfflineFileDownloadTask(filePath, fromUser, taskId, token);
        task->setUserParam(userParam);
        task->setFileAction(static_cast<ClientFileAction>(fileAction));
        return task;
    });
}

QString CIMFileTransferManager::downloadOnlineFile(const QString &filePath, const QString &taskId,
    const QString &fromUser, const QString &token, const QString &userParam,
    const QString &sessionId, bool connectNow)
{
    removeCacheTaskInfo(taskId);
    return addTask(sessionId, filePath, connectNow, [&] {
        auto *task = new CIMOnlineFileDownloadTask(filePath, fromUser, taskId, token);
        task->setUserParam(userParam);
        return task;
    });
}

// Makes sure the task has a session, then connects it if asked. An existing session is reused with
// its settings, so a retry has to clear the task's session first to get a fresh one.
void CIMFileTransferManager::newSession(const QString &sessionId, CIMFileTask *task, bool connectNow)
{
    if (!task->getSession()) {
        auto *session = new CIMFileSession(sessionId, this);
        session->setTickInterval(m_nSessionTickMs);
        session->setSilenceTimeout(m_nSilenceMs);
        session->setHeartbeatInterval(m_nHeartbeatMs);
        session->setConnectTimeout(m_nConnectWaitMs);
        CSystemSettings *settings = CIMCommandHandler::systemSettings();
        // The manager's own app key wins over the one in the settings; with neither, the key is
        // empty.
        session->setAppKey(!m_strAppKey.isEmpty() ? m_strAppKey
                : settings                        ? settings->getAppKey()
                                                  : QString());
        // All signals are wired before connect() is called below, so that an early connect, error
        // or disconnect is not missed.
        connect(session, &CIMFileSession::SessionConnected, this,
            &CIMFileTransferManager::SLOT_SessionConnected);
        connect(session, &CIMFileSession::SessionDisconnected, this,
            &CIMFileTransferManager::SLOT_SessionDisconnected);
        connect(session, &CIMFileSession::SessionError, this,
            &CIMFileTransferManager::SLOT_SessionError);
        connect(session, &CIMFileSession::SendFileResponse, this,
            &CIMFileTransferManager::SLOT_SendFileResponse);
        connect(session, &CIMFileSession::RecvFileResponse, this,
            &CIMFileTransferManager::SLOT_RecvFileResponse);
        connect(session, &CIMFileSession::PullDataResponse, this,
            &CIMFileTransferManager::SLOT_PullDataResponse);
        connect(session, &CIMFileSession::PullDataRequest, this,
            &CIMFileTransferManager::SLOT_PullDataRequest);
        connect(session, &CIMFileSession::FileState, this, &CIMFileTransferManager::SLOT_FileState);
        connect(session, &CIMFileSession::FileStateResponse, this,
            &CIMFileTransferManager::SLOT_FileStateResponse);
        connect(session, &CIMFileSession::SessionClose, this,
            &CIMFileTransferManager::SLOT_SessionClose);
        connect(session, &CIMFileSession::SessionTimeOut, this,
            &CIMFileTransferManager::SLOT_SessionTimeOut);
        task->setSession(session);
    }
    CIMFileSession *session = task->getSession();
    if (session->isConnected() || !connectNow)
        return;
    QString host = m_strHost;
    int port = m_nPort;
    // The settings replace host and port together: a port given with an empty host is used only
    // when there are no settings.
    if (host.isEmpty()) {
        if (CSystemSettings *settings = CIMCommandHandler::systemSettings()) {
            host = settings->getFileServerIP();
            port = settings->getFileServerPort();
        }
    }
    session->connect(host, port);
}

// True means the stop was passed to the task, not that it has ended; the end is announced by a
// tick once the status shows it. Without a connected session nothing is stopped and the result is
// false.
bool CIMFileTransferManager::stopSession(const QString &sessionId)
{
    CIMFileTask *task = m_mapTasks.value(sessionId);
    if (!task || !task->getSession() || !task->getSession()->isConnected())
        return false;
    if (task->getUpload())
        task->stopUpload();
    else
        task->stopDownload();
    return true;
}

CIMFileTaskParam CIMFileTransferManager::describe(CIMFileTask *task) const
{
    CIMFileTaskParam info;
    info.clone(task);
    // A task id the server replaced is reported under the one the caller knows.
    if (task->getFileActon() == CLIENT_FILE_ACTION_NEW_TASK && !task->getSourceTaskId().isEmpty())
        info.setTaskId(task->getSourceTaskId());
    return info;
}

CIMFileTaskParam CIMFileTransferManager::getFileTask(const QString &sessionId) const
{
    // An unknown session id gives a default value: status 0, sizes 0 and empty strings. Unlike
    // describe(), this reports the task's own current task id.
    CIMFileTaskParam info;
    if (CIMFileTask *task = m_mapTasks.value(sessionId))
        info.clone(task);
    return info;
}

CIMFileTask *CIMFileTransferManager::taskById(const QString &taskId) const
{
    // A linear search in session id order; when several tasks share a task id, the first one found
    // wins.
    for (CIMFileTask *task : m_mapTasks)
        if (task->getTaskId() == taskId)
            return task;
    return nullptr;
}

CIMFileTaskParam CIMFileTransferManager::getFileTaskById(const QString &taskId) const
{
    CIMFileTask *task = taskById(taskId);
    // A live task takes precedence; the cache answers only when there is none, and an id unknown
    // to both gives a default value.
    if (!task)
        return m_mapCache.value(taskId);
    CIMFileTaskParam info;
    info.clone(task);
    return info;
}

bool CIMFileTransferManager::setTaskFileSize(const QString &sessionId, uint64_t size)
{
    if (CIMFileTask *task = m_mapTasks.value(sessionId))
        task->setFileSize(size);
    return false;
}

bool CIMFileTransferManager::setTaskFinishById(const QString &taskId)
{
    CIMFileTask *task = taskById(taskId);
    if (!task)
        return false;
    // Only the status changes here; the finished signals and the deletion follow from a tick that
    // finds the task in this status.
    task->setStatus(SESSION_STATUS_FINISHED);
    return true;
}

bool CIMFileTransferManager::addCacheTaskInfo(CIMFileTaskParam info)
{
    // An entry already cached under the same task id is replaced.
    m_mapCache.insert(info.getTaskId(), info);
    return true;
}

bool CIMFileTransferManager::removeCacheTaskInfo(const QString &taskId)
{
    return m_mapCache.remove(taskId) > 0;
}

void CIMFileTransferManager::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_nTimerId)
        runTick();
    else
        QObject::timerEvent(event);
}

// One round over all tasks: start or drive each one, then signal by its resulting status. Tasks
// that ended are collected and deleted after the loop, so a receiver can still query them while
// their final signals are being sent.
void CIMFileTransferManager::runTick()
{
    QList<QPair<QString, CIMFileTask *>> ended;
    // Receivers may add tasks while the signals below are emitted; iterating over a copy keeps the
    // iterators valid.
    const QMap<QString, CIMFileTask *> tasks = m_mapTasks;
    for (auto it = tasks.cbegin(); it != tasks.cend(); ++it) {
        const QString &sessionId = it.key();
        CIMFileTask *task = it.value();
        // Status 0 with a connected session means the task has not begun, either because it is new
        // or because sessionEnded() reset it; this is where both get started.
        if (task->getSession() && task->getSession()->isConnected()) {
            if (task->getStatus() == SESSION_STATUS_NEW)
                task->startFileTaskByThread();
            else
                task->onTaskTimer();
        }
        // Read again after the calls above, which may have moved the task on; an end reached in
        // this tick is reported in this tick.
        const SESSION_STATUS status = task->getStatus();
        if (status == SESSION_STATUS_TRANSFERRING) {
            CIMFileTaskParam info = describe(task);
            emit taskProgress(sessionId, info);
            emit FileTaskInfoRsp(sessionId, info);
            continue;
        }
        // The remaining statuses (new, requested, block sent, online acknowledged) are neither
        // progress nor an end, so they produce no signal.
        if (status != SESSION_STATUS_FINISHED && status != SESSION_STATUS_PAUSED
            && status != SESSION_STATUS_FAILED && status != SESSION_STATUS_PEER_GONE)
            continue;
        CIMFileTaskParam info = describe(task);
        // Kept in named variables so that the pointers from constData() stay valid in the log
        // calls below.
        const QByteArray id = sessionId.toUtf8();
        const QByteArray taskId = info.getTaskId().toUtf8();
        switch (status) {
        case SESSION_STATUS_FAILED:
            qCInfo(lcKxFiletransfer, "task result error!!! sessionId=%s,task_id=%s", id.constData(),
                taskId.constData());
            emit taskError(sessionId, info);
            emit FileTaskError(sessionId, info);
            break;
        case SESSION_STATUS_PAUSED:
            qCInfo(lcKxFiletransfer, "task pause!!! sessionId=%s,task_id=%s", id.constData(),
                taskId.constData());
            emit taskPaused(sessionId, info);
            emit FileTaskPause(sessionId, info);
            break;
        case SESSION_STATUS_PEER_GONE:
            qCInfo(lcKxFiletransfer, "task other side disconnet!!! sessionId=%s,task_id=%s",
                id.constData(), taskId.constData());
            emit taskDisconnected(sessionId, info);
            emit FileTaskDisconnect(sessionId, info);
            break;
        // Only SESSION_STATUS_FINISHED gets here; the check above let through just the four end
        // statuses.
        default:
            qCInfo(lcKxFiletransfer, "task finish!!! sessionId=%s,task_id=%s", id.constData(),
                taskId.constData());
            emit taskFinished(sessionId, info);
            emit FileTaskFinished(sessionId, info);
            break;
        }
        ended.append(qMakePair(sessionId, task));
    }
    for (const auto &entry : ended) {
        // A receiver may have replaced the entry meanwhile; only this task goes.
        if (m_mapTasks.value(entry.first) == entry.second)
            m_mapTasks.remove(entry.first);
        delete entry.second;
    }
    ++m_nTicks;
}

QString CIMFileTransferManager::sessionOf(CIMFileSession *session) const
{
    // Sessions are matched by address alone, without reading from them, so a pointer to a session
    // that a task has let go of can be looked up too.
    if (!session)
        return QString();
    for (auto it = m_mapTasks.cbegin(); it != m_mapTasks.cend(); ++it)
        if (it.value()->getSession() == session)
            return it.key();
    return QString();
}

// Handles the loss of a session, whatever signal reported it. One failure may raise several
// signals: after a retry the old session no longer belongs to a task, and after a failure the
// status is 8 or 9, so the later signals return early.
void CIMFileTransferManager::sessionEnded(CIMFileSession *session, const char *why)
{
    const QString sessionId = sessionOf(session);
    if (sessionId.isEmpty())
        return; // not the current session of a task (any more)
    CIMFileTask *task = m_mapTasks.value(sessionId);
    const SESSION_STATUS status = task->getStatus();
    if (status != SESSION_STATUS_NEW && status != SESSION_STATUS_REQUESTED
        && status != SESSION_STATUS_TRANSFERRING && status != SESSION_STATUS_BLOCK_SENT)
        return; // ended, stopped or acknowledged: nothing is lost
    qCInfo(lcKxFiletransfer, "session %s of task_id=%s ended (%s) at status %d",
        qPrintable(sessionId), qPrintable(task->getTaskId()), why, int(status));
    if (!task->isOnline()) {
        // An offline task gets one restart. The first loss raises the count from 0 to 1 and starts
        // over; the second finds 1 and fails the task with ERR_TIMEOUT, which the tick then
        // reports as an error.
        if (task->getRetryCount() >= 1) {
            task->setErrCode(ERR_TIMEOUT);
            task->setTaskErr();
            return;
        }
        task->setRetryCount(task->getRetryCount() + 1);
        // The ended session goes once its thread has finished; a new one starts from scratch.
        task->releaseSession();
        task->resetForRestart();
        // newSession() creates a session only when the task has none. The reset put the status
        // back to 0, so the tick starts the task again once the new session is connected.
        task->setSession(nullptr);
        newSession(sessionId, task, true);
        return;
    }
    // An online transfer is not restarted. setTaskErr() closes the file and sets status 8, so the
    // download's status 9 must be set after it; uploads stay at 8 and are reported as errors.
    task->setTaskErr();
    if (!task->getUpload())
        task->setStatus(SESSION_STATUS_PEER_GONE);
}

// Nothing starts here: the tick checks isConnected() itself and starts the task then.
void CIMFileTransferManager::SLOT_SessionConnected(CIMFileSession *) {}

void CIMFileTransferManager::SLOT_SessionDisconnected(CIMFileSession *pSession)
{
    // The session is read only after a task is known to still hold it; signals from a replaced
    // session end here.
    if (sessionOf(pSession).isEmpty())
        return;
    // A session that timed out has its disconnect handled by the time-out.
    if (pSession->isTimedOut())
        return;
    sessionEnded(pSession, "disconnected");
}

void CIMFileTransferManager::SLOT_SessionTimeOut(CIMFileSession *pSession)
{
    sessionEnded(pSession, "timed out");
}

void CIMFileTransferManager::SLOT_SessionClose(CIMFileSession *)
{
    qCInfo(lcKxFiletransfer, "session Close!!!!");
}

void CIMFileTransferManager::SLOT_SessionError(CIMFileSession *pSession, int error)
{
    Q_UNUSED(error);
    sessionEnded(pSession, "socket error");
}

// Offers a reply to every task instead of looking up its owner; the handlers decide whether it
// concerns them. The map is copied first so that a handler's changes to it do not disturb the
// loop.
template <typename Rsp>
void CIMFileTransferManager::relay(const Rsp &rsp, void (CIMFileTask::*handler)(Rsp))
{
    const QMap<QString, CIMFileTask *> tasks = m_mapTasks;
    for (CIMFileTask *task : tasks)
        (task->*handler)(rsp);
}

void CIMFileTransferManager::SLOT_SendFileResponse(CSendFileRsp rsp)
{
    relay(rsp, &CIMFileTask::SendFileResponse);
}

void CIMFileTransferManager::SLOT_RecvFileResponse(CRecFileRsp rsp)
{
    relay(rsp, &CIMFileTask::RecvFileResponse);
}

void CIMFileTransferManager::SLOT_PullDataResponse(CDataRspRsp rsp)
{
    relay(rsp, &CIMFileTask::PullDataResponse);
}

void CIMFileTransferManager::SLOT_PullDataRequest(CDataReqRsp rsp)
{
    relay(rsp, &CIMFileTask::PullDataRequest);
}

void CIMFileTransferManager::SLOT_FileState(CFileStateRsp rsp)
{
    relay(rsp, &CIMFileTask::FileState);
}

void CIMFileTransferManager::SLOT_FileStateResponse(CFileStateRsp rsp)
{
    qCInfo(lcKxFiletransfer, "SLOT_FileStateResponse resultCode =%d,state=%d,strTaskId=%s,strUserId=%s",
        rsp.nResultCode, int(rsp.eState), qPrintable(rsp.strTaskID), qPrintable(rsp.strUserId));
    relay(rsp, &CIMFileTask::FileStateRespone);
}

void CIMFileTransferManager::slot_FilePrepared(const QString &sessionId)
{
    // Passes on a task's startTask signal, connected in addTask(), with the id the task supplied.
    emit FilePrepared(sessionId);
}
