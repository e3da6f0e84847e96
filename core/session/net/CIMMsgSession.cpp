#include "session/net/CIMMsgSession.h"

#include "runtime/CKxClock.h"
#include "session/net/CIMPacketCodec.h"
#include "session/net/NetLog.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTimer>

#include <limits>
#include <utility>

namespace {
// The login command of the command table; queued logins of a lost connection are dropped.
constexpr int kLoginCommandType = 1;

// "Never" for the heartbeat and data times.
constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();

// What the socket buffers ahead of the reader. A bound keeps a flood (or a reader paused at the
// receive bound) in the kernel and at the server rather than in our memory.
constexpr qint64 kSocketReadBuffer = 256 * 1024;

// A packet buffer grown past this by one large packet is given back after it.
constexpr int kKeptPacketBuffer = 4 * 1024 * 1024;

// Bytes written ahead before the socket is flushed in the middle of a send.
constexpr qint64 kFlushBytes = 64 * 1024;

// Memory a queued report holds besides its text, for the receive bound.
constexpr qint64 kTextOverhead = qint64(sizeof(std::string)) + 16;

// Releases a semaphore when the call that holds it has run or has been discarded unrun.
struct CallDone
{
    explicit CallDone(QSemaphore *semaphore) : m_semaphore(semaphore) {}
    ~CallDone() { m_semaphore->release(); }
    CallDone(const CallDone &) = delete;
    CallDone &operator=(const CallDone &) = delete;
    QSemaphore *m_semaphore;
};

} // namespace

CIMMsgSession::CIMMsgSession(QObject *parent)
    : QThread(parent)
    , m_pSocket(nullptr)
    , m_pTimer(nullptr)
    , m_pConnectTimer(nullptr)
    , m_pEncryptionTimer(nullptr)
    , m_bAwaitingSwitch(false)
    , m_bCloseRequest(false)
    , m_bConnectRequest(false)
    , m_bConnecting(false)
    , m_nFlushedTo(0)
    , m_codec(new CIMPacketCodec)
    , m_nLastHeartbeat(kNoTime)
    , m_nLastDataReceived(kNoTime)
    , m_nPort(0)
    , m_bEncrypt(false)
    , m_bInDisconnect(false)
    , m_nTickMs(DEFAULT_TICK_MS)
    , m_nHeartbeatMs(DEFAULT_HEARTBEAT_MS)
    , m_nSilenceMs(DEFAULT_SILENCE_MS)
    , m_nConnectWaitMs(DEFAULT_CONNECT_WAIT_MS)
    , m_nEncryptionWaitMs(DEFAULT_ENCRYPTION_WAIT_MS)
    , m_nMaxBodyLength(CIMPacketFrame::MAX_BODY_LENGTH)
    , m_nReceiveBound(DEFAULT_RECEIVE_BOUND)
    , m_bSendPosted(false)
    , m_nUndelivered(0)
    , m_bReadPaused(false)
    , m_bResumePosted(false)
    , m_pThreadContext(nullptr)
    , m_bDelivering(false)
    , m_bDeliverAgain(false)
{
    // Received texts cross to the dispatcher's thread by queued connection.
    qRegisterMetaType<std::string>("std::string");
}

CIMMsgSession::~CIMMsgSession()
{
    // Nothing on the session thread blocks, so it ends at once, a pending connect included; the
    // socket and the timers are deleted there. Wake-ups still posted to this object go with it.
    quit();
    wait();
}

void CIMMsgSession::connectServer(const QString &host, quint16 port)
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_strHost = host;
        m_nPort = port;
    }
    m_bCloseRequest = false;
    m_bConnectRequest = true;
    m_nLastDataReceived = kNoTime;
    if (!isRunning())
        start();
}

void CIMMsgSession::requestClose()
{
    m_bCloseRequest = true;
}

void CIMMsgSession::addCmd(const std::string &text, int commandId, int commandType)
{
    // One wake-up for the texts queued until the session thread takes them.
    if (m_cmdList.push(commandType, commandId, text) && !m_bSendPosted.exchange(true)
        && !postToSessionThread([this] { sendNow(); }))
        m_bSendPosted = false; // not running yet: the first tick sends them
}

