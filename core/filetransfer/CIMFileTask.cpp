/*
 * Runs the steps that uploads and downloads over a CIMFileSession share. The task's own thread
 * keeps the state and talks to the session, while opening, hashing, block reads and block writes
 * run on pool threads and report back through queued signals or the live-object registry. Work
 * carries the number of the attempt it belongs to, so results of an ended attempt are dropped. A
 * download collects a window of blocks in memory, hands it to the worker and asks for the next; an
 * upload answers each block request with a read. m_fileLock guards the open file between these
 * threads.
 */
#include "filetransfer/CIMFileTask.h"

#include "filetransfer/CIMFileMessages.h"
#include "filetransfer/CIMFileSession.h"
#include "filetransfer/FileTransferLog.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/CTask.h"
#include "runtime/CUtil.h"
#include "runtime/DownloadTarget.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutexLocker>
#include <QSaveFile>
#include <QThread>

#include <cstring>
#include <functional>

namespace {

// A pool job that runs a function.
class FunctionTask : public CTask
{
public:
    explicit FunctionTask(std::function<void()> work)
        : m_work(std::move(work))
    {
    }
    void run() override { m_work(); }

private:
    std::function<void()> m_work;
};

constexpr int kMd5Chunk = 4096;
constexpr int kWorkerQueueLimit = 100000;

// Tests eight bytes at a time, then the rest singly: 20 bytes take two words and four single
// bytes. The memcpy avoids a misaligned load. Empty data counts as all zero.
bool allZero(const QByteArray &data)
{
    const char *p = data.constData();
    const int n = data.size();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        if (v)
            return false;
    }
    for (; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

// Opens the file of a start job, on the pool thread: an upload reads the file, a download
// writes a temporary file beside the target that replaces it only when complete.
std::unique_ptr<QFileDevice> openForStart(const QString &path, bool upload)
{
    if (upload) {
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly))
            return nullptr;
        return file;
    }
    // The target is checked before anything is created on disk, so a refused path leaves no
    // temporary file.
    const QString refusal = kxfile::downloadTargetRefusal(path);
    if (!refusal.isEmpty()) {
        qCWarning(lcKxFiletransfer).noquote()
            << QStringLiteral("download to %1 refused: %2").arg(path, refusal);
        return nullptr;
    }
    auto file = std::make_unique<QSaveFile>(path);
    // With the fallback on, QSaveFile would write straight into the target where no temporary file
    // can be created, and a broken-off download would then have destroyed the file that was there.
    file->setDirectWriteFallback(false);
    if (!file->open(QIODevice::WriteOnly))
        return nullptr;
    return file;
}

void discardDevice(QFileDevice *file)
{
    if (!file)
        return;
    if (auto *save = qobject_cast<QSaveFile *>(file))
        save->cancelWriting();
    delete file; // an uncommitted temporary file goes with it
}

} // namespace

// What a start job hands back to the task. If the result is dropped, because the task is gone or
// has moved on to another attempt, the destructor discards the file with it; prepared() releases
// the file first when it keeps it.
struct CIMFileTask::Prepared
{
    std::unique_ptr<QFileDevice> file;
    uint64_t size = 0;
    QString md5;
    bool ok = false;
    uint32_t attempt = 0;

    ~Prepared() { discardDevice(file.release()); }
};

CIMFileTask::CIMFileTask(
    const QString &filePath, const QString &fromUser, const QString &toUser, const QString &token)
    : QObject(nullptr)
    , CThreadPortectBase(this)
    , m_pStopping(std::make_shared<std::atomic<bool>>(false))
{
    m_strFilePath = filePath;
    m_strFromUser = fromUser;
    m_strToUser = toUser;
    m_strToken = token;
    registerFileSessionMetaTypes();
    m_pWorker = new CMyThreadPool();
    m_pWorker->init(1, kWorkerQueueLimit);
    // readFile and writeFile emit these signals on a pool thread. The default connection type
    // compares the emitting thread with the task's, so the slots are queued to the task's thread,
    // and block bookkeeping and status changes need no further lock.
    QObject::connect(this, &CIMFileTask::startTask, this, &CIMFileTask::SLOT_startTask);
    QObject::connect(this, &CIMFileTask::fwrite, this, &CIMFileTask::SLOT_fwrite);
    QObject::connect(this, &CIMFileTask::fread, this, &CIMFileTask::SLOT_fread);
}

