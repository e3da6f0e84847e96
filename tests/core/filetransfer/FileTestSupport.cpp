/*
 * Helpers that drive a CIMFileSession from the test's side: they record its signals, offer a local
 * port where connects hang, play the client's half of a transfer and wait for progress.
 * TransferDriver works entirely from signals. start() sends the opening request, and the handlers
 * then answer block requests or ask for blocks until m_bDone is set. Handlers run on the thread of
 * their receiver object, so the test must keep its event loop turning, and two of the wait helpers
 * deliver posted events before they return.
 */
#include "FileTestSupport.h"

#include "KxTestLoop.h"
#include "LocalFileServer.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace filetest {

// events keeps the order across all signals, while the separate lists keep the values of each
// kind.
SessionLog::SessionLog(CIMFileSession *session)
{
    // Queued to this (the test's) thread, as the manager receives them.
    QObject::connect(session, &CIMFileSession::SessionConnected, this,
        [this](CIMFileSession *) { events << QStringLiteral("connected"); });
    QObject::connect(session, &CIMFileSession::SessionDisconnected, this,
        [this](CIMFileSession *) { events << QStringLiteral("disconnected"); });
    QObject::connect(session, &CIMFileSession::SessionClose, this,
        [this](CIMFileSession *) { events << QStringLiteral("close"); });
    QObject::connect(session, &CIMFileSession::SessionTimeOut, this,
        [this](CIMFileSession *) { events << QStringLiteral("timeout"); });
    QObject::connect(
        session, &CIMFileSession::SessionError, this, [this](CIMFileSession *, int error) {
            errors << error;
            events << QStringLiteral("error:%1").arg(error);
        });
    record(session, &CIMFileSession::SendFileResponse, sendRsps, "SendFileResponse");
    record(session, &CIMFileSession::RecvFileResponse, recvRsps, "RecvFileResponse");
    record(session, &CIMFileSession::PullDataRequest, dataReqs, "PullDataRequest");
    record(session, &CIMFileSession::PullDataResponse, dataRsps, "PullDataResponse");
    record(session, &CIMFileSession::FileState, states, "FileState");
    record(session, &CIMFileSession::FileStateResponse, stateRsps, "FileStateResponse");
}

template <typename Value>
void SessionLog::record(CIMFileSession *session, void (CIMFileSession::*signal)(Value),
    QList<Value> &list, const char *name)
{
    // The list is captured by reference and must be a member of this log. The connection ends with
    // the log, so the reference cannot outlive it.
    QObject::connect(session, signal, this, [this, &list, name](Value value) {
        list << value;
        events << QString::fromLatin1(name);
    });
}

// Counts protocol messages only; connects, closes, timeouts and errors are left out.
int SessionLog::messages() const
{
    return sendRsps.size() + recvRsps.size() + dataReqs.size() + dataRsps.size() + states.size()
        + stateRsps.size();
}

StalledListener::StalledListener()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return;
    // The port stays 0, so the system picks a free one and getsockname reads it back into addr.
    // m_port is set last, so a failed step leaves it at its initial value.
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0
        || ::listen(m_fd, 0) != 0
        || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return;
    // A queue of length 0 takes one connection; the second and every later SYN is dropped
    // until it is drained, and their connects wait meanwhile.
    for (int i = 0; i < 2; ++i) {
        // Non-blocking, because a connect that finds the queue full would otherwise hang the test
        // itself.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
        m_fillers << fd;
    }
    m_port = ntohs(addr.sin_port);
}

StalledListener::~StalledListener()
{
    releaseFillers();
    if (m_fd >= 0)
        ::close(m_fd);
}

// Ownership of the listening socket passes to the caller. With m_fd at -1 the destructor no longer
// closes it.
qintptr StalledListener::takeDescriptor()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void StalledListener::releaseFillers()
{
    for (int fd : m_fillers)
        ::close(fd);
    // Clearing the list lets the destructor call this again without closing a descriptor twice.
    m_fillers.clear();
}