QString CIMMsgSession::getLocalAddress() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_strLocalAddress;
}

void CIMMsgSession::setSessionKey(const std::string &key)
{
    QMutexLocker lock(&m_stateMutex);
    m_strKey = key;
}

std::string CIMMsgSession::sessionKey() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_strKey;
}

qint64 CIMMsgSession::getUndeliveredBytes() const
{
    QMutexLocker lock(&m_handOverMutex);
    return m_nUndelivered;
}

bool CIMMsgSession::isReadingPaused() const
{
    QMutexLocker lock(&m_handOverMutex);
    return m_bReadPaused;
}

qint64 CIMMsgSession::nowMs()
{
    // The monotonic counter: a wall-clock stamp converts to local time, which reads the time
    // zone on every call, and these times are only ever compared.
    return CKxClock::monotonicMs();
}

bool CIMMsgSession::elapsedMoreThan(qint64 now, qint64 since, int limitMs)
{
    if (since == kNoTime)
        return true;
    // Differences on the low 32 bits, so a wrap of the counter does not stall the checks.
    const uint32_t diff = static_cast<uint32_t>(now) - static_cast<uint32_t>(since);
    return diff > static_cast<uint32_t>(limitMs);
}

bool CIMMsgSession::postToSessionThread(std::function<void()> call)
{
    QMutexLocker lock(&m_handOverMutex);
    if (!m_pThreadContext)
        return false;
    return QMetaObject::invokeMethod(m_pThreadContext, std::move(call), Qt::QueuedConnection);
}

bool CIMMsgSession::runTick()
{
    if (QThread::currentThread() == this) {
        EventTimer();
        return true;
    }
    {
        // A thread just started may not have set up its socket yet.
        QMutexLocker lock(&m_handOverMutex);
        while (!m_pThreadContext && isRunning())
            m_threadUp.wait(&m_handOverMutex, 10);
    }
    QSemaphore done;
    auto token = std::make_shared<CallDone>(&done);
    bool ran = false;
    const bool posted = postToSessionThread([this, token, &ran] {
        EventTimer();
        ran = true;
    });
    token.reset();
    if (!posted)
        return false;
    done.acquire();
    return ran;
}

void CIMMsgSession::run()
{
    QObject context;
    m_pSocket = new QTcpSocket();
    m_pSocket->setReadBufferSize(kSocketReadBuffer);
    connect(m_pSocket, &QTcpSocket::readyRead, &context, [this] { processReadyRead(); });
    connect(m_pSocket, &QTcpSocket::connected, &context, [this] { SLOT_MsgSessionConnected(); });
    connect(m_pSocket, &QTcpSocket::disconnected, &context,
            [this] { SLOT_MsgSessionDisconnected(); });
    connect(m_pSocket, &QAbstractSocket::errorOccurred, &context,
            [this](QAbstractSocket::SocketError code) { SLOT_MsgSessionError(code); });
    m_pTimer = new QTimer();
    connect(m_pTimer, &QTimer::timeout, &context, [this] { EventTimer(); });
    m_pConnectTimer = new QTimer();
    m_pConnectTimer->setSingleShot(true);
    connect(m_pConnectTimer, &QTimer::timeout, &context, [this] { connectTimedOut(); });
    m_pEncryptionTimer = new QTimer();
    m_pEncryptionTimer->setSingleShot(true);
    connect(m_pEncryptionTimer, &QTimer::timeout, &context, [this] { encryptionAnswered(false); });
    {
        QMutexLocker lock(&m_handOverMutex);
        m_pThreadContext = &context;
        m_threadUp.wakeAll();
    }

    m_pTimer->start(m_nTickMs);
    exec();

    {
        QMutexLocker lock(&m_handOverMutex);
        m_pThreadContext = nullptr;
        m_bResumePosted = false;
    }
    delete m_pTimer;
    m_pTimer = nullptr;
    delete m_pConnectTimer;
    m_pConnectTimer = nullptr;
    delete m_pEncryptionTimer;
    m_pEncryptionTimer = nullptr;
    m_pSocket->disconnect();
    m_pSocket->abort();
    delete m_pSocket;
    m_pSocket = nullptr;
}