// Ends background work for good; a second call finds no worker and does nothing. The flag is set
// before the stop so that a hash in progress breaks off early, and prepared() ignores any result
// that arrives while it is set.
void CIMFileTask::stopBlockWork()
{
    if (!m_pWorker)
        return;
    *m_pStopping = true;
    endAttempt();
    m_pWorker->stop();
    delete m_pWorker;
    m_pWorker = nullptr;
}

CIMFileTask::~CIMFileTask()
{
    // No read or write runs once the worker is joined; then the file can go.
    stopBlockWork();
    closeFile();
    releaseSession();
    removeFileBlockMap();
    // Blocks whose completion was still queued to this object: Qt drops the queued calls.
    QMutexLocker lock(&m_inflightLock);
    for (file_info_t *block : qAsConst(m_inflight))
        delete block;
    m_inflight.clear();
}

void CIMFileTask::SendFileResponse(CSendFileRsp) {}
void CIMFileTask::RecvFileResponse(CRecFileRsp) {}
void CIMFileTask::PullDataResponse(CDataRspRsp) {}
void CIMFileTask::PullDataRequest(CDataReqRsp) {}
void CIMFileTask::FileState(CFileStateRsp) {}
void CIMFileTask::onTaskTimer() {}
int CIMFileTask::startFileTaskAction() { return 0; }
// By the time these run, the block has left the in-flight set and belongs to the action, so even
// the empty defaults must delete it. An override takes on the same duty.
void CIMFileTask::writeFileAction(file_info_t *block) { delete block; }
void CIMFileTask::readFileAction(file_info_t *block) { delete block; }
bool CIMFileTask::stopUpload() { return false; }
bool CIMFileTask::stopDownload() { return false; }

// A failed result ends the task whatever state it names. A confirmed pause or stop ends the
// attempt as paused and only then lets go of the session; other states change nothing.
void CIMFileTask::FileStateRespone(CFileStateRsp rsp)
{
    if (!isMine(rsp.pSession))
        return;
    qCInfo(lcKxFiletransfer, "FileStateRespone resultCode =%d,state=%d,strTaskId=%s,strUserId=%s",
        rsp.nResultCode, int(rsp.eState), qPrintable(rsp.strTaskID), qPrintable(rsp.strUserId));
    if (rsp.nResultCode != 0) {
        failWith(rsp.nResultCode);
        return;
    }
    if (rsp.eState == CLIENT_FILE_STATE_PAUSE || rsp.eState == CLIENT_FILE_STATE_STOP) {
        endWith(SESSION_STATUS_PAUSED);
        releaseSession();
    }
}

int CIMFileTask::startFileTaskByThread()
{
    if (!m_pSession)
        return 0;
    m_eStatus = SESSION_STATUS_REQUESTED;
    removeFileBlockMap();
    // Must precede startFileTask, which copies the attempt number into its job: were the attempt
    // ended afterwards, prepared() would take the job's own result for a stale one.
    endAttempt(); // blocks of an earlier attempt are dropped from here on
    return startFileTask();
}

