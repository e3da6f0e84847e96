#pragma once

#include "filetransfer/CIMBlockBufferPool.h"
#include "filetransfer/FileProtocolParams.h"
#include "filetransfer/FileTransferTypes.h"
#include "runtime/CThreadPortectBase.h"
#include "runtime/KxCore2Global.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CIMFileSession;
class CIMFileTask;
class CMyThreadPool;
class QFileDevice;

// The status of a transfer task (2 is not used).
enum SESSION_STATUS : int32_t {
    SESSION_STATUS_NEW = 0,
    SESSION_STATUS_REQUESTED = 1,
    SESSION_STATUS_TRANSFERRING = 3,
    SESSION_STATUS_BLOCK_SENT = 4,
    SESSION_STATUS_FINISHED = 5,
    SESSION_STATUS_PAUSED = 6,
    SESSION_STATUS_ONLINE_ACKED = 7,
    SESSION_STATUS_FAILED = 8,
    SESSION_STATUS_PEER_GONE = 9,
};

// One block in flight. `attempt` is the task's attempt the block belongs to: a block of an
// attempt that was restarted, stopped or failed is dropped, never written, sent or counted.
// A block read for an answer is read into the buffer its packet is sent from: `data` holds room
// for the packet's head before the block (from `dataAt` on) and for its CRC after it; the read
// frames it there, and `data` is then the packet (`framed`). A received block is the whole of
// `data`.
struct file_info_t
{
    uint64_t offset = 0;
    uint32_t length = 0; // asked for before a read; read or written afterwards
    QByteArray data;
    CIMFileTask *owner = nullptr;
    uint16_t sq = 0;
    uint32_t attempt = 0;
    uint32_t asked = 0; // the length asked for (reads)
    int dataAt = 0; // where the block begins in data
    std::string head; // the answer's fields, of pullDataRspFields; empty for a plain read
    bool framed = false; // data is the answer's whole packet
};

// What a task and its value copy (CIMFileTaskParam) both hold.
struct CIMFileTaskValues
{
    SESSION_STATUS m_eStatus = SESSION_STATUS_NEW;
    uint64_t m_nFileSize = 0;
    uint64_t m_nCurrentFileSize = 0;
    QString m_strFilePath;
    QString m_strFromUser;
    QString m_strTaskID;
    QString m_strToUser;
    QString m_strMd5;
    QString m_strToken;
    QString m_strUserParam;
    bool m_bUpload = false;
    bool m_bHasExpired = false;
    uint32_t m_nExpiredDay = 0;
    int m_nErrCode = 0;
};

