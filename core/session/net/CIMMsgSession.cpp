#include "session/net/CIMMsgSession.h"

#include "runtime/CKxClock.h"
#include "runtime/CKxSecretMask.h"
#include "session/net/CIMPacketCipher.h"
#include "session/net/NetLog.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QTimer>

#include <limits>

namespace {
// The login command of the command table; queued logins of a lost connection are dropped.
constexpr int kLoginCommandType = 1;

// Debug output of the session. Every line is masked: received texts carry tokens and keys.
void debugLine(const QString &text)
{
    if (lcKxNet().isDebugEnabled())
        qCDebug(lcKxNet).noquote() << CKxSecretMask::mask(text);
}

} // namespace

CIMMsgSession::CIMMsgSession(QObject *parent)
    : QThread(parent), m_pSocket(nullptr), m_pTimer(nullptr), m_bCloseRequest(false),
      m_bConnectRequest(false), m_nLastHeartbeat(0), m_nLastDataReceived(0), m_nPort(0),
      m_bEncrypt(false), m_bInDisconnect(false), m_nTickMs(DEFAULT_TICK_MS),
      m_nHeartbeatMs(DEFAULT_HEARTBEAT_MS), m_nSilenceMs(DEFAULT_SILENCE_MS),
      m_nConnectWaitMs(DEFAULT_CONNECT_WAIT_MS), m_nMaxBodyLength(CIMPacketFrame::MAX_BODY_LENGTH)
{
    // Received texts cross to the dispatcher's thread by queued connection.
    qRegisterMetaType<std::string>("std::string");
}

CIMMsgSession::~CIMMsgSession()
{
    // The socket and timer live on the session thread and are deleted there when it ends.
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
    m_nLastDataReceived = 0;
    if (!isRunning())
        start();
}

void CIMMsgSession::requestClose()
{
    m_bCloseRequest = true;
}

void CIMMsgSession::addCmd(const std::string &text, int commandId, int commandType)
{
    CIMSessionCmd cmd;
    cmd.nCommandId = commandId;
    cmd.nCommandType = commandType;
    cmd.strData = text;
    m_cmdList.push(cmd);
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

qint64 CIMMsgSession::nowMs()
{
    return CKxClock::currentMSecsSinceEpoch();
}

bool CIMMsgSession::elapsedMoreThan(qint64 now, qint64 since, int limitMs)
{
    // Differences on the low 32 bits, so a wrap of the counter does not stall the checks.
    const uint32_t diff = static_cast<uint32_t>(now) - static_cast<uint32_t>(since);
    return diff > static_cast<uint32_t>(limitMs);
}

void CIMMsgSession::run()
{
    if (!m_pSocket) {
        m_pSocket = new QTcpSocket();
        connect(m_pSocket, &QTcpSocket::readyRead, this, &CIMMsgSession::processReadyRead,
                Qt::DirectConnection);
        connect(m_pSocket, &QTcpSocket::connected, this, &CIMMsgSession::SLOT_MsgSessionConnected,
                Qt::DirectConnection);
        connect(m_pSocket, &QTcpSocket::disconnected, this,
                &CIMMsgSession::SLOT_MsgSessionDisconnected, Qt::DirectConnection);
        connect(m_pSocket, &QAbstractSocket::errorOccurred, this,
                &CIMMsgSession::SLOT_MsgSessionError, Qt::DirectConnection);
    }
    if (!m_pTimer) {
        m_pTimer = new QTimer();
        connect(m_pTimer, &QTimer::timeout, this, &CIMMsgSession::EventTimer, Qt::DirectConnection);
    }
    m_pTimer->start(m_nTickMs);
    exec();

    delete m_pTimer;
    m_pTimer = nullptr;
    if (m_pSocket) {
        m_pSocket->disconnect(this);
        m_pSocket->abort();
        delete m_pSocket;
        m_pSocket = nullptr;
    }
}

void CIMMsgSession::EventTimer()
{
    if (m_pTimer && m_pTimer->interval() != m_nTickMs)
        m_pTimer->setInterval(m_nTickMs);

    if (m_bCloseRequest) {
        m_pSocket->disconnectFromHost();
        m_pSocket->abort();
        m_bCloseRequest = false;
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
            debugLine(QStringLiteral("m_pSocket->connectToHost!"));
            m_cmdList.clear();
            m_reader.reset();
            m_pSocket->connectToHost(host, port, QIODevice::ReadWrite,
                                     QAbstractSocket::AnyIPProtocol);
            if (!m_pSocket->waitForConnected(m_nConnectWaitMs)) {
                // A socket left half-open would swallow every later connect request.
                m_pSocket->abort();
                emit disconnected();
                return;
            }
        }
    }

    if (m_pSocket->state() != QAbstractSocket::ConnectedState)
        return;

    const qint64 now = nowMs();
    const qint64 lastData = m_nLastDataReceived;
    if (lastData != 0 && elapsedMoreThan(now, lastData, m_nSilenceMs)) {
        qCInfo(lcKxNet, "no heart to disconnect");
        SLOT_MsgSessionDisconnected();
    }

    CIMSessionCmd cmd;
    while (m_cmdList.pop(cmd)) {
        const char type = (m_bEncrypt && !cmd.strData.empty()) ? IM_PACKET_ENCRYPTED
                                                               : IM_PACKET_PLAIN;
        if (!packCmdData(type, cmd.strData))
            emit CommandSendFailed(cmd.nCommandId);
    }

    // After a silence close above there is no socket to beat on.
    if (m_pSocket->state() == QAbstractSocket::ConnectedState
        && elapsedMoreThan(now, m_nLastHeartbeat, m_nHeartbeatMs)) {
        sendCmdData(IM_PACKET_HEARTBEAT, nullptr, 0);
        m_nLastHeartbeat = now;
    }
}