bool CIMMsgSession::endConnectWait()
{
    if (!m_bConnecting)
        return false;
    m_bConnecting = false;
    m_pConnectTimer->stop();
    return true;
}

void CIMMsgSession::EventTimer()
{
    if (m_pTimer->interval() != m_nTickMs)
        m_pTimer->setInterval(m_nTickMs);

    if (m_bCloseRequest) {
        // Aborting a connect under way emits no disconnected of the socket's own.
        const bool wasConnecting = endConnectWait();
        m_pSocket->disconnectFromHost();
        m_pSocket->abort();
        m_bCloseRequest = false;
        if (wasConnecting)
            report(Report::Disconnected);
        return;
    }

    if (m_bConnectRequest.exchange(false)) {
        QString host;
        quint16 port = 0;
        {
            QMutexLocker lock(&m_stateMutex);
            host = m_strHost;
            port = m_nPort;
        }
        if (m_pSocket->state() == QAbstractSocket::UnconnectedState && !host.isEmpty()) {
            KX_NET_DEBUG("m_pSocket->connectToHost!");
            m_cmdList.clear();
            m_reader.reset();
            // The rest follows from the socket's connected or errorOccurred, or the wait ends.
            m_bConnecting = true;
            m_pConnectTimer->start(m_nConnectWaitMs);
            m_pSocket->connectToHost(host, port, QIODevice::ReadWrite,
                                     QAbstractSocket::AnyIPProtocol);
            return;
        }
    }

    if (m_pSocket->state() != QAbstractSocket::ConnectedState)
        return;

    const qint64 now = nowMs();
    // While reading waits for the texts to be taken, the server's bytes wait unread.
    const qint64 lastData = m_nLastDataReceived;
    if (!m_bReadPaused && lastData != kNoTime && elapsedMoreThan(now, lastData, m_nSilenceMs)) {
        qCInfo(lcKxNet, "no heart to disconnect");
        SLOT_MsgSessionDisconnected();
    }

    sendQueued();

    // After a silence close above there is no socket to beat on.
    if (m_pSocket->state() == QAbstractSocket::ConnectedState
        && elapsedMoreThan(now, m_nLastHeartbeat, m_nHeartbeatMs)) {
        sendCmdData(IM_PACKET_HEARTBEAT, nullptr, 0);
        m_nLastHeartbeat = now;
    }
    flush();
}

void CIMMsgSession::flush()
{
    m_pSocket->flush();
    m_nFlushedTo = 0;
}

void CIMMsgSession::connectTimedOut()
{
    if (!endConnectWait())
        return;
    KX_NET_DEBUG("CIMMsgSession: no connection within %d ms", int(m_nConnectWaitMs));
    // A socket left half-open would swallow every later connect request.
    m_pSocket->abort();
    report(Report::Disconnected);
}

void CIMMsgSession::sendQueued()
{
    using Entry = CIMSessionCmdBatch::Entry;
    // The flag and the key change on this thread only, or stay as they are for a batch.
    const bool encrypt = m_bEncrypt;
    const std::string key = encrypt ? sessionKey() : std::string();
    while (m_cmdList.takeAll(m_sending)) {
        const std::vector<Entry> &entries = m_sending.entries();
        size_t i = 0;
        while (i < entries.size()) {
            const Entry &first = entries[i];
            if (first.bTooLong) {
                report(Report::SendFailed, first.nCommandId);
                ++i;
                continue;
            }
            if (encrypt && first.nLength > 0) {
                if (!sendEncrypted(IM_PACKET_ENCRYPTED, m_sending.text(first), first.nLength, key))
                    report(Report::SendFailed, first.nCommandId);
                ++i;
                continue;
            }
            // Plain packets are framed where their texts lie, back to back in the buffer, and
            // a run of them goes to the socket in one write.
            size_t end = i;
            qint64 bytes = 0;
            while (end < entries.size() && bytes < kFlushBytes) {
                const Entry &e = entries[end];
                if (e.bTooLong || (encrypt && e.nLength > 0))
                    break;
                CIMPacketFrame::seal(IM_PACKET_PLAIN, m_sending.packet(e), e.nLength);
                KX_NET_DEBUG("------CIMMsgSession::sendCmdData:%u\r\n", e.nLength + 7);
                bytes += qint64(e.nLength) + 7;
                ++end;
            }
            if (!writeBytes(m_sending.packet(first), bytes))
                for (size_t k = i; k < end; ++k)
                    report(Report::SendFailed, entries[k].nCommandId);
            i = end;
        }
    }
    m_sending.clear();
}

