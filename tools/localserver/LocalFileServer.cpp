/*
 * Runs the listener's connections and the transfers on them. Bytes read from a socket are cut into
 * packets, checked and decoded by the connection, which hands each good message to the server; the
 * server picks a handler by command and by the role that the connection's first accepted request
 * gave it. Offline uploads are pulled block by block into the store and offline downloads read
 * from it, while online transfers pass between two connections through a shared relay entry keyed
 * by task id. Answers go back through one framing path that applies the failure switches. A send
 * can close a connection and run the close handler at once, so shared state is settled first.
 */
#include "LocalFileServer.h"

#include "LocalConnections.h"
#include "LocalFrame.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// The first byte of a packet names its type. A data packet is a 5-byte header, a body and a 2-byte
// CRC; a heartbeat is the header alone.
const char kDataPacket = '!';
const char kHeartbeatPacket = 'd';

void serverLog(const QString &line)
{
    // Never the bodies: send requests carry the user's token.
    std::fprintf(stderr, "kx-localserver: file: %s\n", qPrintable(line));
}

// At most the first 16 bytes are shown, so a bad 64 KiB block does not fill the log.
QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.left(16).toHex(' '));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Connection

CLocalFileConnection::CLocalFileConnection(CLocalFileServer *server, QTcpSocket *socket, int id)
    : QObject(server)
    , m_pServer(server)
    , m_pSocket(socket)
    , m_nId(id)
    , m_pWrites(
          new CLocalWriteQueue(this, [this](const QByteArray &bytes) { return writeOut(bytes); }))
{
    // The socket becomes a child of the connection, which is itself a child of the server, so
    // deleting either owner takes the socket along.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &CLocalFileConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &CLocalFileConnection::closed);
    // The interval is read once, here: changing it later affects only connections accepted
    // afterwards.
    if (server->m_nHeartbeatMs > 0) {
        m_pHeartbeat = new QTimer(this);
        connect(m_pHeartbeat, &QTimer::timeout, this, &CLocalFileConnection::sendHeartbeat);
        m_pHeartbeat->start(server->m_nHeartbeatMs);
    }
}

CLocalFileConnection::~CLocalFileConnection() = default;

bool CLocalFileConnection::isOpen() const
{
    // The QPointer turns null when the socket is destroyed, so this can still be called on a
    // connection that outlived its socket.
    return m_pSocket && m_pSocket->state() == QAbstractSocket::ConnectedState;
}

int CLocalFileConnection::countPackets(char type) const
{
    return CLocalPacket::countType(m_packets, type);
}

int CLocalFileConnection::countMessages(int command) const
{
    int n = 0;
    for (const CLocalFileMessage &m : m_messages)
        n += m.command == command ? 1 : 0;
    return n;
}

// One call may find several packets, or only a part of one. The loop takes out every whole packet,
// and the rest waits in the parser for the next read.
void CLocalFileConnection::onReadyRead()
{
    const bool keep = m_pServer->m_bKeepReceived;
    if (keep) {
        const QByteArray bytes = m_pSocket->readAll();
        m_raw.append(bytes);
        m_parser.append(bytes);
    } else {
        // Nothing received is kept: the packets are read where they lie.
        m_parser.setBodyViews(true);
        m_parser.readFrom(*m_pSocket);
    }
    // Batching lasts for this one read: block answers produced while its packets are handled are
    // collected in m_batch and leave together in flushBatch().
    m_bBatching = m_pServer->m_failures.windowOutOfOrder;
    for (;;) {
        CLocalPacket packet;
        const CLocalFrameParser::Result r = m_parser.next(packet);
        if (r == CLocalFrameParser::NeedMore)
            break;
        if (r == CLocalFrameParser::TooLong) {
            // The announced length is read from the parser before clear() drops it. After such a
            // header the start of the next packet cannot be found, so the connection ends instead
            // of skipping ahead.
            m_pServer->recordError(this,
                QStringLiteral("a header announces %1 body bytes").arg(m_parser.pendingLength()));
            m_parser.clear();
            close();
            break;
        }
        if (keep)
            m_packets.append(packet);
        handlePacket(packet);
    }
    m_bBatching = false;
    flushBatch();
}

