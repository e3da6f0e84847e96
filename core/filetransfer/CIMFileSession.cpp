/*
 * Runs one connection to the file server on a thread of its own. The Send methods append to a
 * queue and return; a timer on the session thread drains the queue into the socket, and the same
 * tick starts connects, judges timeouts and carries out a close. Received bytes are cut into
 * packets, checked, parsed into values and reported, so that the signals are emitted in the thread
 * the session object lives in. A connect attempt empties the queue, so messages belong after it.
 * When a connection ends the loop ends with it, and a later connect() reuses the thread if it is
 * still running or starts it again.
 */
#include "filetransfer/CIMFileSession.h"

#include "filetransfer/CIMFileMessages.h"
#include "filetransfer/FileTransferLog.h"
#include "runtime/CKxClock.h"
#include "session/net/CIMPacketHeader.h"
#include "session/net/CIMSilence.h"

#include <QMutexLocker>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>

#include <google/protobuf/message_lite.h>

#include <cstring>
#include <limits>

namespace {

// Packet types of the file server: every message travels in a data packet.
constexpr char kDataPacket = '!';
constexpr char kHeartbeatPacket = 'd';
// The three requests that open or change a transfer always carry this sequence number.
constexpr uint16_t kRequestSeq = 1;
// Room of a received packet's buffer: a block and its answer's head.
constexpr int kPooledBody = 0x10000 + 256;

} // namespace

// The socket and the timer stay null here. serveConnection creates them on the session thread,
// because both must be used in the thread they belong to.
CIMFileSession::CIMFileSession(const QString &sessionId, QObject *parent)
    : QThread(parent)
    , m_nPort(0)
    , m_pTimer(nullptr)
    , m_bClose(false)
    , m_bConnected(false)
    , m_strSessionId(sessionId)
    , m_pSocket(nullptr)
    , m_nLastTicket(0)
    , m_bJudgeTimeout(false)
    , m_nLastHeartbeat(CIMSilence::NEVER)
    , m_bOnline(false)
    , m_nLastSignOfLife(CIMSilence::NEVER)
    , m_nConnectStarted(CIMSilence::NEVER)
    , m_bConnectRequest(false)
    , m_bEnding(false)
    , m_bDestroying(false)
    , m_nTickMs(DEFAULT_TICK_MS)
    , m_nHeartbeatMs(DEFAULT_HEARTBEAT_MS)
    , m_nSilenceMs(DEFAULT_SILENCE_MS)
    , m_nConnectWaitMs(DEFAULT_CONNECT_WAIT_MS)
    , m_nMaxBodyLength(MAX_BODY_LENGTH)
{
    registerFileSessionMetaTypes();
}

CIMFileSession::~CIMFileSession()
{
    qCDebug(lcKxFiletransfer, "CIMFileSession::closeSocket!");
    m_bConnected = false;
    m_bClose = true;
    {
        // Both flags change under the lock that run() decides under. A request left standing would
        // send run() into another connection after the quit below.
        QMutexLocker lock(&m_runMutex);
        m_bDestroying = true;
        m_bConnectRequest = false;
    }
    // The session thread aborts the socket and deletes it and the timer when its loop ends.
    quit();
    // The thread works on this object's members, so they must not go before it has finished.
    wait();
}

// Returns 0 before anything is connected; the outcome comes as SessionConnected, SessionError or
// another of the session's signals. Host and port are stored before the request is raised, since
// beginConnect reads them once it has taken the request.
int CIMFileSession::connect(const QString &host, int port)
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_strHost = host;
        m_nPort = port;
    }
    // Withdraws a closeSocket() that no tick has carried out yet; otherwise it would close the new
    // connection.
    m_bClose = false;
    m_bTimedOut = false;
    qCDebug(lcKxFiletransfer, "m_pSocket->connectToHost:%s,%d", host.toUtf8().constData(), port);
    bool served = false;
    {
        QMutexLocker lock(&m_runMutex);
        m_bConnectRequest = true;
        // A running thread that is not ending takes the request at its next pass or when its
        // loop ends; otherwise a new thread is started.
        served = isRunning() && !m_bEnding;
    }
    if (!served) {
        // start() does nothing on a thread that still runs, so an ending one is waited out first.
        // With no thread running, wait() returns at once.
        wait();
        m_bEnding = false;
        start();
    }
    return 0;
}

