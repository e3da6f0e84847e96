#pragma once

#include "filetransfer/CIMFileTaskParam.h"
#include "filetransfer/FileProtocolParams.h"
#include "runtime/KxCore2Global.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class CIMFileSession;
class CIMFileTask;

// The one entry point of file transfer: uploads and downloads, offline and online, each a task
// with a file session of its own under a session id. The manager relays every reply of every
// session to the tasks, starts a task once its session is connected, polls the tasks on a tick
// (200 ms) and turns their status into signals, restarts a failed offline transfer once, and
// deletes ended tasks. GUI thread only; the sessions reach it by queued signals.
//
// A session's end (time-out, error, disconnect) is handled once for an unfinished task (status
// 0 to 4): an offline task is restarted once, then fails with 999; an online download's peer is
// gone (9); an online upload fails (8).
//
// Each task signal comes twice, with the same values: first as a value signal (taskFinished,
// ...), which may be connected in any way, queued too; then as the signal of the system's own
// form (FileTaskFinished, ...), whose non-const reference lets a receiver change the copy it was
// handed but cannot be queued ("Cannot queue arguments"): connect those directly, on the GUI
// thread.
class KXCORE2_EXPORT CIMFileTransferManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int DEFAULT_TICK_MS = 200;
    // Error code of an offline transfer whose session ended a second time.
    static constexpr int ERR_TIMEOUT = 999;
    // The result of a call that lacks a required argument.
    static QString missingArgument() { return QStringLiteral("3"); }

    static CIMFileTransferManager *GetInstance();
    // The manager if it exists; never creates one.
    static CIMFileTransferManager *instanceIfCreated() { return m_pInstance; }
    static void Release();
    static QString GenerateGUIDString();
    // Whether an existing manager holds a task (the dispatcher's idle check).
    static bool unfinishedTransfers();

    QString uploadOfflineFile(const QString &filePath, const QString &fromUser,
        const QString &toUser, const QString &token, const QString &userParam,
        unsigned int fileAction, const QString &sessionId, bool connectNow);
    QString uploadOnlineFile(const QString &filePath, const QString &fromUser,
        const QString &toUser, const QString &token, const QString &userParam,
        const QString &sessionId, bool connectNow);
    QString downloadOfflineFile(const QString &filePath, const QString &taskId,
        const QString &fromUser, const QString &token, const QString &userParam,
        unsigned int fileAction, const QString &sessionId, bool connectNow);
    QString downloadOnlineFile(const QString &filePath, const QString &taskId,
        const QString &fromUser, const QString &token, const QString &userParam,
        const QString &sessionId, bool connectNow);
    // Issues the stop; the task ends at 6 or 8 as its kind and the server decide.
    bool stopSession(const QString &sessionId);
    CIMFileTaskParam getFileTask(const QString &sessionId) const;
    CIMFileTaskParam getFileTaskById(const QString &taskId) const;
    bool hasUnfinishedTasks() const { return !m_mapTasks.isEmpty(); }
    // Sets the task's file size; returns false in every case.
    bool setTaskFileSize(const QString &sessionId, uint64_t size);
    bool setTaskFinishById(const QString &taskId);
    bool addCacheTaskInfo(CIMFileTaskParam info);
    bool removeCacheTaskInfo(const QString &taskId);

    // The live task of a session id (tests and the test peer), or null.
    CIMFileTask *taskOf(const QString &sessionId) const { return m_mapTasks.value(sessionId); }
    int taskCount() const { return m_mapTasks.size(); }
    // Runs one tick now, as the timer does.
    void runTick();
    // Ticks run so far: a test waits for a few more before it checks that one did not report.
    int tickCount() const { return m_nTicks; }

    // Intervals and the server, so that tests run in milliseconds. The tick applies to a running
    // timer at once; the session settings apply to sessions made from then on.
    void setTickInterval(int ms);
    int getTickInterval() const { return m_nTickMs; }
    void setSessionTickInterval(int ms) { m_nSessionTickMs = ms; }
    void setSessionSilenceTimeout(int ms) { m_nSilenceMs = ms; }
    void setSessionHeartbeatInterval(int ms) { m_nHeartbeatMs = ms; }
    void setSessionConnectTimeout(int ms) { m_nConnectWaitMs = ms; }
    // Overrides the installation's file server and app key (empty host: the installation's).
    void setFileServer(const QString &host, int port);
    void setAppKey(const QString &appKey) { m_strAppKey = appKey; }

signals:
    void taskFinished(const QString &sessionId, const CIMFileTaskParam &taskInfo);
    void taskError(const QString &sessionId, const CIMFileTaskParam &taskInfo);
    void taskPaused(const QString &sessionId, const CIMFileTaskParam &taskInfo);
    void taskDisconnected(const QString &sessionId, const CIMFileTaskParam &taskInfo);
    void taskProgress(const QString &sessionId, const CIMFileTaskParam &taskInfo);

    void FileTaskFinished(const QString &sessionId, CIMFileTaskParam &taskInfo);
    void FileTaskError(const QString &sessionId, CIMFileTaskParam &taskInfo);
    void FileTaskPause(const QString &sessionId, CIMFileTaskParam &taskInfo);
    void FileTaskDisconnect(const QString &sessionId, CIMFileTaskParam &taskInfo);
    void FilePrepared(const QString &sessionId);
    void FileTaskInfoRsp(const QString &sessionId, CIMFileTaskParam &taskInfo);

public slots:
    void SLOT_SessionConnected(CIMFileSession *pSession);
    void SLOT_SessionDisconnected(CIMFileSession *pSession);
    void SLOT_SessionTimeOut(CIMFileSession *pSession);
    void SLOT_SessionClose(CIMFileSession *pSession);
    void SLOT_SessionError(CIMFileSession *pSession, int error);
    void SLOT_SendFileResponse(CSendFileRsp rsp);
    void SLOT_RecvFileResponse(CRecFileRsp rsp);
    void SLOT_PullDataResponse(CDataRspRsp rsp);
    void SLOT_PullDataRequest(CDataReqRsp rsp);
    void SLOT_FileState(CFileStateRsp rsp);
    void SLOT_FileStateResponse(CFileStateRsp rsp);
    void slot_FilePrepared(const QString &sessionId);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    CIMFileTransferManager();
    ~CIMFileTransferManager() override;

    // Registers a new task or reuses the one of the session id.
    QString addTask(const QString &sessionId, const QString &filePath, bool connectNow,
        const std::function<CIMFileTask *()> &make);
    void newSession(const QString &sessionId, CIMFileTask *task, bool connectNow);
    // The session id of the task whose current session this is, or empty.
    QString sessionOf(CIMFileSession *session) const;
    // The first live task with the task id, or null.
    CIMFileTask *taskById(const QString &taskId) const;
    // A session of an unfinished task ended; handled once per session.
    void sessionEnded(CIMFileSession *session, const char *why);
    CIMFileTaskParam describe(CIMFileTask *task) const;
    template <typename Rsp> void relay(const Rsp &rsp, void (CIMFileTask::*handler)(Rsp));

    static CIMFileTransferManager *m_pInstance;

    int m_nTimerId = 0;
    int m_nTicks = 0;
    QMap<QString, CIMFileTask *> m_mapTasks;
    QMap<QString, CIMFileTaskParam> m_mapCache;

    int m_nTickMs = DEFAULT_TICK_MS;
    int m_nSessionTickMs;
    int m_nSilenceMs;
    int m_nHeartbeatMs;
    int m_nConnectWaitMs;
    QString m_strHost;
    int m_nPort = 0;
    QString m_strAppKey;
};