TransferDriver::TransferDriver(Kind kind, CIMFileSession *session, const QString &user)
    : m_eKind(kind)
    , m_pSession(session)
    , m_strUser(user)
{
    QObject::connect(session, &CIMFileSession::SendFileResponse, this, [this](CSendFileRsp r) {
        if (r.pSession != m_pSession)
            return;
        // The result is kept for failures too, but taskId is taken only on success. The later
        // handlers drop whatever does not match it.
        m_nResultCode = r.nResultCode;
        if (r.nResultCode == 0)
            taskId = r.strTaskID;
    });
    QObject::connect(session, &CIMFileSession::PullDataRequest, this, [this](CDataReqRsp r) {
        if (r.pSession != m_pSession || r.strTaskID != taskId || m_bPaused)
            return;
        // Offset 1 marks an acknowledgement: real blocks start at multiples of 65536, so no block
        // request made below uses it.
        if (m_eKind == OnlineUpload && r.nOffset == 1) {
            // The receiver's acknowledgement of one block.
            m_nAcked += r.nSize;
            // The download side acknowledges 65536 bytes even for a short last block, so the sum
            // can pass the file size. For 100,000 bytes two acknowledgements give 131,072, hence
            // >= and not ==. m_bDone keeps the final state from being sent twice.
            if (m_nAcked >= uint64_t(data.size()) && !m_bDone) {
                m_pSession->SendFileState(
                    CFileStateParam(CLIENT_FILE_STATE_DONE, m_strUser, taskId));
                m_pSession->setOnline(false);
                m_bDone = true;
            }
            return;
        }
        // mid() stops at the end of the data, so the last block comes out shorter than requested.
        QByteArray block = data.mid(int(r.nOffset), int(r.nSize));
        m_pSession->SendPullDataRsp(CDataRspParam(
            0, taskId, m_strUser, r.nOffset, block.data(), uint64_t(block.size()), r.nSeq));
        ++m_nAnswered;
        // The block that reaches the count is still answered before the pause is sent; requests
        // after it are ignored. A count of 0 means no pause.
        if (pauseAfterBlocks > 0 && m_nAnswered == pauseAfterBlocks) {
            m_pSession->SendFileState(CFileStateParam(CLIENT_FILE_STATE_PAUSE, m_strUser, taskId));
            m_bPaused = true;
        }
    });
    QObject::connect(session, &CIMFileSession::FileState, this, [this](CFileStateRsp r) {
        if (r.pSession != m_pSession || r.strTaskID != taskId)
            return;
        finalState = r;
        // An online upload is finished by its acknowledgements instead, so this state ends only
        // the offline kind.
        if (m_eKind == OfflineUpload && r.eState == CLIENT_FILE_STATE_DONE)
            m_bDone = true;
    });
    QObject::connect(session, &CIMFileSession::FileStateResponse, this, [this](CFileStateRsp r) {
        if (r.pSession == m_pSession)
            stateAnswer = r;
    });
    QObject::connect(session, &CIMFileSession::RecvFileResponse, this, [this](CRecFileRsp r) {
        if (r.pSession != m_pSession || r.strTaskID != taskId)
            return;
        m_nResultCode = r.nResultCode;
        if (r.nResultCode != 0)
            return;
        m_nSize = r.nFileSize;
        // A restarted transfer gets a new id. It must replace taskId before blocks are requested,
        // since the answers are matched against it.
        if (fileAction == CLIENT_FILE_ACTION_NEW_TASK && !r.strNewTaskID.isEmpty()) {
            newTaskId = r.strNewTaskID;
            taskId = r.strNewTaskID;
        }
        requestWindow(0);
    });
    QObject::connect(session, &CIMFileSession::PullDataResponse, this, [this](CDataRspRsp r) {
        if (r.pSession != m_pSession || r.strTaskID != taskId)
            return;
        m_nResultCode = r.nResultCode;
        if (r.nResultCode != 0)
            return;
        // Sent before the duplicate check, so a repeated block is acknowledged as well.
        if (m_eKind == OnlineDownload)
            m_pSession->SendPullDataReq(
                CDataReqParam(taskId, m_strUser, FILE_TYPE_ONLINE, 1, 65536, r.nSeq));
        // A block is a duplicate if it waits in the window or starts below what is already
        // written. Counting it again would let m_nCurrent reach the size with bytes still missing.
        if (m_window.contains(r.nOffset) || r.nOffset < uint64_t(m_written.size())) {
            ++m_nDuplicates;
            return;
        }
        m_window.insert(r.nOffset, r.strData);
        m_nCurrent += r.nSize;
        // 50 is the number of blocks requestWindow asks for, so a flush happens when a full window
        // is in or the file is complete.
        if (m_nCurrent == m_nSize || m_window.size() % 50 == 0)
            flush();
    });
}