// Raises flags and leaves the socket alone, which belongs to the session thread. The next tick
// sends what is queued and then closes, so the connection can outlive this call by about one tick.
void CIMFileSession::closeSocket()
{
    qCDebug(lcKxFiletransfer, "CIMFileSession::closeSocket!");
    m_bConnected = false;
    m_bClose = true;
}

// A ticket 10 seconds old puts the last sign of life 10000 ms before now on the monotonic counter.
// One ahead of the wall clock counts as age 0, so the sign of life never lies in the future.
// Ticket 0 stands for none.
void CIMFileSession::setLastTicket(unsigned int ticket)
{
    m_nLastTicket = ticket;
    if (ticket == 0) {
        m_nLastSignOfLife = CIMSilence::NEVER;
        return;
    }
    // The ticket is a wall-clock second; silence is judged on the monotonic counter.
    const qint64 ageMs = qMax<qint64>(0, CKxClock::currentSecsSinceEpoch() - qint64(ticket)) * 1000;
    m_nLastSignOfLife = CIMSilence::now() - ageMs;
}

void CIMFileSession::setAppKey(const QString &appKey)
{
    QMutexLocker lock(&m_stateMutex);
    m_strAppKey = appKey;
}

QString CIMFileSession::appKey() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_strAppKey;
}

// Stamps both clocks together: the wall-clock second is the ticket, the monotonic value is what
// the silence check in EventTimer uses.
void CIMFileSession::markSignOfLife()
{
    m_nLastTicket = static_cast<uint32_t>(CKxClock::currentSecsSinceEpoch());
    m_nLastSignOfLife = CIMSilence::now();
}

void CIMFileSession::clearTicket()
{
    m_nLastTicket = 0;
    m_nLastSignOfLife = CIMSilence::NEVER;
}

// The 0 says that the request is queued, not that it was sent. The message is built here, in the
// caller's thread, so param need not outlive the call.
int CIMFileSession::SendFileReq(const CSendFileParam &param)
{
    _sendPacket(kRequestSeq, FILE_CMD_SEND_FILE_REQ,
        new IM::File::IMSendFileReq(CIMFileMessages::build(param, appKey())));
    return 0;
}

int CIMFileSession::SendReceiveFileReq(const CRecFileParam &param)
{
    _sendPacket(kRequestSeq, FILE_CMD_RECEIVE_FILE_REQ,
        new IM::File::IMReceiveFileReq(CIMFileMessages::build(param)));
    return 0;
}

int CIMFileSession::SendPullDataReq(const CDataReqParam &param)
{
    qCDebug(lcKxFiletransfer, "CIMFileSession::SendPullDataReq:taskid:%s,offset:%llu,datasize:%u",
        param.strTaskID.toUtf8().constData(), static_cast<unsigned long long>(param.nOffset),
        static_cast<uint32_t>(param.nSize));
    // Data requests and their answers carry the caller's sequence number instead of the fixed one;
    // on the receiving side it comes back as the value's nSeq.
    _sendPacket(param.nSeq, FILE_CMD_PULL_DATA_REQ,
        new IM::File::IMFilePullDataReq(CIMFileMessages::build(param)));
    return 0;
}

int CIMFileSession::SendPullDataRsp(const CDataRspParam &param)
{
    _sendPacket(param.nSeq, FILE_CMD_PULL_DATA_RSP,
        new IM::File::IMFilePullDataRsp(CIMFileMessages::build(param)));
    return 0;
}

int CIMFileSession::SendFileState(const CFileStateParam &param)
{
    _sendPacket(
        kRequestSeq, FILE_CMD_FILE_STATE, new IM::File::IMFileState(CIMFileMessages::build(param)));
    return 0;
}

// The packet must be complete, header and checksum included, since sendQueued writes it as it
// stands. It shares the queue with the other messages and so keeps its place among them.
int CIMFileSession::SendFramedPullDataRsp(const QByteArray &packet, uint16_t seq)
{
    m_dataList.append(new CIMFileSessionData(seq, FILE_CMD_PULL_DATA_RSP, packet));
    return 0;
}

// Counts the bytes that frameBlockAnswer puts before the block: the 5-byte header, 3 bytes of
// sequence number and command, the fields, and the block's tag and length. With 40 bytes of fields
// and a block of 65536 that is 5 + 3 + 40 + 4 = 52.
int CIMFileSession::blockAnswerRoom(const std::string &fields, uint32_t blockLength)
{
    // The block's tag and length follow the fields.
    uint8_t tag[6];
    return CIMPacketHeader::HEADER_SIZE + 3 + int(fields.size())
        + CIMFileMessages::blockTag(blockLength, tag);
}