// The checks run from the outside in: CRC, type, room for the fixed fields, known command, then
// the message itself. A packet that fails one is recorded and dropped, but the connection stays
// open and its state is unchanged.
void CLocalFileConnection::handlePacket(const CLocalPacket &packet)
{
    if (!packet.crcOk) {
        m_pServer->recordError(this,
            QStringLiteral("packet '%1' of %2 bytes with a bad CRC %3")
                .arg(QChar(packet.type))
                .arg(packet.body.size())
                .arg(packet.crc, 4, 16, QLatin1Char('0')));
        return;
    }
    if (packet.type == kHeartbeatPacket) {
        if (!packet.body.isEmpty())
            m_pServer->recordError(this,
                QStringLiteral("a heartbeat with a body of %1 bytes").arg(packet.body.size()));
        return;
    }
    if (packet.type != kDataPacket) {
        m_pServer->recordError(this,
            QStringLiteral("unknown packet type 0x%1")
                .arg(uint8_t(packet.type), 2, 16, QLatin1Char('0')));
        return;
    }
    // Two bytes of sequence number and one of command come before the message. The message may be
    // empty, so 3 bytes pass this check and it is left to the decoder to judge.
    if (packet.body.size() < 3) {
        m_pServer->recordError(this,
            QStringLiteral("a data body of %1 bytes has no room for "
                           "its sequence number and command")
                .arg(packet.body.size()));
        return;
    }
    const auto *b = reinterpret_cast<const uint8_t *>(packet.body.constData());
    // The sequence number is big-endian: the bytes 01 2C give 300.
    const uint16_t seq = uint16_t((b[0] << 8) | b[1]);
    const int command = b[2];
    // Only the commands a client may send are listed. PullDataReq and PullDataRsp both appear
    // because either side can be the one that pulls: the server for an offline upload, the client
    // for a download.
    if (command != LocalFile::SendFileReq && command != LocalFile::ReceiveFileReq
        && command != LocalFile::PullDataReq && command != LocalFile::PullDataRsp
        && command != LocalFile::FileState) {
        m_pServer->recordError(
            this, QStringLiteral("unknown command %1 from a client").arg(command));
        return;
    }
    CLocalFileMessage message;
    QString error;
    // The message read where it lies in the body; its fields come out as copies.
    const QByteArray bytes
        = QByteArray::fromRawData(packet.body.constData() + 3, packet.body.size() - 3);
    if (!CLocalFileWire::decode(command, bytes, message, &error)) {
        // This text reaches the log, the error list and a signal, so a broken send request is only
        // named and not dumped. For the others the dump skips the 3 fixed bytes and begins with
        // the message.
        m_pServer->recordError(this,
            error
                + QStringLiteral(" (message starts %1)")
                      .arg(command == LocalFile::SendFileReq ? QStringLiteral("[send request]")
                                                             : hexText(packet.body.mid(3))));
        return;
    }
    message.seq = seq;
    if (m_pServer->m_bKeepReceived)
        m_messages.append(message);
    // Listeners hear of the message before the server acts on it, so a slot connected directly can
    // still change a failure switch that applies to the answer.
    emit messageReceived(message);
    m_pServer->handle(this, message);
}

void CLocalFileConnection::sendMessage(uint16_t seq, const CLocalFileMessage &message)
{
    // Built in one buffer: room for the header, the sequence number, the command, the message;
    // the header and the CRC are filled in when it goes.
    QByteArray frame;
    // The 10 extra bytes are 5 of header, 2 of sequence number, 1 of command and 2 of CRC.
    frame.reserve(CLocalFileWire::sizeHint(message) + 10);
    frame.append(5, '\0');
    frame.append(char(seq >> 8)).append(char(seq & 0xFF)).append(char(message.command));
    QString error;
    if (!CLocalFileWire::encodeTo(message, frame, &error)) {
        serverLog(QStringLiteral("cannot encode an answer: %1").arg(error));
        return;
    }
    // Only block answers are held back. Any other message sent during the same read goes out at
    // once and so overtakes the held blocks.
    if (m_bBatching && message.command == LocalFile::PullDataRsp) {
        m_batch.append(frame);
        return;
    }
    sendFrame(frame);
}

// The block must be the last field, because its bytes are appended after the encoded message. True
// means the frame was sent or put in the batch; on false nothing has left and the caller may
// answer in another way.
bool CLocalFileConnection::sendBlockAnswer(
    uint16_t seq, const CLocalFileMessage &message, int length, const BlockReader &readInto)
{
    // As sendMessage, the block read into its place at the end of the message rather than
    // read, copied into the message and copied again into the frame.
    QByteArray frame;
    // Besides the 10 fixed bytes this leaves 10 for the tag and length of the block, so the frame
    // need not grow and be copied while the block is added.
    frame.reserve(CLocalFileWire::sizeHint(message) + 20 + length);
    frame.append(5, '\0');
    frame.append(char(seq >> 8)).append(char(seq & 0xFF)).append(char(message.command));
    QString error;
    if (!CLocalFileWire::encodeTo(message, frame, &error)) {
        serverLog(QStringLiteral("cannot encode an answer: %1").arg(error));
        return false;
    }
    // The tag of a length-delimited Protocol Buffers field: the field number shifted left by 3,
    // with wire type 2. A field number of 5, for example, would give 42. The length follows as a
    // varint; 65536 takes 3 bytes.
    frame.append(CLocalFileWire::varint((quint64(LocalFile::PDR_DATA) << 3) | 2));
    frame.append(CLocalFileWire::varint(quint64(length)));
    const int at = frame.size();
    frame.resize(at + length);
    if (!readInto(frame.data() + at, length))
        return false;
    if (m_bBatching) {
        m_batch.append(frame);
        return true;
    }
    sendFrame(frame);
    return true;
}