void CIMMsgSession::sendNow()
{
    // Texts queued from here on need a wake-up of their own, unless taken below.
    m_bSendPosted = false;
    // A close or a connect waiting for the tick goes first; the tick sends after it.
    if (m_bCloseRequest || m_bConnectRequest
        || m_pSocket->state() != QAbstractSocket::ConnectedState)
        return;
    sendQueued();
    flush();
}

bool CIMMsgSession::packCmdData(char type, const std::string &text)
{
    if (text.size() >= std::numeric_limits<uint32_t>::max() - 8)
        return false;
    const uint32_t n = static_cast<uint32_t>(text.size());
    if (m_bEncrypt && n > 0)
        return sendEncrypted(type, text.data(), n, sessionKey());
    return sendCmdData(type, text.data(), n);
}

bool CIMMsgSession::sendEncrypted(char type, const char *text, uint32_t n, const std::string &key)
{
    CIMPacketCipher::Failure failure = CIMPacketCipher::None;
    if (!m_codec->encodePacket(type, text, n, true, key, &failure)) {
        if (failure == CIMPacketCipher::Compress)
            KX_NET_DEBUG("CGZip::gzcompress error!");
        else
            KX_NET_DEBUG("CCryptAes::aes_encrypt error!");
        return false;
    }
    KX_NET_DEBUG("------CIMMsgSession::sendCmdData:%u\r\n", m_codec->packetSize());
    return writeBytes(m_codec->packetData(), m_codec->packetSize());
}

bool CIMMsgSession::sendCmdData(char type, const char *data, uint32_t n)
{
    if (!m_codec->encodePacket(type, data, n, false, std::string()))
        return false;
    KX_NET_DEBUG("------CIMMsgSession::sendCmdData:%u\r\n", n + 7);
    return writeBytes(m_codec->packetData(), m_codec->packetSize());
}

bool CIMMsgSession::writeBytes(const char *data, qint64 n)
{
    // Flushed after the packets of a tick or a wake-up, and on the way when they are many.
    const qint64 written = m_pSocket->write(data, n);
    // Many texts at once go out while the later ones are still framed; a full socket is not
    // asked again for every packet.
    if (m_pSocket->bytesToWrite() > m_nFlushedTo + kFlushBytes) {
        m_pSocket->flush();
        m_nFlushedTo = m_pSocket->bytesToWrite();
    }
    return written == n;
}

void CIMMsgSession::processReadyRead()
{
    KX_NET_DEBUG("CIMMsgSession::processReadyRead");
    // Any arriving data counts as a sign of life, read or not.
    m_nLastDataReceived = nowMs();
    if (!m_bReadPaused)
        readPackets(false);
}