// Builds the packet around a block that already lies at dataAt, writing the head backwards from
// there so that the block is not moved. The buffer needs blockAnswerRoom() bytes before the block
// and two after it for the checksum. The return value is where the packet starts: with a head of
// 52 bytes, a block at 64 gives 12.
int CIMFileSession::frameBlockAnswer(
    QByteArray &buffer, int dataAt, uint32_t blockLength, const std::string &fields, uint16_t seq)
{
    uint8_t tag[6];
    const int tagLength = CIMFileMessages::blockTag(blockLength, tag);
    const int headLength = 3 + int(fields.size()) + tagLength;
    const int at = dataAt - CIMPacketHeader::HEADER_SIZE - headLength;
    // The body runs from the sequence number to the end of the block; the header and the checksum
    // are not counted.
    const uint32_t bodyLength = uint32_t(headLength) + blockLength;
    auto *p = reinterpret_cast<unsigned char *>(buffer.data() + at);
    CIMPacketHeader header(kDataPacket, bodyLength);
    std::memcpy(p, header.encode(), CIMPacketHeader::HEADER_SIZE);
    writeUInt16BE(p + 5, seq);
    p[7] = FILE_CMD_PULL_DATA_RSP;
    std::memcpy(p + 8, fields.data(), fields.size());
    std::memcpy(p + 8 + fields.size(), tag, size_t(tagLength));
    // Must come last, since it covers the whole body: sequence number, command, fields, tag and
    // block. The two bytes land directly behind the block.
    CIMPacketFrame::crcBytes(reinterpret_cast<const char *>(p + 5), bodyLength, p + 5 + bodyLength);
    return at;
}

bool CIMFileSession::_sendPacket(
    uint16_t seq, uint8_t command, google::protobuf::MessageLite *message)
{
    m_dataList.append(new CIMFileSessionData(seq, command, message));
    return true;
}

void CIMFileSession::run()
{
    for (;;) {
        serveConnection();
        // A connect() that came while the loop was ending is served by this same thread.
        QMutexLocker lock(&m_runMutex);
        // The check and the raising of m_bEnding form one step under the lock. connect() thus
        // either gets its request in before the check, and the loop goes round, or sees m_bEnding
        // and starts a new thread; no request falls in between.
        if (m_bDestroying || !m_bConnectRequest) {
            m_bEnding = true;
            return;
        }
    }
}

// Direct connections are needed because the session object lives in the thread that created it,
// not in the one it runs. By default the slots would be queued to that other thread and would
// touch the socket from there.
void CIMFileSession::serveConnection()
{
    m_pSocket = new QTcpSocket();
    QObject::connect(m_pSocket, &QTcpSocket::readyRead, this, &CIMFileSession::processReadyRead,
        Qt::DirectConnection);
    QObject::connect(m_pSocket, &QTcpSocket::connected, this, &CIMFileSession::onTcpConnected,
        Qt::DirectConnection);
    QObject::connect(m_pSocket, &QTcpSocket::disconnected, this, &CIMFileSession::onTcpDisconnected,
        Qt::DirectConnection);
    QObject::connect(m_pSocket, &QAbstractSocket::errorOccurred, this, &CIMFileSession::onTcpError,
        Qt::DirectConnection);
    m_reader.setZeroLengthIsWhole(true);
    m_reader.setMaxBodyLength(m_nMaxBodyLength);

    // Called ahead of the timer so that the first attempt does not wait for a tick.
    beginConnect();

    m_pTimer = new QTimer();
    QObject::connect(
        m_pTimer, &QTimer::timeout, this, &CIMFileSession::EventTimer, Qt::DirectConnection);
    m_pTimer->start(m_nTickMs);
    exec();

    delete m_pTimer;
    m_pTimer = nullptr;
    // Nothing is reported from here: the loop has ended, or the session is being destroyed.
    m_pSocket->disconnect(this);
    m_pSocket->disconnectFromHost();
    m_pSocket->abort();
    delete m_pSocket;
    m_pSocket = nullptr;
    m_bConnected = false;
    clearTicket();
}