void CLocalFileConnection::flushBatch()
{
    // Last first, so the client sees the blocks of one window out of order.
    while (!m_batch.isEmpty()) {
        QByteArray frame = m_batch.takeLast();
        sendFrame(frame);
    }
}

// The body is not checked, so a test can send one without a sequence number or with a message that
// does not decode; it still gets a proper header and CRC.
void CLocalFileConnection::sendBody(const QByteArray &body)
{
    QByteArray frame(5, '\0');
    frame.append(body);
    sendFrame(frame);
}

// The frame must begin with 5 spare bytes and have no CRC yet. It is changed in place, so a frame
// can go through here only once.
void CLocalFileConnection::sendFrame(QByteArray &frame)
{
    const CLocalFileFailures &f = m_pServer->m_failures;
    if (f.silent)
        return;
    // The header replaces the first packet, whose own content is lost; later packets go out as
    // usual.
    if (!m_bFirstPacketSent && f.oversizedHeader > 0) {
        m_bFirstPacketSent = true;
        writeFrame(CLocalFrame::header(kDataPacket, f.oversizedHeader));
        return;
    }
    m_bFirstPacketSent = true;
    // The size is taken before the CRC is appended. A message of 20 bytes makes a frame of 28: the
    // header announces 23, the CRC covers those 23, and 30 bytes are written.
    const int n = frame.size() - 5;
    const QByteArray header = CLocalFrame::header(kDataPacket, uint32_t(n));
    std::memcpy(frame.data(), header.constData(), 5);
    uint16_t crc = CLocalFrame::crc16(frame.constData() + 5, n);
    if (f.zeroCrc)
        crc = 0;
    else if (f.corruptCrc)
        crc ^= 0x5A5A;
    frame.append(char(crc >> 8)).append(char(crc & 0xFF));
    writeFrame(frame);
}

// Heartbeats bypass sendFrame(), which would add a CRC. They therefore do not count as the first
// packet for oversizedHeader, but merging and splitting still apply to them.
void CLocalFileConnection::sendHeartbeat()
{
    if (m_pServer->m_failures.silent)
        return;
    writeFrame(CLocalFrame::header(kHeartbeatPacket, 0));
}

void CLocalFileConnection::sendOversizedHeader(uint32_t length)
{
    sendRaw(CLocalFrame::header(kDataPacket, length));
}

// The switches are read for each write, so a test may change them between two packets of one
// connection.
void CLocalFileConnection::writeFrame(const QByteArray &bytes)
{
    const CLocalFileFailures &f = m_pServer->m_failures;
    m_pWrites->write(bytes, f.mergeWrites, f.splitChunk);
}

void CLocalFileConnection::flushMerged()
{
    m_pWrites->flushHeld();
}

void CLocalFileConnection::sendRaw(const QByteArray &bytes)
{
    m_pWrites->enqueue(bytes);
}

// Called by the write queue for each piece it lets go. False means the socket is gone or the
// connection has been cut, and nothing more can be written.
bool CLocalFileConnection::writeOut(const QByteArray &bytes)
{
    if (!m_pSocket || m_bCut)
        return false;
    const qint64 limit = m_pServer->m_failures.dropAfterBytes;
    // Reaching the limit exactly also cuts. With a limit of 1000 and 900 bytes already written, a
    // piece of 300 is shortened to 100 and the connection ends; m_bCut then stops later pieces.
    const bool cut = limit > 0 && m_nWritten + bytes.size() >= limit;
    const QByteArray out = cut ? bytes.left(int(limit - m_nWritten)) : bytes;
    m_nWritten += m_pSocket->write(out);
    m_pSocket->flush();
    if (cut) {
        m_bCut = true;
        serverLog(QStringLiteral("connection %1 cut after %2 bytes").arg(m_nId).arg(limit));
        // What was written still goes out, then the connection ends.
        m_pSocket->disconnectFromHost();
    }
    return !cut;
}

// Queued writes are dropped first so that none follows the abort. An abort discards unsent bytes
// and can emit disconnected at once, so the server's onClosed() may have run before this returns.
void CLocalFileConnection::close()
{
    m_pWrites->clear();
    if (m_pSocket)
        m_pSocket->abort();
}

// ---------------------------------------------------------------------------------------------
// Server

CLocalFileServer::CLocalFileServer(QObject *parent)
    : QObject(parent)
    , m_pServer(new QTcpServer(this))
{
    connect(m_pServer, &QTcpServer::newConnection, this, &CLocalFileServer::onNewConnection);
}

// Left to QObject, the connections would be deleted as children in the base destructor, after the
// server's own members are destroyed.
CLocalFileServer::~CLocalFileServer()
{
    // The connections go before the store and its folder.
    for (const QPointer<CLocalFileConnection> &c : m_connections)
        delete c.data();
}