FileType TransferDriver::fileType() const
{
    return (m_eKind == OnlineUpload || m_eKind == OnlineDownload) ? FILE_TYPE_ONLINE
                                                                  : FILE_TYPE_OFFLINE;
}

// An upload learns its task id from the answer, whereas a download needs taskId set before this
// call.
void TransferDriver::start()
{
    if (m_eKind == OfflineUpload || m_eKind == OnlineUpload) {
        // The checksum field gets a label made from the size, such as "md5-100000", not a digest.
        CSendFileParam param(m_strUser, token, peer, fileName, uint64_t(data.size()),
            QStringLiteral("md5-%1").arg(data.size()), fileType());
        m_pSession->SendFileReq(param);
        return;
    }
    CRecFileParam param(m_strUser, taskId, fileType());
    param.nFileAction = fileAction;
    m_pSession->SendReceiveFileReq(param);
}

void TransferDriver::requestWindow(uint64_t from)
{
    const uint64_t block = 65536;
    // Asks for up to 50 whole blocks that start inside the file: 200,000 bytes need four, the last
    // from 196,608. The k == 0 case sends one request even for an empty file, which would
    // otherwise never get an answer to finish on.
    for (int k = 0; k < 50 && (k == 0 || from + k * block < m_nSize); ++k)
        m_pSession->SendPullDataReq(
            CDataReqParam(taskId, m_strUser, fileType(), from + k * block, block, 1));
}

void TransferDriver::flush()
{
    for (auto it = m_window.cbegin(); it != m_window.cend(); ++it) {
        // Each block is copied to its own offset, so the order of arrival does not matter. The
        // buffer has to grow before data() is taken, as resizing can move it.
        const int end = int(it.key()) + it.value().size();
        if (m_written.size() < end)
            m_written.resize(end);
        std::memcpy(m_written.data() + it.key(), it.value().constData(), size_t(it.value().size()));
    }
    m_window.clear();
    if (m_nCurrent == m_nSize) {
        m_bDone = true;
        if (m_eKind == OnlineDownload)
            m_pSession->setOnline(false);
    } else {
        // The next window can start at the byte count because a full window leaves no gaps: after
        // 50 whole blocks both are 3,276,800.
        requestWindow(m_nCurrent);
    }
}

// Leaves out blocks that still wait in m_window for the next flush.
QByteArray TransferDriver::received() const
{
    return m_written;
}

QByteArray patternBytes(int size, uint32_t seed)
{
    QByteArray out(size, '\0');
    // A xorshift generator stays at zero forever once it is there, so seed 0 is replaced and gives
    // the same bytes as seed 1. Equal arguments give equal data.
    uint32_t x = seed ? seed : 1;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x & 0xFF);
    }
    return out;
}

bool waitPasses(CIMFileSession *session, int n)
{
    // The target counts from the moment of the call, so earlier passes do not satisfy it.
    const int until = session->passCount() + n;
    const bool passed = kxtest::waitUntil([&] { return session->passCount() >= until; });
    // Signals queued during those passes are delivered now, so the caller sees their effects as
    // soon as this returns.
    QCoreApplication::sendPostedEvents();
    return passed;
}

// bytes is the session's running total, not an amount to wait for on top of it.
bool waitReceived(CIMFileSession *session, qint64 bytes)
{
    const bool handled = kxtest::waitUntil([&] { return session->receivedBytes() >= bytes; });
    QCoreApplication::sendPostedEvents();
    return handled;
}

bool waitDelivered(CIMFileSession *session, const CLocalFileConnection *peer)
{
    // sentBytes() is read anew at each check, so bytes sent during the wait must arrive as well.
    return kxtest::waitUntil([&] { return peer->rawReceived().size() >= session->sentBytes(); });
}

} // namespace filetest