int CIMFileTask::startFileTask()
{
    // The job never touches the task: it carries what it needs and hands its result back
    // through the live-object registry, which drops it when the task is gone.
    const QString path = m_strFilePath;
    const bool upload = m_bUpload;
    const int seq = getSeq();
    const uint32_t attempt = m_nAttempt;
    // Shared rather than borrowed, since the job runs on the common file pool and may still read
    // the flag after the task has been destroyed.
    const std::shared_ptr<std::atomic<bool>> stopping = m_pStopping;
    QThread *owner = thread();
    auto job = [path, upload, seq, attempt, stopping, owner] {
        auto result = std::make_shared<Prepared>();
        result->attempt = attempt;
        std::unique_ptr<QFileDevice> file = openForStart(path, upload);
        if (file) {
            result->ok = true;
            if (upload) {
                result->size = static_cast<uint64_t>(file->size());
                computeMd5(file.get(), result->md5, stopping.get());
            }
            if (*stopping)
                return; // the file goes with `file`
            // Qt lets only the thread an object lives on push it to another, so the move has to
            // happen here on the pool thread and not when the task receives the file.
            file->moveToThread(owner);
            result->file = std::move(file);
        }
        // Posted after a failed open too, with ok still false, so that the task learns of the
        // failure. The task is named by its sequence number, not by a pointer that could dangle.
        CThreadPortectBase::postToOwner<CIMFileTask>(
            seq, [result](CIMFileTask *task) { task->prepared(result); });
    };
    if (!CMyThreadPool::GetFileInstance()->addTask(new FunctionTask(job))) {
        qCWarning(lcKxFiletransfer, "%s: the file pool refused the start of m_strTaskID=%s",
            kindName(), qPrintable(m_strTaskID));
        m_nErrCode = -1;
        m_eStatus = SESSION_STATUS_FAILED;
    }
    return 0;
}

void CIMFileTask::prepared(const std::shared_ptr<Prepared> &result)
{
    // If a job began under attempt 3 and the task is at 4 when it reports, its result goes no
    // further and its file is discarded with it.
    if (result->attempt != m_nAttempt || *m_pStopping)
        return; // restarted, stopped or failed meanwhile
    if (!result->ok) {
        qCInfo(lcKxFiletransfer, "%s open file error m_strTaskID=%s!", kindName(),
            qPrintable(m_strTaskID));
        m_nErrCode = -1;
        m_eStatus = SESSION_STATUS_FAILED;
        endAttempt();
        return;
    }
    {
        QMutexLocker lock(&m_fileLock);
        discardDevice(m_pFile);
        // Released so that the destructor of Prepared finds nothing to discard. From here on the
        // file is the task's, until closeFile or countWritten disposes of it.
        m_pFile = result->file.release();
        // Only an upload learns its size and hash from the file; a download gets its size from the
        // server's reply in acceptReceiveReply.
        if (m_bUpload) {
            m_nFileSize = result->size;
            m_strMd5 = result->md5;
        }
    }
    onPrepared();
    emit startTask(m_pSession ? m_pSession->getSessionId() : QString());
}

void CIMFileTask::queueBlock(file_info_t *block, CMyThreadPool *pool, bool write)
{
    if (!block)
        return;
    block->owner = this;
    // Tracked before it is queued, because the job can finish before addTask returns. A block that
    // came back untracked would be ignored by the slot and never deleted.
    trackBlock(block);
    const bool queued = pool->addTask(new FunctionTask([block, write] {
        if (write)
            block->owner->writeFile(block);
        else
            block->owner->readFile(block);
    }));
    if (!queued) {
        qCWarning(lcKxFiletransfer, "%s: the worker refused a %s of m_strTaskID=%s", kindName(),
            write ? "write" : "read", qPrintable(m_strTaskID));
        // The job will not run, so no signal brings the block back: it is untracked and deleted
        // here. The task fails at once, within this call, which flushWindow relies on when it
        // checks the status afterwards.
        takeBlock(block);
        delete block;
        setTaskErr();
    }
}

void CIMFileTask::readFileByThread(file_info_t *block, CMyThreadPool *pool)
{
    queueBlock(block, pool, false);
}

void CIMFileTask::readFileByThread(file_info_t *block)
{
    queueBlock(block, CMyThreadPool::GetFileInstance(), false);
}

void CIMFileTask::writeFileByThread(file_info_t *block, CMyThreadPool *pool)
{
    queueBlock(block, pool, true);
}

void CIMFileTask::writeFileByThread(file_info_t *block)
{
    queueBlock(block, CMyThreadPool::GetFileInstance(), true);
}