bool CLocalFileServer::openStore(const QString &dir, QString *error)
{
    return m_store.open(dir, error);
}

// A store opened by openStore() is kept. Otherwise a temporary folder is made and held in
// m_tempStore, because QTemporaryDir removes the folder when it is destroyed.
bool CLocalFileServer::ensureStore()
{
    if (m_store.isOpen())
        return true;
    m_tempStore = std::make_unique<QTemporaryDir>();
    QString error;
    if (!m_tempStore->isValid() || !m_store.open(m_tempStore->path(), &error)) {
        serverLog(QStringLiteral("no file store: %1").arg(error));
        return false;
    }
    return true;
}

// Only the loopback address is bound. With port 0 the system picks a free port, which port() then
// reports.
bool CLocalFileServer::listen(quint16 port)
{
    return ensureStore() && m_pServer->listen(QHostAddress::LocalHost, port);
}

bool CLocalFileServer::listenDescriptor(qintptr socketDescriptor)
{
    return ensureStore() && m_pServer->setSocketDescriptor(socketDescriptor);
}

void CLocalFileServer::pauseAccepting()
{
    m_pServer->pauseAccepting();
}

void CLocalFileServer::resumeAccepting()
{
    m_pServer->resumeAccepting();
}

quint16 CLocalFileServer::port() const
{
    return m_pServer->serverPort();
}

void CLocalFileServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so they are taken until none is left.
    while (QTcpSocket *socket = m_pServer->nextPendingConnection()) {
        ++m_nAccepted;
        // A refused connection still counts as accepted and uses up a number, so the ids of later
        // connections can have gaps.
        if (m_failures.refuse) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *c = new CLocalFileConnection(this, socket, m_nAccepted);
        connect(c, &CLocalFileConnection::closed, this, [this, c] { onClosed(c); });
        // Closing does not remove the entry or delete the connection, so what it received can
        // still be read afterwards.
        m_connections.append(c);
        emit connectionAccepted(c);
    }
}

QList<CLocalFileConnection *> CLocalFileServer::connections() const
{
    return liveConnections(m_connections);
}

CLocalFileConnection *CLocalFileServer::lastConnection() const
{
    return lastLiveConnection(m_connections);
}

void CLocalFileServer::dropAll()
{
    for (const QPointer<CLocalFileConnection> &c : m_connections)
        if (c)
            c->close();
}

// Recording does not end the connection; a caller that wants that closes it itself. Without a
// connection the error is filed under number 0.
void CLocalFileServer::recordError(CLocalFileConnection *c, const QString &text)
{
    const QString line = QStringLiteral("connection %1: %2").arg(c ? c->id() : 0).arg(text);
    serverLog(QStringLiteral("protocol error: ") + line);
    m_errors.append(line);
    emit protocolError(line);
}

void CLocalFileServer::handle(CLocalFileConnection *c, const CLocalFileMessage &m)
{
    // When one side stops a relay, blocks and requests of the other may still be on their way.
    // They are dropped here, since the handlers would record them as protocol errors.
    if (c->m_eRole == CLocalFileConnection::Ended)
        return;
    switch (m.command) {
    case LocalFile::SendFileReq:
        onSendFileReq(c, m);
        break;
    case LocalFile::ReceiveFileReq:
        onReceiveFileReq(c, m);
        break;
    case LocalFile::PullDataReq:
        onPullDataReq(c, m);
        break;
    case LocalFile::PullDataRsp:
        onPullDataRsp(c, m);
        break;
    case LocalFile::FileState:
        onFileState(c, m);
        break;
    default:
        break;
    }
}