void CIMMsgSession::readPackets(bool pastTheBound)
{
    m_reader.setMaxBodyLength(m_nMaxBodyLength);
    // One packet reused: its body keeps its buffer from packet to packet.
    CIMRawPacket &packet = m_packet;
    for (;;) {
        const CIMPacketFrameReader::Result result = m_reader.next(*m_pSocket, packet);
        if (result == CIMPacketFrameReader::NeedMore)
            return;
        if (result == CIMPacketFrameReader::Oversized) {
            qCWarning(lcKxNet,
                      "CIMMsgSession: packet header announces %u body bytes (type 0x%02x), more "
                      "than %u; closing the connection",
                      m_reader.getHeader().getLength(),
                      static_cast<unsigned char>(m_reader.getHeader().getType()),
                      static_cast<unsigned>(m_nMaxBodyLength));
            m_reader.reset();
            SLOT_MsgSessionDisconnected();
            return;
        }
        const bool below = handlePacket(packet);
        if (packet.body.capacity() > kKeptPacketBuffer)
            packet.body = QByteArray(); // one huge packet does not pin its memory
        if (!below && !pastTheBound)
            return;
    }
}

bool CIMMsgSession::handlePacket(CIMRawPacket &packet)
{
    const int n = packet.body.size();
    if (n == 0 && (packet.type == IM_PACKET_HEARTBEAT || packet.type == IM_PACKET_HEARTBEAT_REPLY)) {
        m_nLastDataReceived = nowMs();
        return true;
    }
    if (packet.type == IM_PACKET_ENCRYPT_SWITCH) {
        m_bEncrypt = n > 0 && packet.body.at(0) == IM_PACKET_ENCRYPTED;
        if (m_bAwaitingSwitch)
            encryptionAnswered(true);
        return true;
    }
    uint16_t calculated = 0;
    if (!CIMPacketFrame::crcAccepted(packet, &calculated)) {
        KX_NET_DEBUG("crc is error (data_crc=%d, calc_crc=%d) !!!!!!", packet.receivedCrc(),
                     calculated);
        return true;
    }
    std::string text;
    if (m_bEncrypt) {
        CIMPacketCipher::Failure failure = CIMPacketCipher::None;
        if (!m_codec->decrypt(sessionKey(), packet.body.constData(), static_cast<uint32_t>(n),
                              text, &failure)) {
            if (failure == CIMPacketCipher::Decompress)
                KX_NET_DEBUG("CGZip::gzdecompress error!");
            else
                KX_NET_DEBUG("CCryptAes::aes_decrypt error!");
            return true;
        }
    } else {
        text.assign(packet.body.constData(), static_cast<size_t>(n));
    }
    KX_NET_DEBUG_MASKED("emit CmdJsonDataReaded:%s", text.c_str());
    return handOver(Report{Report::Text, 0, std::move(text)});
}

void CIMMsgSession::report(Report::Kind kind, int value)
{
    handOver(Report{kind, value, std::string()});
}

bool CIMMsgSession::handOver(Report &&report)
{
    bool wake = false;
    bool below = true;
    {
        QMutexLocker lock(&m_handOverMutex);
        wake = m_received.empty();
        m_nUndelivered += qint64(report.text.capacity()) + kTextOverhead;
        m_received.push_back(std::move(report));
        if (m_nUndelivered > m_nReceiveBound) {
            m_bReadPaused = true;
            below = false;
        }
    }
    if (wake)
        QMetaObject::invokeMethod(this, [this] { deliverReceived(); }, Qt::QueuedConnection);
    return below;
}

void CIMMsgSession::deliverReceived()
{
    if (m_bDelivering) {
        // A receiver ran an event loop; the outer pass posts the rest once it is done.
        m_bDeliverAgain = true;
        return;
    }
    m_bDelivering = true;
    std::vector<Report> batch;
    {
        QMutexLocker lock(&m_handOverMutex);
        batch.swap(m_received);
        m_nUndelivered = 0;
        if (m_bReadPaused && !m_bResumePosted && m_pThreadContext) {
            m_bResumePosted = true;
            QMetaObject::invokeMethod(m_pThreadContext, [this] { resumeReading(); },
                                      Qt::QueuedConnection);
        }
    }
    // A receiver may delete the session; the rest of the batch goes with it.
    const QPointer<CIMMsgSession> alive(this);
    for (const Report &r : batch) {
        switch (r.kind) {
        case Report::Text:
            emit CmdJsonDataReaded(r.text);
            break;
        case Report::Connected:
            emit connected();
            break;
        case Report::Disconnected:
            emit disconnected();
            break;
        case Report::Error:
            emit error(r.value);
            break;
        case Report::SendFailed:
            emit CommandSendFailed(r.value);
            break;
        }
        if (!alive)
            return;
    }
    m_bDelivering = false;
    if (std::exchange(m_bDeliverAgain, false))
        QMetaObject::invokeMethod(this, [this] { deliverReceived(); }, Qt::QueuedConnection);
}