// Runs on a pool thread. On return the block's length is the number of bytes read, 0 after a
// failed seek or read or at the end of the file; sendBlock judges it against the length asked for.
// A block of an ended attempt is not read but still handed back, so that the task's thread can
// untrack and delete it.
void CIMFileTask::readFile(file_info_t *block)
{
    if (isCurrent(block)) {
        {
            QMutexLocker lock(&m_fileLock);
            qint64 n = -1;
            if (m_pFile && m_pFile->seek(static_cast<qint64>(block->offset)))
                n = m_pFile->read(block->data.data() + block->dataAt, block->length);
            block->length = n > 0 ? static_cast<uint32_t>(n) : 0;
        }
        // The answer is framed here, around the block where it was read: its length is known
        // now, and its CRC is not left to the session's thread. A block shorter than asked for
        // needs less room before it: the packet moves to the front of the buffer.
        if (!block->head.empty()) {
            const int at = CIMFileSession::frameBlockAnswer(
                block->data, block->dataAt, block->length, block->head, block->sq);
            // From the packet's start to the end of its CRC. With the block at 60, 100 bytes long,
            // and the packet starting at 4, this is 60 + 100 + 2 - 4 = 158; after the move the
            // block lies at 56.
            const int length = block->dataAt + int(block->length) + 2 - at;
            if (at > 0)
                std::memmove(block->data.data(), block->data.constData() + at, size_t(length));
            block->data.resize(length);
            block->dataAt -= at;
            block->framed = true;
        }
    }
    emit fread(block);
}

// Leaves the number of bytes written in the block's length, 0 on failure, for countWritten to
// compare with the size of the data. A block left as a hole reports its full size, so it counts
// like a written one.
void CIMFileTask::writeFile(file_info_t *block)
{
    if (isCurrent(block)) {
        QMutexLocker lock(&m_fileLock);
        qint64 n = -1;
        // The temporary file is new and every offset is written once: a block of zeros can stay
        // a hole, the file gets its full size when it is committed.
        if (m_pFile && allZero(block->data))
            n = block->data.size();
        else if (m_pFile && m_pFile->seek(static_cast<qint64>(block->offset)))
            n = m_pFile->write(block->data.constData(), block->data.size());
        block->length = n > 0 ? static_cast<uint32_t>(n) : 0;
    }
    emit fwrite(block);
}

void CIMFileTask::SLOT_startTask(const QString &)
{
    startFileTaskAction();
}

void CIMFileTask::SLOT_fwrite(void *file)
{
    auto *block = static_cast<file_info_t *>(file);
    // An untracked block may already be deleted, so only the pointer's value is looked up and the
    // block itself is not touched unless takeBlock succeeds.
    if (takeBlock(block))
        writeFileAction(block);
}

void CIMFileTask::SLOT_fread(void *file)
{
    auto *block = static_cast<file_info_t *>(file);
    if (takeBlock(block))
        readFileAction(block);
}

void CIMFileTask::setTaskErr()
{
    endWith(SESSION_STATUS_FAILED);
}

// The attempt ends before the file closes, so blocks still queued turn stale, while closeFile
// waits on the file lock for a read or write in progress. An unfinished download loses its
// temporary file here, since nothing on this path commits it.
void CIMFileTask::endWith(SESSION_STATUS status)
{
    m_eStatus = status;
    endAttempt();
    closeFile();
}

void CIMFileTask::failWith(int errCode)
{
    // Stored separately because setTaskErr sets only the status and leaves the error code as it
    // was.
    m_nErrCode = errCode;
    setTaskErr();
}

void CIMFileTask::closeFile()
{
    QMutexLocker lock(&m_fileLock);
    QFileDevice *file = m_pFile;
    // Cleared under the lock, so a pool job that gets the lock next finds no file and reports 0
    // bytes.
    m_pFile = nullptr;
    // QSaveFile does not permit close(); it ends by commit or, as here, by being discarded.
    if (file && !qobject_cast<QSaveFile *>(file))
        file->close();
    discardDevice(file);
}

// Frees blocks received but not yet handed to the worker. Those handed over are in the in-flight
// set instead, so no block is deleted twice.
void CIMFileTask::removeFileBlockMap()
{
    for (auto &entry : m_blockMap)
        delete entry.second;
    m_blockMap.clear();
}

void CIMFileTask::releaseSession()
{
    CIMFileSession *session = m_pSession;
    m_pSession = nullptr;
    retireSession(session);
}

