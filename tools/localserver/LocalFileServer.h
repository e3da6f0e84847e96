#pragma once

#include "LocalFileStore.h"
#include "LocalFileWire.h"
#include "LocalFrame.h"
#include "LocalWriteQueue.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include <memory>

class QTcpServer;
class QTcpSocket;
class QTemporaryDir;
class QTimer;
class CLocalFileServer;

// Failure switches of the file listener; named like the IM listener's where they are the same.
struct CLocalFileFailures
{
    bool refuse = false; // close every new connection at once
    bool silent = false; // send nothing at all
    bool corruptCrc = false; // outgoing packets carry a wrong CRC
    bool zeroCrc = false; // outgoing packets carry the CRC 00 00
    int splitChunk = 0; // > 0: write every packet in pieces of this many bytes, apart in time
    bool mergeWrites = false; // hold outgoing packets until flushMerged() writes them at once
    qint64 dropAfterBytes = 0; // > 0: cut a connection once this many bytes were written to it
    uint32_t oversizedHeader = 0; // > 0: a connection's first packet becomes a header announcing
                                  // this many body bytes
    // Non-zero: the answers 2, 4, 6 and 8 carry this result code and the server goes no further.
    int resultCode2 = 0;
    int resultCode4 = 0;
    int resultCode6 = 0;
    int resultCode8 = 0;
    bool refuseStop = false; // a stop (state 1 or 3) gets no answer and the transfer goes on
    bool windowOutOfOrder = false; // block answers of one read are sent last first
    bool repeatBlock = false; // the first block answer of a download is sent twice
    bool holdRelayedBlocks = false; // an online sender's blocks are not passed on: it stalls
};

// One client connection of the file listener.
class CLocalFileConnection : public QObject
{
    Q_OBJECT
public:
    CLocalFileConnection(CLocalFileServer *server, QTcpSocket *socket, int id);
    ~CLocalFileConnection() override;

    int id() const { return m_nId; }
    // A message, framed as a data packet (through the failure switches).
    void sendMessage(uint16_t seq, const CLocalFileMessage &message);
    // A block answer whose block (the last field, `length` bytes) is read straight into the
    // frame by `readInto`; false, sending nothing, when the read fails.
    using BlockReader = std::function<bool(char *to, int length)>;
    bool sendBlockAnswer(
        uint16_t seq, const CLocalFileMessage &message, int length, const BlockReader &readInto);
    // A data packet of any body.
    void sendBody(const QByteArray &body);
    // The server's heartbeat: a header without a body, 5 bytes, no CRC.
    void sendHeartbeat();
    void sendOversizedHeader(uint32_t length);
    // Bytes exactly as given, outside the failure switches.
    void sendRaw(const QByteArray &bytes);
    void flushMerged();
    void close();

    bool isOpen() const;
    QByteArray rawReceived() const { return m_raw; }
    QList<CLocalPacket> packets() const { return m_packets; }
    // Every message received, decoded strictly (seq in CLocalFileMessage::seq).
    QList<CLocalFileMessage> messages() const { return m_messages; }
    int countPackets(char type) const;
    int countMessages(int command) const;
    qint64 bytesWritten() const { return m_nWritten; }

signals:
    void messageReceived(const CLocalFileMessage &message);
    void closed();

private:
    friend class CLocalFileServer;

    void onReadyRead();
    void handlePacket(const CLocalPacket &packet);
    // Completes a frame whose body follows 5 bytes of room for its header: the header, then
    // the CRC (as the switches say); and writes it.
    void sendFrame(QByteArray &frame);
    void writeFrame(const QByteArray &frame);
    // Writes to the socket, cutting the connection where dropAfterBytes says.
    bool writeOut(const QByteArray &bytes);
    void flushBatch();

    CLocalFileServer *m_pServer;
    QPointer<QTcpSocket> m_pSocket;
    int m_nId;
    CLocalFrameParser m_parser { 1024 * 1024 }; // the client's blocks are 64 KiB
    QByteArray m_raw;
    QList<CLocalPacket> m_packets;
    QList<CLocalFileMessage> m_messages;
    CLocalWriteQueue *m_pWrites;
    qint64 m_nWritten = 0;
    bool m_bFirstPacketSent = false;
    bool m_bCut = false;
    QTimer *m_pHeartbeat = nullptr;