// Answers a send request and fixes the connection's role. An offline file is then pulled by the
// server; an online one waits until a download asks for its blocks. A refused request leaves the
// role Idle, so the client may try again on the same connection.
void CLocalFileServer::onSendFileReq(CLocalFileConnection *c, const CLocalFileMessage &m)
{
    using namespace LocalFile;
    if (c->m_eRole != CLocalFileConnection::Idle) {
        recordError(c, QStringLiteral("a second send request on one connection"));
        return;
    }
    const quint64 kind = m.number(SFQ_FILE_TYPE);
    const quint64 size = m.number(SFQ_FILE_SIZE);
    CLocalFileMessage rsp;
    rsp.command = SendFileRsp;
    rsp.setText(SFR_TEXT3, QByteArray()).setText(SFR_TEXT4, QByteArray());
    rsp.set(SFR_FILE_SIZE, size).set(SFR_FILE_TYPE, kind);
    if (m.has(SFQ_MD5))
        rsp.setText(SFR_MD5, m.text(SFQ_MD5));
    // A result code set by the test comes before the app key check, which runs only when the
    // server has a key to compare with.
    int code = m_failures.resultCode2;
    if (code == 0 && !m_strAppKey.isEmpty() && m.text(SFQ_APP_KEY) != m_strAppKey)
        code = kUnknownEnterprise;
    if (code != 0) {
        // Going through uint32_t keeps a negative code within 32 bits: -1 is sent as 4294967295
        // and not as a 64-bit value.
        rsp.set(SFR_RESULT_CODE, quint64(uint32_t(code))).setText(SFR_TASK_ID, QByteArray());
        c->sendMessage(m.seq, rsp);
        return;
    }
    c->m_strUser = m.text(SFQ_FROM_USER);
    if (kind == Offline) {
        CLocalStoredFile *f = m_store.byKey(m.text(SFQ_FROM_USER), m.text(SFQ_TO_USER),
            m.text(SFQ_FILE_NAME), size, m.text(SFQ_MD5));
        // The same file again: a new task id, and the upload goes on from what is stored.
        const QString id = f ? m_store.addTaskId(f) : QString();
        if (!f)
            f = m_store.create(m.text(SFQ_FROM_USER), m.text(SFQ_TO_USER), m.text(SFQ_FILE_NAME),
                size, m.text(SFQ_MD5));
        c->m_eRole = CLocalFileConnection::OfflineUpload;
        // The id is empty only when no stored file matched; the file has just been created then,
        // and its first task id is used.
        c->m_strTaskId = id.isEmpty() ? f->taskIds.first() : id;
        // Pulling starts at the stored length. A file that is already complete needs no block and
        // gets its done state right after the answer.
        c->m_nNextPull = f->stored;
        rsp.set(SFR_RESULT_CODE, 0).setText(SFR_TASK_ID, c->m_strTaskId.toUtf8());
        c->sendMessage(m.seq, rsp);
        if (f->complete())
            sendDone(c);
        else
            pullBlocks(c);
        return;
    }
    const QString id = CLocalFileStore::newTaskId();
    Relay relay;
    relay.uploader = c;
    relay.size = size;
    // The relay and the role are in place before the answer is sent, so onClosed() finds them if
    // the send ends the connection.
    m_relays.insert(id, relay);
    c->m_eRole = CLocalFileConnection::OnlineUpload;
    c->m_strTaskId = id;
    rsp.set(SFR_RESULT_CODE, 0).setText(SFR_TASK_ID, id.toUtf8());
    c->sendMessage(m.seq, rsp);
}

// Fills the window of requests. It runs once when an upload starts and again after a stored block
// frees a place, so at most 50 blocks of 64 KiB, 3,276,800 bytes, are asked for and unanswered.
void CLocalFileServer::pullBlocks(CLocalFileConnection *c)
{
    using namespace LocalFile;
    const CLocalStoredFile *f = m_store.byTask(c->m_strTaskId);
    if (!f || c->m_bStopped)
        return;
    while (c->m_inflight.size() < kWindow && c->m_nNextPull < f->size) {
        CLocalFileConnection::Pull pull;
        pull.offset = c->m_nNextPull;
        // The last block is shortened to the end of the file. With 200000 bytes of which 131072
        // are stored, the pulls are 65536 bytes at 131072 and 3392 at 196608.
        pull.size = quint32(qMin<quint64>(kBlockSize, f->size - pull.offset));
        c->m_nNextPull += pull.size;
        // The number wraps from 65535 to 1, so 0 is not used for a pull.
        if (++c->m_nSeq == 0)
            ++c->m_nSeq;
        c->m_inflight.insert(c->m_nSeq, pull);
        CLocalFileMessage req;
        req.command = PullDataReq;
        req.setText(PDQ_TASK_ID, c->m_strTaskId.toUtf8()).setText(PDQ_USER_ID, f->fromUser);
        req.set(PDQ_FILE_TYPE, Offline).set(PDQ_OFFSET, pull.offset).set(PDQ_SIZE, pull.size);
        c->sendMessage(c->m_nSeq, req);
    }
}

// Tells the uploader that the whole file is stored. This state is not an answer to a request, so
// it carries the fixed sequence number 1.
void CLocalFileServer::sendDone(CLocalFileConnection *c)
{
    using namespace LocalFile;
    CLocalFileMessage state;
    state.command = FileState;
    state.set(FS_STATE, StateDone).setText(FS_TASK_ID, c->m_strTaskId.toUtf8());
    state.setText(FS_USER_ID, c->m_strUser);
    if (m_nExpiredDay >= 0)
        state.set(FS_EXPIRED_DAY, quint64(m_nExpiredDay));
    c->sendMessage(1, state);
}