// Returns the task to its state before the first start but keeps the session. Both byte counts go
// back to 0 because closeFile has thrown away the partial download, so there is nothing to resume
// from.
void CIMFileTask::resetForRestart()
{
    endAttempt();
    closeFile();
    removeFileBlockMap();
    m_nCurrentFileSize = 0;
    m_nSizeDownloaded = 0;
    if (m_bUpload) {
        m_strTaskID.clear(); // the next send reply brings the task id of the new attempt
    } else if (!m_strSourceTaskID.isEmpty()) {
        // A download the server gave a new task id asks again under the caller's one.
        m_strTaskID = m_strSourceTaskID;
        m_strSourceTaskID.clear();
    }
    m_eStatus = SESSION_STATUS_NEW;
}

void CIMFileTask::retireSession(CIMFileSession *session)
{
    if (!session)
        return;
    // Cuts the session off from the task, so late signals no longer arrive. This must come before
    // the connection to finished below, which it would otherwise remove as well, leaving the
    // session undeleted.
    QObject::disconnect(session, nullptr, nullptr, nullptr);
    session->closeSocket();
    // Deleted on its owner's thread once its own thread has ended, outside its signals.
    QObject::connect(session, &QThread::finished, session, &QObject::deleteLater);
    // A thread that never started or has already ended will not emit finished again, so the
    // deletion is asked for directly. Should the thread end just between the two steps,
    // deleteLater is called twice, which Qt allows.
    if (!session->isRunning())
        session->deleteLater();
}

QString CIMFileTask::filePath2FileName(const QString &path)
{
    return CUtil::filePath2FileName(path);
}

bool CIMFileTask::GetFileMd5(QFileDevice *file, QString &md5)
{
    return computeMd5(file, md5, m_pStopping.get());
}

// Up to MD5_FULL_LIMIT the whole content is hashed. Above it the hash covers the first 4096 bytes,
// the last 4096 and the size as decimal text, so it is not the file's ordinary MD5. For a file of
// 10000000 bytes over the limit, the last chunk starts at 9995904 and the text is "10000000".
bool CIMFileTask::computeMd5(QFileDevice *file, QString &md5, const std::atomic<bool> *stopping)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    const qint64 total = file->size();
    QByteArray buffer(kMd5Chunk, Qt::Uninitialized);
    const auto hashChunk = [&](qint64 at) {
        if (at >= 0 && !file->seek(at))
            return;
        const qint64 n = file->read(buffer.data(), kMd5Chunk);
        if (n > 0)
            hash.addData(buffer.constData(), static_cast<int>(n));
    };
    if (total > MD5_FULL_LIMIT) {
        hashChunk(0);
        if (!*stopping)
            hashChunk(total - kMd5Chunk);
        hash.addData(QByteArray::number(total));
    } else {
        qint64 done = 0;
        while (done < total && !*stopping) {
            const qint64 n = file->read(buffer.data(), kMd5Chunk);
            // A read error, or a file that shrank after its size was taken, ends the loop here;
            // without this it would never reach the total.
            if (n <= 0)
                break;
            hash.addData(buffer.constData(), static_cast<int>(n));
            done += n;
        }
    }
    // When stopped, md5 keeps its former value although the function still returns true, so
    // callers have to look at the flag themselves.
    if (!*stopping) {
        file->seek(0);
        md5 = QString::fromLatin1(hash.result().toHex());
    }
    return true;
}

// The start is included whatever the file size, so an empty file still gets one request, at 0.
// Otherwise offsets stop at the file's end: from 0, with 150000 bytes, blocks of 65536 and a
// window of 4, the result is 0, 65536 and 131072, as 196608 lies beyond it.
std::vector<uint64_t> CIMFileTask::windowOffsets(
    uint64_t from, uint64_t fileSize, uint32_t blockSize, int window)
{
    std::vector<uint64_t> offsets { from };
    for (int k = 1; k < window; ++k) {
        const uint64_t at = from + uint64_t(k) * blockSize;
        if (at >= fileSize)
            break;
        offsets.push_back(at);
    }
    return offsets;
}