void CIMFileSession::beginConnect()
{
    // Taking and clearing the request in one step means that a connect() arriving just afterwards
    // raises a new one instead of having it wiped out.
    if (!m_bConnectRequest.exchange(false))
        return;
    QString host;
    int port = 0;
    {
        QMutexLocker lock(&m_stateMutex);
        host = m_strHost;
        port = m_nPort;
    }
    if (m_pSocket->state() != QAbstractSocket::UnconnectedState || host.isEmpty())
        return;
    m_pSocket->connectToHost(
        host, static_cast<quint16>(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // What was queued before this attempt belongs to an earlier connection.
    m_dataList.clear();
    m_reader.reset();
    m_nConnectStarted = CIMSilence::now();
}

void CIMFileSession::endLoop()
{
    // The timer does not exist yet while serveConnection makes its first attempt, hence the check.
    if (m_pTimer)
        m_pTimer->stop();
    quit();
}

// One tick of the session thread. The order matters: a new connect request comes first, then the
// two timeouts, then a requested close, and sending last. Every branch that ends the connection
// returns, so nothing is sent after it.
void CIMFileSession::EventTimer()
{
    // Counted once the pass has done all it does, whichever way it ends.
    struct Counted
    {
        std::atomic<int> &passes;
        ~Counted() { ++passes; }
    } counted { m_nPasses };
    // Compared first because setting the interval of a running timer starts it afresh.
    if (m_pTimer && m_pTimer->interval() != m_nTickMs)
        m_pTimer->setInterval(m_nTickMs);
    if (m_bConnectRequest)
        beginConnect();

    // Read after beginConnect, so an attempt started in this very pass does not appear to lie in
    // the future.
    const qint64 now = CIMSilence::now();
    const QAbstractSocket::SocketState state = m_pSocket->state();
    if ((state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState)
        && CIMSilence::exceeded(m_nConnectStarted, m_nConnectWaitMs, now)) {
        qCInfo(lcKxFiletransfer, "CIMFileSession: connect not completed within %d ms",
            static_cast<int>(m_nConnectWaitMs));
        m_pSocket->abort();
        // abort() raises no error signal, so the handler is called directly to report the timeout
        // and end the loop.
        onTcpError(QAbstractSocket::SocketTimeoutError);
        return;
    }

    if (m_bJudgeTimeout && CIMSilence::exceeded(m_nLastSignOfLife, m_nSilenceMs, now)) {
        m_pTimer->stop();
        // Raised before the disconnect, so that whoever receives the SessionDisconnected it causes
        // already finds the flag set.
        m_bTimedOut = true;
        // While connected this runs onTcpDisconnected at once.
        m_pSocket->disconnectFromHost();
        m_pSocket->abort();
        m_bClose = false;
        qCInfo(lcKxFiletransfer, "recv packet time out");
        clearTicket();
        report([this] { emit SessionTimeOut(this); });
        endLoop();
        return;
    }

    if (m_bClose) {
        qCDebug(lcKxFiletransfer, "EventTimer close");
        // What the task sent before it let go still goes: an online receiver's last
        // acknowledgement is the one its sender finishes on.
        if (m_pSocket->state() == QAbstractSocket::ConnectedState) {
            sendQueued();
            m_pSocket->flush();
        }
        m_pSocket->disconnectFromHost();
        m_pSocket->abort();
        m_bClose = false;
        // A connected socket has already ended the loop through onTcpDisconnected, and a second
        // call changes nothing. One that was not connected gives no such signal and depends on
        // this call.
        endLoop();
        return;
    }

    if (m_pSocket->state() == QAbstractSocket::ConnectedState) {
        sendQueued();
        // A block goes to the socket as a buffer of its own, and the socket writes one buffer
        // per turn of the event loop when left to itself: the pass's blocks go out now.
        m_pSocket->flush();
        if (m_bOnline)
            SendHeartBeat();
    }
}

// Empties the queue in order. An item is either a finished packet, written as it is, or a message
// framed here. One that cannot be serialized is dropped and the next one follows; each path
// deletes its item.
void CIMFileSession::sendQueued()
{
    while (CIMFileSessionData *item = m_dataList.takeFirst()) {
        if (!item->framed.isNull()) {
            // Written as the array it is, the socket keeps it rather than copying it.
            const qint64 written = m_pSocket->write(item->framed);
            qCDebug(lcKxFiletransfer, "CIMFileSession m_pSocket->write:%lld,length:%d",
                static_cast<long long>(written), item->framed.size());
            if (written != item->framed.size()) {
                qCWarning(lcKxFiletransfer, "TcpClient::_sendPacket error");
                report([this] { emit SessionClose(this); });
            }
            delete item;
            continue;
        }
        const size_t n = item->pMessage ? item->pMessage->ByteSizeLong() : 0;
        constexpr size_t kFrame = CIMPacketHeader::HEADER_SIZE + 3 + CIMPacketHeader::CRC_SIZE;
        // The limit is checked by subtraction, before n and the frame are added, so that the
        // packet's size fits the int QByteArray takes.
        if (!item->pMessage || n > size_t(std::numeric_limits<int>::max()) - kFrame) {
            qCWarning(lcKxFiletransfer, "TcpClient::SerializeToArray error");
            delete item;
            continue;
        }
        // The body counts the sequence number and the command as well. A message of 100 bytes
        // gives a body of 103 and a packet of 110, with the checksum at 108.
        const uint32_t bodyLength = static_cast<uint32_t>(n + 3);
        QByteArray packet(static_cast<int>(n + kFrame), Qt::Uninitialized);
        auto *p = reinterpret_cast<unsigned char *>(packet.data());
        CIMPacketHeader header(kDataPacket, bodyLength);
        std::memcpy(p, header.encode(), CIMPacketHeader::HEADER_SIZE);
        writeUInt16BE(p + 5, item->nSeq);
        p[7] = item->nCommand;
        if (!item->pMessage->SerializeToArray(p + 8, static_cast<int>(n))) {
            qCWarning(lcKxFiletransfer, "TcpClient::SerializeToArray error");
            delete item;
            continue;
        }
        CIMPacketFrame::crcBytes(packet.constData() + 5, bodyLength, p + 5 + bodyLength);
        const qint64 written = m_pSocket->write(packet);
        m_nSent += qMax<qint64>(written, 0);
        qCDebug(lcKxFiletransfer, "CIMFileSession m_pSocket->write:%lld,length:%d",
            static_cast<long long>(written), packet.size());
        if (written != packet.size()) {
            qCWarning(lcKxFiletransfer, "TcpClient::_sendPacket error");
            report([this] { emit SessionClose(this); });
        }
        delete item;
    }
}

// The first heartbeat goes out at once, as there is no earlier one to measure from. Later ones
// wait for the interval to pass and then for the next tick, so they come slightly further apart
// than m_nHeartbeatMs.
void CIMFileSession::SendHeartBeat()
{
    const qint64 now = CIMSilence::now();
    const qint64 last = m_nLastHeartbeat;
    if (last != CIMSilence::NEVER && !CIMSilence::exceeded(last, m_nHeartbeatMs, now))
        return;
    sendData(static_cast<unsigned char>(kHeartbeatPacket), nullptr, 0);
    m_nLastHeartbeat = now;
}

bool CIMFileSession::sendData(unsigned int type, char *data, unsigned int length)
{
    if (!m_pSocket)
        return false;
    const QByteArray packet = CIMPacketFrame::encode(static_cast<char>(type), data, length);
    const qint64 written = m_pSocket->write(packet);
    m_nSent += qMax<qint64>(written, 0);
    m_pSocket->flush();
    // The 7 is the 5-byte header plus the 2-byte checksum. A heartbeat has no body and is complete
    // at 7.
    return written == qint64(length) + 7;
}

void CIMFileSession::processReadyRead()
{
    // Counted once handled: whatever a test sent is dealt with when the count has reached it.
    struct Counted
    {
        QTcpSocket *socket;
        qint64 available;
        std::atomic<qint64> &received;
        ~Counted() { received += available - socket->bytesAvailable(); }
    } counted { m_pSocket, m_pSocket->bytesAvailable(), m_nReceived };
    // Goes on until the reader needs more bytes, because the socket does not signal readyRead
    // again for bytes that have already arrived. A packet received in part is continued by the
    // next call.
    for (;;) {
        // Read into a buffer of the pool: one that is not handed on with a block goes back.
        CIMRawPacket packet;
        packet.body = m_bodies.take(kPooledBody);
        // Runs on every way out of the pass. After a block has been handed on, packet.body is
        // empty, since readInPlace has moved the buffer into the value.
        const auto giveBack = qScopeGuard([&] { m_bodies.keep(packet.body); });
        const CIMPacketFrameReader::Result result = m_reader.next(*m_pSocket, packet);
        if (result == CIMPacketFrameReader::NeedMore)
            return;
        if (result == CIMPacketFrameReader::Oversized) {
            qCWarning(lcKxFiletransfer,
                "CIMFileSession: packet header announces %u body bytes (type 0x%02x), more "
                "than %u; closing the session",
                m_reader.getHeader().getLength(),
                static_cast<unsigned char>(m_reader.getHeader().getType()),
                static_cast<unsigned>(m_reader.getMaxBodyLength()));
            m_reader.reset();
            // The socket itself has met no error, so the handler is called directly to report one
            // and end the loop.
            onTcpError(QAbstractSocket::UnknownSocketError);
            return;
        }
        const int n = packet.body.size();
        qCDebug(lcKxFiletransfer, "file header readed:%d,%d", n, int(packet.type));
        // A header without a body is a whole packet: nothing to check or dispatch.
        if (n == 0)
            continue;
        // The checksum travels high byte first: 0x12 and 0x34 read as 0x1234.
        const int received = (packet.crc[0] << 8) | packet.crc[1];
        qCDebug(lcKxFiletransfer, "crc is readed (data_crc=%d, calc_crc=%d) !!!!!!", received, 0);
        if (!CIMPacketFrame::crcAccepted(packet)) {
            unsigned char mine[2];
            CIMPacketFrame::crcBytes(packet.body.constData(), static_cast<uint32_t>(n), mine);
            qCDebug(lcKxFiletransfer, "crc is error (data_crc=%d, calc_crc=%d) !!!!!!", received,
                (mine[0] << 8) | mine[1]);
            // Drops just this packet. The reader has already consumed it whole, so the next pass
            // begins at the following header.
            continue;
        }
        // Comes after the checks, so neither a packet without a body nor one with a wrong checksum
        // postpones the silence timeout.
        markSignOfLife();
        _parsePacket(packet.body, n);
    }
}

// A body starts with two bytes of sequence number, high byte first, and one command byte; the
// message follows and may be empty. The bytes 00 01 02 are sequence 1, command 2, with no message.
void CIMFileSession::_parsePacket(QByteArray &packet, int n)
{
    if (n < 3 || packet.size() < n)
        return;
    const auto *bytes = reinterpret_cast<const unsigned char *>(packet.constData());
    const uint16_t seq = readUInt16BE(bytes);
    const uint8_t command = bytes[2];
    const char *message = packet.constData() + 3;
    const int length = n - 3;
    switch (command) {
    case FILE_CMD_SEND_FILE_RSP:
        _onIMSendFileRsp(message, length);
        break;
    case FILE_CMD_RECEIVE_FILE_RSP:
        _onIMReceiveFileRsp(message, length);
        break;
    case FILE_CMD_PULL_DATA_REQ:
        _onIMFilePullDataReq(seq, message, length);
        break;
    case FILE_CMD_PULL_DATA_RSP:
        // Gets the whole buffer rather than a pointer into it, because the handler takes the
        // buffer over. The pointers message and bytes are not to be used after this call.
        _onIMFilePullDataRsp(seq, packet);
        break;
    case FILE_CMD_FILE_STATE:
        _onFileState(message, length);
        break;
    case FILE_CMD_FILE_STATE_RSP:
        _onFileStateRsp(message, length);
        break;
    default:
        qCDebug(lcKxFiletransfer, "CIMFileSession: command %u ignored", command);
        break;
    }
}

// The common end of the handlers below. It names the session in the value, which the reads leave
// null, and queues a signal holding its own copy of the value, since the handler's local is gone
// by the time it is emitted.
template <typename Value>
void CIMFileSession::deliver(
    bool parsed, Value &value, void (CIMFileSession::*signal)(Value), const char *message)
{
    if (!parsed) {
        qCDebug(lcKxFiletransfer, "CIMFileSession: %s does not parse; dropped", message);
        return;
    }
    value.pSession = this;
    report([this, signal, value] { emit(this->*signal)(value); });
}

// Hands a signal over to the thread the session object lives in. Just the first report on an empty
// list posts an event, because emitReported takes all that have gathered by the time it runs. Ten
// packets read in one go can therefore cost a single wake-up, and their order is kept.
void CIMFileSession::report(std::function<void()> emitSignal)
{
    bool wake = false;
    {
        QMutexLocker lock(&m_reportMutex);
        wake = m_reports.empty();
        m_reports.push_back(std::move(emitSignal));
    }
    if (wake)
        QMetaObject::invokeMethod(
            this, [this] { emitReported(); }, Qt::QueuedConnection);
}

void CIMFileSession::emitReported()
{
    std::vector<std::function<void()>> reports;
    {
        QMutexLocker lock(&m_reportMutex);
        // Swapped out so that the signals are emitted without the lock held. The session thread
        // can go on reporting meanwhile; it finds the list empty and posts a new event. The local
        // vector also outlives the session if a receiver deletes it.
        reports.swap(m_reports);
    }
    // A receiver may delete the session; what it had not emitted yet goes with it.
    const QPointer<CIMFileSession> alive(this);
    for (const std::function<void()> &emitSignal : reports) {
        emitSignal();
        if (!alive)
            return;
    }
}

void CIMFileSession::_onIMSendFileRsp(const char *data, int n)
{
    CSendFileRsp rsp;
    // The value is passed by reference and looked at inside deliver, when the read has filled it,
    // so the order in which the arguments are evaluated does not matter.
    deliver(CIMFileMessages::read(data, n, rsp), rsp, &CIMFileSession::SendFileResponse,
        "IMSendFileRsp");
}

void CIMFileSession::_onIMReceiveFileRsp(const char *data, int n)
{
    CRecFileRsp rsp;
    deliver(CIMFileMessages::read(data, n, rsp), rsp, &CIMFileSession::RecvFileResponse,
        "IMReceiveFileRsp");
}

void CIMFileSession::_onFileState(const char *data, int n)
{
    CFileStateRsp rsp;
    deliver(CIMFileMessages::readFileState(data, n, rsp), rsp, &CIMFileSession::FileState,
        "IMFileState");
}

void CIMFileSession::_onFileStateRsp(const char *data, int n)
{
    CFileStateRsp rsp;
    deliver(CIMFileMessages::readFileStateRsp(data, n, rsp), rsp,
        &CIMFileSession::FileStateResponse, "IMFileStateRsp");
}

void CIMFileSession::_onIMFilePullDataReq(uint16_t seq, const char *data, int n)
{
    CDataReqRsp rsp;
    const bool parsed = CIMFileMessages::read(data, n, rsp);
    // Set after the read, which assigns the whole value and would overwrite it.
    rsp.nSeq = seq;
    deliver(parsed, rsp, &CIMFileSession::PullDataRequest, "IMFilePullDataReq");
}

void CIMFileSession::_onIMFilePullDataRsp(uint16_t seq, QByteArray &packet)
{
    // The block stays in the buffer it was read into, on its way to the file.
    CDataRspRsp rsp;
    // The message begins at 3, behind the sequence number and the command. If it does not parse,
    // the buffer stays in packet and returns to the pool from processReadyRead.
    const bool parsed = CIMFileMessages::readInPlace(packet, 3, rsp);
    if (parsed)
        m_bodies.keep(rsp.strData);
    rsp.nSeq = seq;
    deliver(parsed, rsp, &CIMFileSession::PullDataResponse, "IMFilePullDataRsp");
}

void CIMFileSession::onTcpConnected()
{
    qCDebug(lcKxFiletransfer, "CIMFileSession::onTcpConnected!");
    m_bConnected = true;
    // Silence is counted from the moment of connecting, so a server that never sends anything is
    // timed out as well when the check is on.
    markSignOfLife();
    report([this] { emit SessionConnected(this); });
}

void CIMFileSession::onTcpDisconnected()
{
    qCDebug(lcKxFiletransfer, "CIMFileSession::onTcpDisconnected!");
    m_bConnected = false;
    clearTicket();
    report([this] { emit SessionDisconnected(this); });
    endLoop();
}

// Besides the socket's own errors, it takes those raised by hand for a connect that lasted too
// long and for an oversized packet. When the server closes the connection, the socket signals an
// error first and the disconnect after it, so SessionError is reported before SessionDisconnected.
void CIMFileSession::onTcpError(QAbstractSocket::SocketError error)
{
    qCInfo(lcKxFiletransfer, "CIMFileSession::onTcpError:%d!", int(error));
    clearTicket();
    qCDebug(lcKxFiletransfer, "CIMFileSession::closeSocket!");
    m_bConnected = false;
    m_bClose = true;
    endLoop();
    report([this, error] { emit SessionError(this, int(error)); });
}