void CIMMsgSession::resumeReading()
{
    {
        QMutexLocker lock(&m_handOverMutex);
        m_bReadPaused = false;
        m_bResumePosted = false;
    }
    // The wait for the texts to be taken is not the server's silence.
    m_nLastDataReceived = nowMs();
    if (m_pSocket->state() == QAbstractSocket::ConnectedState)
        readPackets(false);
}

void CIMMsgSession::SLOT_MsgSessionConnected()
{
    endConnectWait();
    m_reader.reset();
    KX_NET_DEBUG("CIMMsgSession::SLOT_MsgSessionConnected!");
    {
        QMutexLocker lock(&m_stateMutex);
        m_strLocalAddress = m_pSocket->localAddress().toString();
    }
    // A command is written whole and at once: with Nagle's algorithm the end of one written
    // while an earlier packet is unacknowledged waited for the server's delayed acknowledgement,
    // tens of milliseconds for a text that took microseconds to frame.
    m_pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // A login still queued from an earlier attempt; the dispatcher sends a fresh one.
    m_cmdList.removeType(kLoginCommandType);
    const char hello = IM_PACKET_ENCRYPTED;
    sendCmdData(IM_PACKET_HELLO, &hello, 1);
    flush();
    m_nLastDataReceived = nowMs();
    const int waitMs = m_nEncryptionWaitMs;
    if (waitMs <= 0) {
        report(Report::Connected);
        return;
    }
    m_bAwaitingSwitch = true;
    m_pEncryptionTimer->start(waitMs);
}

void CIMMsgSession::encryptionAnswered(bool answered)
{
    if (!m_bAwaitingSwitch)
        return;
    m_bAwaitingSwitch = false;
    m_pEncryptionTimer->stop();
    if (!answered)
        qCWarning(lcKxNet,
            "the server did not answer the request for encryption within %d ms; "
            "the login goes out %s",
            int(m_nEncryptionWaitMs), m_bEncrypt ? "encrypted as before" : "unencrypted");
    else if (!m_bEncrypt)
        qCWarning(lcKxNet,
            "the server does not encrypt this connection; the login goes out "
            "unencrypted");
    report(Report::Connected);
}

void CIMMsgSession::SLOT_MsgSessionDisconnected()
{
    // abort() below emits the socket's disconnected() again while we are still here.
    if (m_bInDisconnect)
        return;
    m_bInDisconnect = true;
    KX_NET_DEBUG("CIMMsgSession::SLOT_MsgSessionDisconnected!");
    // A connection lost before its 'g' was never reported as made.
    m_bAwaitingSwitch = false;
    m_pEncryptionTimer->stop();
    // What the server sent before the connection ended is still delivered, past the bound.
    readPackets(true);
    m_pSocket->disconnectFromHost();
    m_pSocket->abort();
    m_pSocket->close();
    m_bInDisconnect = false;
    report(Report::Disconnected);
}

void CIMMsgSession::SLOT_MsgSessionError(QAbstractSocket::SocketError code)
{
    KX_NET_DEBUG("CIMMsgSession::SLOT_MsgSessionError:%d", int(code));
    // A connect that fails ends as one whose wait runs out.
    const bool wasConnecting = endConnectWait();
    // A server that closes after its last texts raises this before disconnected: the texts
    // still buffered are delivered before the abort drops them.
    if (!wasConnecting)
        readPackets(true);
    report(Report::Error, int(code));
    m_pSocket->disconnectFromHost();
    m_pSocket->abort();
    if (wasConnecting)
        report(Report::Disconnected);
}