// Turns an idle connection into a download, offline from the store or online from a waiting
// upload. Every refusal returns before the role is set, so the client may ask again.
void CLocalFileServer::onReceiveFileReq(CLocalFileConnection *c, const CLocalFileMessage &m)
{
    using namespace LocalFile;
    if (c->m_eRole != CLocalFileConnection::Idle) {
        recordError(c, QStringLiteral("a receive request on a connection that already transfers"));
        return;
    }
    const QString task = QString::fromUtf8(m.text(RFQ_TASK_ID));
    const quint64 kind = m.number(RFQ_FILE_TYPE);
    CLocalFileMessage rsp;
    rsp.command = ReceiveFileRsp;
    rsp.setText(RFR_TASK_ID, m.text(RFQ_TASK_ID)).setText(RFR_TEXT3, QByteArray());
    rsp.setText(RFR_TEXT4, QByteArray()).set(RFR_FILE_TYPE, kind).set(RFR_FILE_SIZE, 0);
    const auto refuse = [&](int code) {
        rsp.set(RFR_RESULT_CODE, quint64(uint32_t(code)));
        c->sendMessage(m.seq, rsp);
    };
    if (m_failures.resultCode4 != 0)
        return refuse(m_failures.resultCode4);
    c->m_strUser = m.text(RFQ_USER_ID);
    if (kind == Offline) {
        CLocalStoredFile *f = m_store.byTask(task);
        // A file still being uploaded is treated like an unknown one: an offline download starts
        // only when everything is stored.
        if (!f || !f->complete())
            return refuse(kNoSuchFile);
        if (c->m_strUser != f->toUser && c->m_strUser != f->fromUser)
            return refuse(kNotAllowed);
        c->m_eRole = CLocalFileConnection::OfflineDownload;
        c->m_strTaskId = task;
        c->m_taskIds = QStringList { task };
        rsp.set(RFR_RESULT_CODE, 0).set(RFR_FILE_SIZE, f->size);
        // Action 1 asks for a further task id of the same file. Both ids are kept in m_taskIds,
        // and pull requests may use either.
        if (m.number(RFQ_FILE_ACTION) == 1) {
            const QString fresh = m_store.addTaskId(f);
            c->m_taskIds << fresh;
            rsp.setText(RFR_NEW_TASK_ID, fresh.toUtf8());
        }
        c->sendMessage(m.seq, rsp);
        return;
    }
    auto relay = m_relays.find(task);
    // The uploader must still exist and the task must have no download yet, so a relay serves one
    // download only.
    if (relay == m_relays.end() || !relay->uploader || relay->downloader)
        return refuse(kNoSuchFile);
    relay->downloader = c;
    c->m_eRole = CLocalFileConnection::OnlineDownload;
    c->m_strTaskId = task;
    c->m_taskIds = QStringList { task };
    rsp.set(RFR_RESULT_CODE, 0).set(RFR_FILE_SIZE, relay->size);
    c->sendMessage(m.seq, rsp);
}

void CLocalFileServer::onPullDataReq(CLocalFileConnection *c, const CLocalFileMessage &m)
{
    using namespace LocalFile;
    const QString task = QString::fromUtf8(m.text(PDQ_TASK_ID));
    const quint64 offset = m.number(PDQ_OFFSET);
    const quint64 size = m.number(PDQ_SIZE);
    if (c->m_eRole == CLocalFileConnection::OnlineDownload) {
        auto relay = m_relays.find(c->m_strTaskId);
        if (task != c->m_strTaskId || relay == m_relays.end()) {
            recordError(c,
                QStringLiteral("a pull request for task %1 the connection does not "
                               "download")
                    .arg(task));
            return;
        }
        // Offset 1 acknowledges a block and is passed on unanswered; any other asks for one.
        if (offset != 1)
            relay->asked.insert(offset, quint32(size));
        // The request goes on with the downloader's own sequence number. The uploader answers with
        // that number and relayBlock() passes it back, so the downloader can match the block to
        // its request.
        if (relay->uploader)
            relay->uploader->sendMessage(m.seq, m);
        return;
    }
    if (c->m_eRole != CLocalFileConnection::OfflineDownload || !c->m_taskIds.contains(task)) {
        recordError(c,
            QStringLiteral("a pull request for task %1 the connection does not "
                           "download")
                .arg(task));
        return;
    }
    const CLocalStoredFile *f = m_store.byTask(task);
    if (!f)
        return;
    // An offset equal to the file size is allowed and yields an empty block. The size may be up to
    // 16 blocks, 1048576 bytes; past this check the subtraction below cannot wrap and the length
    // fits an int.
    if (offset > f->size || size > kBlockSize * 16) {
        recordError(c,
            QStringLiteral("a pull request for %1 bytes at %2 of a file of %3")
                .arg(size)
                .arg(offset)
                .arg(f->size));
        return;
    }
    CLocalFileMessage rsp;
    rsp.command = PullDataRsp;
    rsp.setText(PDR_TASK_ID, m.text(PDQ_TASK_ID)).setText(PDR_USER_ID, m.text(PDQ_USER_ID));
    rsp.set(PDR_OFFSET, offset);
    if (m_failures.resultCode6 != 0) {
        rsp.set(PDR_RESULT_CODE, quint64(uint32_t(m_failures.resultCode6)));
        rsp.setText(PDR_DATA, QByteArray());
        c->sendMessage(m.seq, rsp);
        return;
    }
    // The block is the message's last field, read from the store straight into the frame.
    rsp.set(PDR_RESULT_CODE, 0);
    // A request that runs past the end is shortened: 65536 bytes at 65536 of a 100000-byte file
    // give 34464.
    const quint32 length = quint32(qMin<quint64>(size, f->size - offset));
    const auto read = [this, f, offset](
                          char *to, int n) { return m_store.readInto(f, offset, to, quint32(n)); };
    // The block is repeated once per connection, not once per file, and both copies carry the same
    // sequence number.
    const int times = m_failures.repeatBlock && !c->m_bRepeated ? 2 : 1;
    c->m_bRepeated = c->m_bRepeated || times == 2;
    for (int i = 0; i < times; ++i) {
        if (!c->sendBlockAnswer(m.seq, rsp, int(length), read)) {
            // What the store cannot give whole goes as it reads, as ever.
            rsp.setText(PDR_DATA, m_store.read(f, offset, quint32(size)));
            c->sendMessage(m.seq, rsp);
            // The data is taken out again so that a repeated answer does not carry the block
            // twice, once in the message and once appended.
            rsp.texts.remove(PDR_DATA);
        }
    }
}