bool CIMMsgSession::packCmdData(char type, const std::string &text)
{
    if (text.size() >= std::numeric_limits<uint32_t>::max() - 8)
        return false;
    const uint32_t n = static_cast<uint32_t>(text.size());
    if (m_bEncrypt && n > 0) {
        QByteArray body;
        CIMPacketCipher::Failure failure = CIMPacketCipher::None;
        if (!CIMPacketCipher::encrypt(sessionKey(), text.data(), n, body, &failure)) {
            debugLine(failure == CIMPacketCipher::Compress
                          ? QStringLiteral("CGZip::gzcompress error!")
                          : QStringLiteral("CCryptAes::aes_encrypt error!"));
            return false;
        }
        return sendCmdData(type, body.constData(), static_cast<uint32_t>(body.size()));
    }
    return sendCmdData(type, text.data(), n);
}

bool CIMMsgSession::sendCmdData(char type, const char *data, uint32_t n)
{
    const QByteArray packet = CIMPacketFrame::encode(type, data, n);
    const qint64 written = m_pSocket->write(packet);
    m_pSocket->flush();
    debugLine(QString::asprintf("------CIMMsgSession::sendCmdData:%u\r\n", n + 7));
    return written == qint64(n) + 7;
}

void CIMMsgSession::processReadyRead()
{
    debugLine(QStringLiteral("CIMMsgSession::processReadyRead"));
    m_reader.setMaxBodyLength(m_nMaxBodyLength);
    for (;;) {
        m_nLastDataReceived = nowMs();
        CIMRawPacket packet;
        const CIMPacketFrameReader::Result result = m_reader.next(*m_pSocket, packet);
        if (result == CIMPacketFrameReader::NeedMore)
            return;
        if (result == CIMPacketFrameReader::Oversized) {
            const QString line = QString::asprintf(
                "CIMMsgSession: packet header announces %u body bytes (type 0x%02x), more than "
                "%u; closing the connection",
                m_reader.getHeader().getLength(),
                static_cast<unsigned char>(m_reader.getHeader().getType()),
                static_cast<unsigned>(m_nMaxBodyLength));
            qCWarning(lcKxNet).noquote() << line;
            m_reader.reset();
            SLOT_MsgSessionDisconnected();
            return;
        }
        handlePacket(packet);
    }
}

void CIMMsgSession::handlePacket(const CIMRawPacket &packet)
{
    const int n = packet.body.size();
    if (n == 0 && (packet.type == IM_PACKET_HEARTBEAT || packet.type == IM_PACKET_HEARTBEAT_REPLY)) {
        m_nLastDataReceived = nowMs();
        return;
    }
    if (packet.type == IM_PACKET_ENCRYPT_SWITCH) {
        m_bEncrypt = n > 0 && packet.body.at(0) == IM_PACKET_ENCRYPTED;
        return;
    }
    uint16_t calculated = 0;
    if (!CIMPacketFrame::crcAccepted(packet, &calculated)) {
        debugLine(QString::asprintf("crc is error (data_crc=%d, calc_crc=%d) !!!!!!",
                                    packet.receivedCrc(), calculated));
        return;
    }
    std::string text;
    if (m_bEncrypt) {
        CIMPacketCipher::Failure failure = CIMPacketCipher::None;
        if (!CIMPacketCipher::decrypt(sessionKey(), packet.body.constData(),
                                      static_cast<uint32_t>(n), text, &failure)) {
            debugLine(failure == CIMPacketCipher::Decompress
                          ? QStringLiteral("CGZip::gzdecompress error!")
                          : QStringLiteral("CCryptAes::aes_decrypt error!"));
            return;
        }
    } else {
        text.assign(packet.body.constData(), static_cast<size_t>(n));
    }
    if (lcKxNet().isDebugEnabled())
        debugLine(QStringLiteral("emit CmdJsonDataReaded:") + QString::fromUtf8(text.c_str()));
    emit CmdJsonDataReaded(text);
}

void CIMMsgSession::SLOT_MsgSessionConnected()
{
    debugLine(QStringLiteral("CIMMsgSession::SLOT_MsgSessionConnected!"));
    {
        QMutexLocker lock(&m_stateMutex);
        m_strLocalAddress = m_pSocket->localAddress().toString();
    }
    // A login still queued from an earlier attempt; the dispatcher sends a fresh one.
    m_cmdList.removeType(kLoginCommandType);
    const char hello = IM_PACKET_ENCRYPTED;
    sendCmdData(IM_PACKET_HELLO, &hello, 1);
    m_nLastDataReceived = nowMs();
    emit connected();
}

void CIMMsgSession::SLOT_MsgSessionDisconnected()
{
    // abort() below emits the socket's disconnected() again while we are still here.
    if (m_bInDisconnect)
        return;
    m_bInDisconnect = true;
    debugLine(QStringLiteral("CIMMsgSession::SLOT_MsgSessionDisconnected!"));
    m_pSocket->disconnectFromHost();
    m_pSocket->abort();
    m_pSocket->close();
    m_bInDisconnect = false;
    emit disconnected();
}

void CIMMsgSession::SLOT_MsgSessionError(QAbstractSocket::SocketError code)
{
    debugLine(QString::asprintf("CIMMsgSession::SLOT_MsgSessionError:%d", int(code)));
    emit error(int(code));
    m_pSocket->disconnectFromHost();
    m_pSocket->abort();
}