    // What this connection does.
    // Ended: a relay that was stopped; what was still under way when it ended is let go.
    enum Role { Idle, OfflineUpload, OfflineDownload, OnlineUpload, OnlineDownload, Ended };
    Role m_eRole = Idle;
    QString m_strTaskId; // the task id the connection works on
    QStringList m_taskIds; // every id a download may use (the asked one and a new one)
    QByteArray m_strUser; // the user of the connection's request
    // Offline upload: the server pulls blocks with its own sequence numbers.
    struct Pull
    {
        quint64 offset = 0;
        quint32 size = 0;
    };
    QMap<uint16_t, Pull> m_inflight;
    QMap<quint64, quint32> m_arrived; // blocks past the stored length, by offset
    quint64 m_nNextPull = 0;
    uint16_t m_nSeq = 0;
    bool m_bStopped = false;
    bool m_bBatching = false;
    QList<QByteArray> m_batch; // block answers held for windowOutOfOrder, framed but for the CRC
    bool m_bRepeated = false;
};

// The file listener of the test server: a strict file server that stores offline files on
// disk and relays online ones between an upload and the download of its task id. What it finds
// wrong in a client's bytes is recorded as a protocol error (tests assert none).
class CLocalFileServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWindow = 50; // blocks in flight when the server pulls
    static constexpr quint32 kBlockSize = 65536;
    static constexpr int kNoSuchFile = 404; // result code: no file under that task id
    static constexpr int kNotAllowed = 403; // result code: the user may not fetch the file
    static constexpr int kUnknownEnterprise = 12002; // result code: another app key

    explicit CLocalFileServer(QObject *parent = nullptr);
    ~CLocalFileServer() override;

    // The folder of the offline store; without one, listen() makes a temporary folder that
    // goes with the server.
    bool openStore(const QString &dir, QString *error = nullptr);
    CLocalFileStore &store() { return m_store; }
    // The app key a send request must carry; empty accepts any.
    void setAppKey(const QString &appKey) { m_strAppKey = appKey.toUtf8(); }
    // Days sent as expired_day with a completed upload; negative sends none.
    void setExpiredDay(int days) { m_nExpiredDay = days; }
    // Whether connections keep what they received (raw bytes, packets, messages) for tests;
    // on by default, off for transfers of gigabytes.
    void setKeepReceived(bool keep) { m_bKeepReceived = keep; }
    // > 0: every connection gets a heartbeat at this interval.
    void setHeartbeatInterval(int ms) { m_nHeartbeatMs = ms; }

    bool listen(quint16 port = 0);
    // Listens on a socket the caller made and put into the listening state.
    bool listenDescriptor(qintptr socketDescriptor);
    void pauseAccepting();
    void resumeAccepting();
    quint16 port() const;

    CLocalFileFailures &failures() { return m_failures; }
    QStringList protocolErrors() const { return m_errors; }
    void clearProtocolErrors() { m_errors.clear(); }
    QList<CLocalFileConnection *> connections() const;
    CLocalFileConnection *lastConnection() const;
    int acceptedCount() const { return m_nAccepted; }
    void dropAll();

signals:
    void connectionAccepted(CLocalFileConnection *connection);
    void protocolError(const QString &text);

private:
    friend class CLocalFileConnection;

    void onNewConnection();
    bool ensureStore();
    void recordError(CLocalFileConnection *c, const QString &text);
    void handle(CLocalFileConnection *c, const CLocalFileMessage &m);
    void onSendFileReq(CLocalFileConnection *c, const CLocalFileMessage &m);
    void onReceiveFileReq(CLocalFileConnection *c, const CLocalFileMessage &m);
    void onPullDataReq(CLocalFileConnection *c, const CLocalFileMessage &m);
    void onPullDataRsp(CLocalFileConnection *c, const CLocalFileMessage &m);
    void onFileState(CLocalFileConnection *c, const CLocalFileMessage &m);
    void onClosed(CLocalFileConnection *c);
    void pullBlocks(CLocalFileConnection *c);
    void storeBlock(CLocalFileConnection *c, const CLocalFileMessage &m);
    void relayBlock(CLocalFileConnection *c, const CLocalFileMessage &m);
    void sendDone(CLocalFileConnection *c);

    // An online transfer: the upload and, once it asked, the download of its task id.
    struct Relay
    {
        QPointer<CLocalFileConnection> uploader;
        QPointer<CLocalFileConnection> downloader;
        quint64 size = 0;
        QMap<quint64, quint32> asked; // offset -> size of the blocks the download asked for
        bool finished = false;
    };

    CLocalFileStore m_store;
    std::unique_ptr<QTemporaryDir> m_tempStore;
    QByteArray m_strAppKey;
    int m_nExpiredDay = 7;
    int m_nHeartbeatMs = 0;
    bool m_bKeepReceived = true;
    CLocalFileFailures m_failures;
    QTcpServer *m_pServer;
    QList<QPointer<CLocalFileConnection>> m_connections;
    QHash<QString, Relay> m_relays;
    QStringList m_errors;
    int m_nAccepted = 0;
};