void CLocalFileServer::onPullDataRsp(CLocalFileConnection *c, const CLocalFileMessage &m)
{
    if (c->m_eRole == CLocalFileConnection::OfflineUpload)
        storeBlock(c, m);
    else if (c->m_eRole == CLocalFileConnection::OnlineUpload)
        relayBlock(c, m);
    else
        recordError(c, QStringLiteral("a block answer on a connection that does not upload"));
}

// Matches a block to its pull by sequence number, checks it, writes it and moves the stored length
// forward. Blocks may arrive in any order.
void CLocalFileServer::storeBlock(CLocalFileConnection *c, const CLocalFileMessage &m)
{
    using namespace LocalFile;
    if (!c->m_inflight.contains(m.seq)) {
        recordError(c,
            QStringLiteral("a block answer with the sequence number %1, which was "
                           "not asked for")
                .arg(m.seq));
        return;
    }
    // The pull is taken out before the other checks, so a second answer with the same number
    // counts as not asked for.
    const CLocalFileConnection::Pull pull = c->m_inflight.take(m.seq);
    CLocalStoredFile *f = m_store.byTask(c->m_strTaskId);
    if (!f)
        return;
    const QByteArray data = m.text(PDR_DATA);
    if (QString::fromUtf8(m.text(PDR_TASK_ID)) != c->m_strTaskId
        || m.number(PDR_OFFSET) != pull.offset) {
        recordError(c,
            QStringLiteral("block answer %1 is for task %2 at %3, asked was %4 at %5")
                .arg(m.seq)
                .arg(QString::fromUtf8(m.text(PDR_TASK_ID)))
                .arg(m.number(PDR_OFFSET))
                .arg(c->m_strTaskId)
                .arg(pull.offset));
        return;
    }
    if (m.number(PDR_RESULT_CODE) != 0) {
        serverLog(QStringLiteral("connection %1: the client failed block %2 with %3; upload stops")
                      .arg(c->id())
                      .arg(pull.offset)
                      .arg(m.number(PDR_RESULT_CODE)));
        c->m_bStopped = true;
        return;
    }
    // Pulls are never longer than what is left of the file, so a short block is an error even at
    // the end.
    if (quint64(data.size()) != pull.size) {
        recordError(c,
            QStringLiteral("a block of %1 bytes at %2 where %3 were asked for")
                .arg(data.size())
                .arg(pull.offset)
                .arg(pull.size));
        return;
    }
    QString error;
    if (!m_store.write(f, pull.offset, data, &error)) {
        serverLog(error);
        return;
    }
    // The stored length covers only bytes without a gap from the start, because a resumed upload
    // continues there. If the block at 65536 comes first it waits in m_arrived; when the one at 0
    // follows, the length goes from 0 to 131072 in one step.
    c->m_arrived.insert(pull.offset, pull.size);
    quint64 stored = f->stored;
    while (c->m_arrived.contains(stored))
        stored += c->m_arrived.take(stored);
    if (stored != f->stored)
        m_store.setStored(f, stored);
    // Blocks that were under way when the upload was stopped are still stored, but no new ones are
    // asked for and no done state is sent.
    if (c->m_bStopped)
        return;
    if (f->complete() && c->m_inflight.isEmpty())
        sendDone(c);
    else
        pullBlocks(c);
}