void CIMFileTask::sendWindow(uint64_t from)
{
    if (!m_pSession)
        return;
    const FileType type = fileType();
    // keepBlock measures answers against this start, so it is set before the requests go out.
    m_nWindowFrom = from;
    for (uint64_t at : windowOffsets(from, m_nFileSize, m_nBlockSize, m_nWindow)) {
        m_pSession->SendPullDataReq(
            CDataReqParam(m_strTaskID, m_strFromUser, type, at, m_nBlockSize, 1));
        m_eStatus = SESSION_STATUS_TRANSFERRING;
    }
}

bool CIMFileTask::keepBlock(const CDataRspRsp &rsp)
{
    const uint64_t length = static_cast<uint64_t>(rsp.strData.size());
    // For a window from 262144 with 4 blocks of 65536 the end is 524288, exclusive. The qMax below
    // keeps the start itself acceptable even if the product is 0. The offset is compared with the
    // file size before the subtraction, which would wrap around for an offset past the end.
    const uint64_t windowEnd = m_nWindowFrom + uint64_t(m_nWindow) * m_nBlockSize;
    // Only what this window asked for and what lies within the file is kept.
    if (rsp.nOffset < m_nWindowFrom || rsp.nOffset >= qMax(windowEnd, m_nWindowFrom + 1)
        || rsp.nOffset > m_nFileSize || length > m_nFileSize - rsp.nOffset
        || length > m_nBlockSize) {
        qCWarning(lcKxFiletransfer,
            "%s: block at %llu of %llu bytes is outside the window or the file (size %llu); "
            "dropped",
            kindName(), static_cast<unsigned long long>(rsp.nOffset),
            static_cast<unsigned long long>(length), static_cast<unsigned long long>(m_nFileSize));
        return false;
    }
    if (m_blockMap.count(rsp.nOffset))
        return false; // a repeated block is not counted
    auto *block = new file_info_t;
    block->offset = rsp.nOffset;
    block->length = static_cast<uint32_t>(length);
    block->data = rsp.strData;
    block->owner = this;
    block->sq = rsp.nSeq;
    block->attempt = m_nAttempt;
    m_blockMap.emplace(rsp.nOffset, block);
    // Counts bytes received, not written; flushWindow uses it both to detect the end and as the
    // start of the next window.
    m_nCurrentFileSize += length;
    return true;
}

void CIMFileTask::flushWindow()
{
    if (m_blockMap.empty())
        return;
    // With a window of 4 and a file of 10 blocks, the map is flushed after 4 blocks, after another
    // 4, and after the last 2 because the file is then complete. The empty block of an empty file
    // also counts as complete.
    const bool complete = m_nCurrentFileSize == m_nFileSize;
    if (!complete && m_blockMap.size() % size_t(m_nWindow) != 0)
        return;
    // Emptied before queuing, since the writes now own the blocks and a refusal may end the task
    // inside the loop. The map's order makes the writes go out by ascending offset.
    std::map<uint64_t, file_info_t *> blocks;
    blocks.swap(m_blockMap);
    for (auto &entry : blocks)
        writeFileByThread(entry.second, m_pWorker);
    // The next window is asked for without waiting for the writes. After 4 full blocks of 65536 it
    // starts at 262144. The status check catches a write refused in the loop above.
    if (!complete && m_eStatus != SESSION_STATUS_FAILED)
        sendWindow(m_nCurrentFileSize);
}

// Returns true once only the last missing bytes have been written and the file is in place; false
// means either more to come or a failure, which the status tells apart. The block stays the
// caller's to delete.
bool CIMFileTask::countWritten(file_info_t *block)
{
    if (block->length != static_cast<uint32_t>(block->data.size())) {
        qCWarning(lcKxFiletransfer, "%s: m_strTaskID=%s, writing at %llu failed", kindName(),
            qPrintable(m_strTaskID), static_cast<unsigned long long>(block->offset));
        setTaskErr();
        return false;
    }
    if (block->length > 0)
        m_nSizeDownloaded += block->length;
    qCDebug(lcKxFiletransfer, "%s:: m_strTaskID =%s,m_nSizeDownloaded=%llu", kindName(),
        qPrintable(m_strTaskID), static_cast<unsigned long long>(m_nSizeDownloaded));
    if (m_nSizeDownloaded != m_nFileSize)
        return false;
    bool committed = false;
    {
        QMutexLocker lock(&m_fileLock);
        // A missing file gives a null cast and so counts as not committed. The resize has to come
        // before the commit, which closes the file and renames it onto the target. If either
        // fails, deleting the object removes the temporary file.
        auto *save = qobject_cast<QSaveFile *>(m_pFile);
        // Blocks of zeros were left as holes: the size comes from here.
        committed = save && save->resize(static_cast<qint64>(m_nFileSize)) && save->commit();
        delete m_pFile;
        m_pFile = nullptr;
    }
    endAttempt();
    if (!committed) {
        qCWarning(lcKxFiletransfer, "%s: m_strTaskID=%s, the file cannot be put in place",
            kindName(), qPrintable(m_strTaskID));
        m_eStatus = SESSION_STATUS_FAILED;
        m_nErrCode = -1;
        return false;
    }
    m_eStatus = SESSION_STATUS_FINISHED;
    return true;
}