// One file carried between the local disk and the file server over one file session. The
// manager creates it, hands it its session and every reply of every session, starts it once the
// session is connected and polls its status; the task only changes its status and fields and
// sends through its session.
//
// Threads: the handlers run on the task's (the manager's) thread; opening and hashing run on
// the shared file pool and hand their result back through the live-object registry, so a task
// that is gone by then is never touched; block reads and writes run on the task's own pool of
// one thread, which is joined before the file is closed.
class KXCORE2_EXPORT CIMFileTask : public QObject,
                                    public CThreadPortectBase,
                                    protected CIMFileTaskValues
{
    Q_OBJECT
public:
    static constexpr int DEFAULT_WINDOW = 50;
    static constexpr uint32_t BLOCK_SIZE = 0x10000;
    // Above this size the MD5 is sampled (head, tail and size text).
    static constexpr qint64 MD5_FULL_LIMIT = 31457280;
    // Error code of a task whose peer asked for a block larger than a packet may carry.
    static constexpr int ERR_BAD_REQUEST = -2;
    // An online block request for this offset acknowledges a block the receiver kept.
    static constexpr uint64_t ACK_OFFSET = 1;

    CIMFileTask(const QString &filePath, const QString &fromUser, const QString &toUser,
        const QString &token);
    ~CIMFileTask() override;

    virtual void setSession(CIMFileSession *session) = 0;
    virtual void SendFileResponse(CSendFileRsp rsp);
    virtual void RecvFileResponse(CRecFileRsp rsp);
    virtual void PullDataResponse(CDataRspRsp rsp);
    virtual void PullDataRequest(CDataReqRsp rsp);
    virtual void FileState(CFileStateRsp rsp);
    virtual void FileStateRespone(CFileStateRsp rsp);
    virtual void onTaskTimer();
    // Opens and hashes on the shared pool and returns at once (0); the result reaches
    // prepared() on the task's thread.
    virtual int startFileTask();
    virtual int startFileTaskByThread();
    virtual int startFileTaskAction();
    virtual void readFileByThread(file_info_t *block, CMyThreadPool *pool);
    virtual void readFileByThread(file_info_t *block);
    virtual void writeFileByThread(file_info_t *block, CMyThreadPool *pool);
    virtual void writeFileByThread(file_info_t *block);
    virtual void writeFile(file_info_t *block);
    virtual void readFile(file_info_t *block);
    virtual void writeFileAction(file_info_t *block);
    virtual void readFileAction(file_info_t *block);
    virtual bool stopUpload();
    virtual bool stopDownload();

    SESSION_STATUS getStatus() const { return m_eStatus; }
    void setStatus(SESSION_STATUS status) { m_eStatus = status; }
    uint64_t getFileSize() const { return m_nFileSize; }
    void setFileSize(uint64_t size) { m_nFileSize = size; }
    uint64_t getCurrentFileSize() const { return m_nCurrentFileSize; }
    // The target the task reports; a download writes into a temporary file beside it.
    QString getFilePath() const { return m_strFilePath; }
    void setFilePath(const QString &path) { m_strFilePath = path; }
    QString getFromUser() const { return m_strFromUser; }
    QString getTaskId() const { return m_strTaskID; }
    QString getToUser() const { return m_strToUser; }
    QString getMd5() const { return m_strMd5; }
    QString getToken() const { return m_strToken; }
    CIMFileSession *getSession() const { return m_pSession; }
    QString getUserParam() const { return m_strUserParam; }
    void setUserParam(const QString &v) { m_strUserParam = v; }
    QString getSourceTaskId() const { return m_strSourceTaskID; }
    void setSourceTaskId(const QString &v) { m_strSourceTaskID = v; }
    ClientFileAction getFileActon() const { return m_eFileAction; }
    void setFileAction(ClientFileAction v) { m_eFileAction = v; }
    bool getUpload() const { return m_bUpload; }
    void setUpload(bool v) { m_bUpload = v; }
    uint32_t getExpiredDay() const { return m_nExpiredDay; }
    void setExpiredDay(uint32_t v) { m_nExpiredDay = v; }
    bool getHasExpired() const { return m_bHasExpired; }
    void setHasExpired(bool v) { m_bHasExpired = v; }
    int getRetryCount() const { return m_nRetryCount; }
    void setRetryCount(int v) { m_nRetryCount = v; }
    int getErrCode() const { return m_nErrCode; }
    void setErrCode(int v) { m_nErrCode = v; }
    const CIMFileTaskValues &values() const { return *this; }
    // Whether the task is an online transfer (heartbeats, no restart).
    virtual bool isOnline() const = 0;

    // Closes and releases the file (a download's temporary file is removed), status 8.
    void setTaskErr();
    // Closes and releases the file; a download's unfinished temporary file is removed.
    void closeFile();
    void removeFileBlockMap();
    // Lets go of the session: it is closed and deleted once its thread has ended, never inside
    // one of its own signals. Blocks still in flight are dropped.
    void releaseSession();
    // Back to status 0 for a start from the beginning after the session failed: the file is
    // closed (a temporary file removed), the counts are cleared, blocks in flight are dropped.
    void resetForRestart();

    // The file name of a path, split at '/' and '\'.
    static QString filePath2FileName(const QString &path);
    bool GetFileMd5(QFileDevice *file, QString &md5);
    // The MD5 rule on an open file, giving up when `stopping` becomes true (md5 then unchanged).
    static bool computeMd5(QFileDevice *file, QString &md5, const std::atomic<bool> *stopping);
    // Offsets of the window of block requests that starts at `from`: the first always, then
    // further blocks while below the size, at most `window`.
    static std::vector<uint64_t> windowOffsets(
        uint64_t from, uint64_t fileSize, uint32_t blockSize, int window);
    // Closes the session's socket and deletes it once its thread has ended.
    static void retireSession(CIMFileSession *session);

    // Blocks in flight (read, write or waiting to come back); for tests.
    int blocksInFlight() const;
    bool isStopping() const { return *m_pStopping; }

signals:
    void startTask(const QString &sessionId);
    void fwrite(void *file);
    void fread(void *file);

public slots:
    void SLOT_startTask(const QString &sessionId);
    void SLOT_fwrite(void *file);
    void SLOT_fread(void *file);

protected:
    // Ends the block work and joins the worker; idempotent. Every task destructor calls it first:
    // the worker's reads and writes end in a signal of this object, which must not meet a
    // derived part's destruction.
    void stopBlockWork();

    // What the start job opened: the file, its size and (uploads) its MD5.
    struct Prepared;
    virtual const char *kindName() const = 0;
    // The start job's result, on the task's thread.
    void prepared(const std::shared_ptr<Prepared> &result);
    virtual void onPrepared() {}

    FileType fileType() const { return isOnline() ? FILE_TYPE_ONLINE : FILE_TYPE_OFFLINE; }
    // The action of the first request: an online transfer always starts from nothing.
    ClientFileAction requestAction() const
    {
        return isOnline() ? CLIENT_FILE_ACTION_NONE : m_eFileAction;
    }
    // Stores the session and sets its silence rule and (online) heartbeats.
    void attachSession(CIMFileSession *session, bool judgeTimeout);
    // The requests below carry the task's file type and requestAction().
    // Uploads: the send request (status 1) and its reply (task id, status 3; or the failure).
    void sendFileRequest();
    void acceptSendReply(const CSendFileRsp &rsp);
    // Downloads: the receive request (status 1) and its reply; true when the file's size came.
    void sendReceiveRequest();
    bool acceptReceiveReply(const CRecFileRsp &rsp);
    // A stop of an online transfer: state 3 to the server and status 6 at once.
    bool stopOnline();
    // Download helpers shared by both download kinds.
    void sendWindow(uint64_t from);
    // Keeps a data block for the current window; false when it was dropped.
    bool keepBlock(const CDataRspRsp &rsp);
    // Flushes the window when it is full or the file complete, then asks for the next.
    void flushWindow();
    // Counts a written block; true when the last byte is written (the file is then committed).
    bool countWritten(file_info_t *block);
    // Takes the block out of the set of blocks in flight; false for one that is not ours.
    bool takeBlock(file_info_t *block);
    void trackBlock(file_info_t *block);
    bool isCurrent(const file_info_t *block) const { return block->attempt == m_nAttempt; }
    // A reply of this task's session (and, when asked, of its task id).
    bool isMine(CIMFileSession *session) const { return session && session == m_pSession; }
    // Answers a block request by reading it on the task's worker; false when refused.
    bool answerBlockRequest(const CDataReqRsp &rsp);
    // Sends a block that was read (uploads), status 4; frees the block.
    void sendBlock(file_info_t *block);
    // Ends the current attempt: later blocks of it are dropped.
    void endAttempt() { ++m_nAttempt; }
    // Ends the attempt at the status and closes the file (a download's temporary file goes).
    void endWith(SESSION_STATUS status);
    // Fails the task with the error code (status 8).
    void failWith(int errCode);

    QFileDevice *m_pFile = nullptr;
    CIMFileSession *m_pSession = nullptr;
    mutable QMutex m_fileLock;
    QString m_strSourceTaskID;
    ClientFileAction m_eFileAction = CLIENT_FILE_ACTION_NONE;
    std::shared_ptr<std::atomic<bool>> m_pStopping;
    int m_nRetryCount = 0;
    std::map<uint64_t, file_info_t *> m_blockMap;
    CMyThreadPool *m_pWorker = nullptr;
    int m_nWindow = DEFAULT_WINDOW;
    CIMBlockBufferPool m_blockBuffers { DEFAULT_WINDOW + 8 }; // of answers read (task's thread)

    // Downloads.
    uint64_t m_nSizeDownloaded = 0;
    uint32_t m_nBlockSize = BLOCK_SIZE;
    uint64_t m_nWindowFrom = 0; // first offset of the window last asked for

    std::atomic<uint32_t> m_nAttempt { 1 };

private:
    // Queues a read or a write of the block on the pool.
    void queueBlock(file_info_t *block, CMyThreadPool *pool, bool write);

    mutable QMutex m_inflightLock;
    QSet<file_info_t *> m_inflight;
};