// Passes a block from the uploader to the downloader, but only if the download asked for its
// offset. Nothing is stored on the way.
void CLocalFileServer::relayBlock(CLocalFileConnection *c, const CLocalFileMessage &m)
{
    using namespace LocalFile;
    auto relay = m_relays.find(c->m_strTaskId);
    if (relay == m_relays.end())
        return;
    const quint64 offset = m.number(PDR_OFFSET);
    if (QString::fromUtf8(m.text(PDR_TASK_ID)) != c->m_strTaskId
        || !relay->asked.contains(offset)) {
        recordError(
            c, QStringLiteral("a block at %1 that the download did not ask for").arg(offset));
        return;
    }
    // Taking the entry out means one request allows one block; a second at the same offset is an
    // error unless it was asked for again.
    const quint32 asked = relay->asked.take(offset);
    // The first case keeps the subtraction from wrapping when the offset lies at or past the end.
    // For a file of 70000 bytes, 65536 asked at 65536 makes 4464 due.
    const quint64 expected = offset >= relay->size ? 0 : qMin<quint64>(asked, relay->size - offset);
    // A block with a non-zero result code skips the size check and is passed on, so the downloader
    // learns of the failure.
    if (m.number(PDR_RESULT_CODE) == 0 && quint64(m.text(PDR_DATA).size()) != expected) {
        recordError(c,
            QStringLiteral("a block of %1 bytes at %2 where %3 were due")
                .arg(m.text(PDR_DATA).size())
                .arg(offset)
                .arg(expected));
        return;
    }
    if (relay->downloader && !m_failures.holdRelayedBlocks)
        relay->downloader->sendMessage(m.seq, m);
}

// Answers a state message and applies it to the transfer. A pause or stop halts an offline upload;
// for an online transfer only a stop ends the relay, while a pause is just answered.
void CLocalFileServer::onFileState(CLocalFileConnection *c, const CLocalFileMessage &m)
{
    using namespace LocalFile;
    const quint64 state = m.number(FS_STATE);
    const bool stop = state == StatePause || state == StateStop;
    if (stop && m_failures.refuseStop) {
        serverLog(QStringLiteral("connection %1: stop ignored").arg(c->id()));
        return;
    }
    CLocalFileMessage rsp;
    rsp.command = FileStateRsp;
    rsp.set(FSR_STATE, state).setText(FSR_TASK_ID, m.text(FS_TASK_ID));
    rsp.setText(FSR_USER_ID, m.text(FS_USER_ID));
    if (m_failures.resultCode8 != 0) {
        rsp.set(FSR_RESULT_CODE, quint64(uint32_t(m_failures.resultCode8)));
        c->sendMessage(m.seq, rsp);
        return;
    }
    rsp.set(FSR_RESULT_CODE, 0);
    const bool online = c->m_eRole == CLocalFileConnection::OnlineUpload
        || c->m_eRole == CLocalFileConnection::OnlineDownload;
    if (c->m_eRole == CLocalFileConnection::OfflineUpload && stop) {
        // What has arrived stays stored, and so do the blocks still on their way; a new send
        // request of the same file goes on from there.
        c->m_bStopped = true;
    } else if (online) {
        auto relay = m_relays.find(c->m_strTaskId);
        if (relay != m_relays.end() && state == StateStop) {
            // The relay goes before the answer: a send can end the connection and run
            // onClosed at once, which walks and erases the relays itself.
            const QPointer<CLocalFileConnection> peer
                = relay->uploader == c ? relay->downloader : relay->uploader;
            m_relays.erase(relay);
            c->m_eRole = CLocalFileConnection::Ended;
            c->sendMessage(m.seq, rsp);
            if (peer) {
                peer->m_eRole = CLocalFileConnection::Ended;
                peer->close();
            }
            return;
        }
        // Only the uploader's done marks the relay finished. After that, onClosed() lets the other
        // side go on when one closes, so the downloader can still take in its last blocks.
        if (relay != m_relays.end() && state == StateDone && relay->uploader == c)
            relay->finished = true;
    }
    c->sendMessage(m.seq, rsp);
}

void CLocalFileServer::onClosed(CLocalFileConnection *c)
{
    m_store.flush(); // what a connection stored is in the index once it has gone
    // An unfinished relay ends with either side; a finished one is left to end alone. The
    // peers are closed after the walk: a close comes back here at once, for the peer.
    QList<QPointer<CLocalFileConnection>> ending;
    // erase() returns the next entry, so the iterator is advanced by hand only where nothing was
    // erased.
    for (auto it = m_relays.begin(); it != m_relays.end();) {
        if (it->uploader != c && it->downloader != c) {
            ++it;
            continue;
        }
        if (!it->finished)
            ending.append(it->uploader == c ? it->downloader : it->uploader);
        it = m_relays.erase(it);
    }
    for (const QPointer<CLocalFileConnection> &peer : ending) {
        // A peer can be null when no download had joined the relay, or when it was deleted
        // meanwhile. The role is set before the close so that nothing it still delivers is
        // handled.
        if (peer) {
            peer->m_eRole = CLocalFileConnection::Ended;
            peer->close();
        }
    }
}