bool CIMFileTask::answerBlockRequest(const CDataReqRsp &rsp)
{
    // The bound also makes the narrowing casts below hold, since the size arrives as a wider
    // number. The session must be set when this is called.
    if (rsp.nSize > m_pSession->getMaxBodyLength()) {
        qCWarning(lcKxFiletransfer,
            "%s: m_strTaskID=%s, a block of %llu bytes is asked for, more than a packet holds",
            kindName(), qPrintable(m_strTaskID), static_cast<unsigned long long>(rsp.nSize));
        failWith(ERR_BAD_REQUEST);
        return false;
    }
    auto *block = new file_info_t;
    block->offset = rsp.nOffset;
    block->length = static_cast<uint32_t>(rsp.nSize);
    // Kept apart because readFile overwrites length with what it actually read.
    block->asked = block->length;
    // Read once, into the buffer the answer is sent from: room for the packet's head before the
    // block and for its CRC after it.
    block->head = CIMFileMessages::pullDataRspFields(0, m_strTaskID, m_strFromUser, rsp.nOffset);
    block->dataAt = CIMFileSession::blockAnswerRoom(block->head, block->asked);
    block->data = m_blockBuffers.take(block->dataAt + static_cast<int>(rsp.nSize) + 2);
    block->sq = rsp.nSeq;
    block->attempt = m_nAttempt;
    readFileByThread(block, m_pWorker);
    return true;
}

void CIMFileTask::trackBlock(file_info_t *block)
{
    QMutexLocker lock(&m_inflightLock);
    m_inflight.insert(block);
}

// Whoever gets true owns the block from then on; a second taker gets false and must leave it
// alone.
bool CIMFileTask::takeBlock(file_info_t *block)
{
    QMutexLocker lock(&m_inflightLock);
    return m_inflight.remove(block);
}

int CIMFileTask::blocksInFlight() const
{
    QMutexLocker lock(&m_inflightLock);
    return m_inflight.size();
}

void CIMFileTask::sendBlock(file_info_t *block)
{
    const bool sending
        = m_eStatus == SESSION_STATUS_TRANSFERRING || m_eStatus == SESSION_STATUS_BLOCK_SENT;
    // What the file holds at the block's place; less means it shrank or cannot be read.
    const uint64_t inFile = block->offset < m_nFileSize ? m_nFileSize - block->offset : 0;
    // In a file of 100000 bytes, a request for 65536 at 65536 can yield only 34464, so a shorter
    // last block is normal and only fewer than 34464 bytes is a failure. Past the end 0 is
    // expected, and an empty answer is sent.
    const uint64_t expected = qMin<uint64_t>(uint64_t(block->asked), inFile);
    if (isCurrent(block) && sending && block->length < expected) {
        qCWarning(lcKxFiletransfer,
            "%s: m_strTaskID=%s, %u of %llu bytes could be read at %llu; the file has changed",
            kindName(), qPrintable(m_strTaskID), block->length,
            static_cast<unsigned long long>(expected),
            static_cast<unsigned long long>(block->offset));
        delete block;
        setTaskErr();
        return;
    }
    // A block of an ended attempt, or of a task that was paused or failed meanwhile, is not sent,
    // only deleted.
    if (isCurrent(block) && m_pSession && sending) {
        if (block->framed) {
            // Its buffer comes back for a later block once the socket has written it.
            m_blockBuffers.keep(block->data);
            m_pSession->SendFramedPullDataRsp(block->data, block->sq);
        } else
            m_pSession->SendPullDataRsp(CDataRspParam(0, m_strTaskID, m_strFromUser, block->offset,
                block->data.data() + block->dataAt, block->length, block->sq));
        m_eStatus = SESSION_STATUS_BLOCK_SENT;
    }
    delete block;
}

// Accepts null, which merely detaches. Online mode is switched on here for online tasks and left
// untouched for the others.
void CIMFileTask::attachSession(CIMFileSession *session, bool judgeTimeout)
{
    m_pSession = session;
    if (!session)
        return;
    session->setJudgeTimeout(judgeTimeout);
    if (isOnline())
        session->setOnline(true);
}

// Needs a session, and the size and hash that prepared() has stored, since both go into the
// request.
void CIMFileTask::sendFileRequest()
{
    CSendFileParam param(m_strFromUser, m_strToken, m_strToUser, filePath2FileName(m_strFilePath),
        m_nFileSize, m_strMd5, fileType());
    param.nFileAction = requestAction();
    m_pSession->SendFileReq(param);
    m_eStatus = SESSION_STATUS_REQUESTED;
}

void CIMFileTask::acceptSendReply(const CSendFileRsp &rsp)
{
    qCDebug(lcKxFiletransfer, "%s::SLOT_SendFileResponse taskid:%s md5:%s rsp.nResultCode:%d",
        kindName(), qPrintable(rsp.strTaskID), qPrintable(rsp.strMd5), rsp.nResultCode);
    if (!isMine(rsp.pSession))
        return;
    if (rsp.nResultCode != 0) {
        failWith(rsp.nResultCode);
        return;
    }
    // Block answers and state messages carry this id, so it is stored before the status allows
    // sending.
    m_strTaskID = rsp.strTaskID;
    m_eStatus = SESSION_STATUS_TRANSFERRING;
}

void CIMFileTask::sendReceiveRequest()
{
    const FileType type = fileType();
    const ClientFileAction action = requestAction();
    CRecFileParam param(m_strFromUser, m_strTaskID, type);
    param.nFileAction = action;
    m_pSession->SendReceiveFileReq(param);
    m_eStatus = SESSION_STATUS_REQUESTED;
    qCDebug(lcKxFiletransfer, "%s: receive user:%s taskid:%s action:%u type:%d", kindName(),
        qPrintable(m_strFromUser), qPrintable(m_strTaskID), unsigned(action), int(type));
}

bool CIMFileTask::acceptReceiveReply(const CRecFileRsp &rsp)
{
    if (!isMine(rsp.pSession))
        return false;
    // Checked before the result code, so an error meant for another task id does not fail this
    // one.
    if (rsp.strTaskID != m_strTaskID) {
        qCDebug(lcKxFiletransfer, "error RecvFileResponse rsp.nResultCode=%d rsp.strTaskID=%s",
            rsp.nResultCode, qPrintable(rsp.strTaskID));
        return false;
    }
    qCDebug(lcKxFiletransfer, "%s::RecvFileResponse taskid:%s rsp.nResultCode:%d", kindName(),
        qPrintable(rsp.strTaskID), rsp.nResultCode);
    if (rsp.nResultCode != 0) {
        failWith(rsp.nResultCode);
        return false;
    }
    // From here on keepBlock limits blocks by this size, and the download is complete when exactly
    // this many bytes are written.
    m_nFileSize = rsp.nFileSize;
    return true;
}

bool CIMFileTask::stopOnline()
{
    if (!m_pSession)
        return false;
    // Before the server named the transfer there is nothing to tell it: the session just ends.
    if (m_strTaskID.isEmpty())
        m_pSession->closeSocket();
    else
        m_pSession->SendFileState(
            CFileStateParam(CLIENT_FILE_STATE_STOP, m_strFromUser, m_strTaskID));
    // SendFileState only queues its message, so the session is kept for it to go out;
    // FileStateRespone releases it when the server confirms the stop. The task itself counts as
    // paused at once and its file is closed.
    endWith(SESSION_STATUS_PAUSED);
    return true;
}
