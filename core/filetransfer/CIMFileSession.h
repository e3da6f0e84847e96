#pragma once

#include "filetransfer/CIMBlockBufferPool.h"
#include "filetransfer/CIMFileSessionDataList.h"
#include "filetransfer/FileProtocolParams.h"
#include "runtime/KxCore2Global.h"
#include "session/net/CIMPacketFrame.h"

#include <QAbstractSocket>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class QTcpSocket;
class QTimer;

// One TCP connection to the file server for one transfer, on a thread of its own. The task
// queues requests and answers from its own thread; the session thread frames each message
// (5-byte header, 16-bit sequence number, command byte, CRC-16), writes the queue every pass,
// keeps an online session alive with heartbeats, ends a judged session after a silence, and
// delivers every received message as a value in a signal (queued to the task's thread). What a
// pass writes is flushed at its end.
//
// On receipt two rules differ from sending: a header announcing no body is a whole packet of
// 5 bytes, and a CRC of 00 00 is accepted unchecked. A header announcing more than the body
// bound closes the session as a socket error does, before anything is reserved for it.
//
// What the session thread reports reaches the thread the session object lives on in batches:
// the session thread queues each signal under a lock and posts one wake-up when the queue was
// empty, and that thread emits them in order; so the blocks of one read cost one wake-up.
class KXCORE2_EXPORT CIMFileSession : public QThread
{
    Q_OBJECT
public:
    static constexpr int DEFAULT_TICK_MS = 20;
    static constexpr int DEFAULT_HEARTBEAT_MS = 10000;
    static constexpr int DEFAULT_SILENCE_MS = 60000;
    static constexpr int DEFAULT_CONNECT_WAIT_MS = 30000;
    // Blocks are 64 KiB; a body far above that is no packet of the file server's.
    static constexpr uint32_t MAX_BODY_LENGTH = 1024 * 1024;

    CIMFileSession(const QString &sessionId, QObject *parent = nullptr);
    ~CIMFileSession() override;

    // Starts the session thread, which connects; always 0. Requests queued before the attempt
    // starts are dropped, those queued while it connects are sent once connected. A session
    // whose thread has ended may be connected again.
    int connect(const QString &host, int port);
    // The session thread disconnects and aborts the socket on its next pass and ends.
    void closeSocket();
    bool isConnected() const { return m_bConnected; }
    QString getSessionId() const { return m_strSessionId; }
    // Seconds since 1970 of the connect or of the last complete packet that passed the CRC
    // test; 0 while not connected. Setting it moves the judged sign of life accordingly.
    unsigned int getLastTicket() const { return m_nLastTicket; }
    void setLastTicket(unsigned int ticket);
    // Whether a silence ends the session (offline transfers and online downloads).
    void setJudgeTimeout(bool on) { m_bJudgeTimeout = on; }
    bool getJudgeTimeout() const { return m_bJudgeTimeout; }
    // Whether heartbeats are sent (online transfers until they are complete).
    void setOnline(bool on) { m_bOnline = on; }
    bool getOnline() const { return m_bOnline; }
    // The installation's app key, sent whole with every send request.
    void setAppKey(const QString &appKey);

    // Intervals, so that tests run in milliseconds. The pass interval takes effect at the next
    // pass, the others at their next use.
    void setTickInterval(int ms) { m_nTickMs = ms; }
    void setHeartbeatInterval(int ms) { m_nHeartbeatMs = ms; }
    void setSilenceTimeout(int ms) { m_nSilenceMs = ms; }
    // How long a connect may take before it is given up as a session error.
    void setConnectTimeout(int ms) { m_nConnectWaitMs = ms; }
    // Largest body a received header may announce; takes effect at the next connect.
    void setMaxBodyLength(uint32_t n) { m_nMaxBodyLength = n; }
    uint32_t getMaxBodyLength() const { return m_nMaxBodyLength; }
    // Whether the session's last connection ended by a silence. Set before the socket is
    // aborted, so the disconnect that follows can be left to the time-out; cleared by connect.
    bool isTimedOut() const { return m_bTimedOut; }
    // Passes of the session thread so far, and the bytes it has written to and taken from its
    // sockets: a test waits for a few more passes, or for the bytes, before it checks that
    // something did not happen.
    int passCount() const { return m_nPasses; }
    qint64 sentBytes() const { return m_nSent; }
    qint64 receivedBytes() const { return m_nReceived; }

    // Build the message of the value, queue it and return 0; any thread, never the socket.
    int SendFileReq(const CSendFileParam &param);
    int SendReceiveFileReq(const CRecFileParam &param);
    int SendPullDataReq(const CDataReqParam &param);
    int SendPullDataRsp(const CDataRspParam &param);
    int SendFileState(const CFileStateParam &param);
    int getQueuedCount() const { return m_dataList.count(); }

    // A block answer (command 6) framed whole where its block was read (frameBlockAnswer): the
    // packet is the whole of `packet`, which goes to the socket without a copy. Queued as the
    // requests are.
    int SendFramedPullDataRsp(const QByteArray &packet, uint16_t seq);
    // The room a block answer of `blockLength` bytes needs before its block, for fields of
    // pullDataRspFields.
    static int blockAnswerRoom(const std::string &fields, uint32_t blockLength);
    // Frames a block answer around the block that lies in `buffer` from `dataAt` on: header,
    // sequence number, command, the fields and the block's tag before it (in the room above),
    // the CRC after it (2 bytes of room). The bytes are those SendPullDataRsp sends for the same
    // answer. Returns where the packet begins; it ends with the CRC.
    static int frameBlockAnswer(QByteArray &buffer, int dataAt, uint32_t blockLength,
        const std::string &fields, uint16_t seq);

    // Queues a packet, taking ownership of the message; always true.
    bool _sendPacket(uint16_t seq, uint8_t command, google::protobuf::MessageLite *message);

signals:
    void SessionConnected(CIMFileSession *pSession);
    void SessionClose(CIMFileSession *pSession);
    void SessionDisconnected(CIMFileSession *pSession);
    void SessionError(CIMFileSession *pSession, int error);
    void SendFileResponse(CSendFileRsp rsp);
    void RecvFileResponse(CRecFileRsp rsp);
    void PullDataResponse(CDataRspRsp rsp);
    void PullDataRequest(CDataReqRsp rsp);
    void FileState(CFileStateRsp rsp);
    void FileStateResponse(CFileStateRsp rsp);
    void SessionTimeOut(CIMFileSession *pSession);

private slots:
    // Run on the session thread through direct connections.
    void onTcpConnected();
    void onTcpDisconnected();
    void onTcpError(QAbstractSocket::SocketError error);
    void processReadyRead();
    void EventTimer();

protected:
    void run() override;

private:
    // Session thread only: these write to the socket or handle what was read from it.
    void SendHeartBeat();
    bool sendData(unsigned int type, char *data, unsigned int length);
    // Splits a received body of n bytes and emits the signal of its command. A block answer
    // takes the body's buffer as its block's.
    void _parsePacket(QByteArray &packet, int n);
    void _onIMSendFileRsp(const char *data, int n);
    void _onIMReceiveFileRsp(const char *data, int n);
    void _onFileState(const char *data, int n);
    void _onFileStateRsp(const char *data, int n);
    void _onIMFilePullDataReq(uint16_t seq, const char *data, int n);
    void _onIMFilePullDataRsp(uint16_t seq, QByteArray &packet);

    // One connection: socket and timer live from here to the end of the event loop.
    void serveConnection();
    void beginConnect();
    void endLoop();
    void sendQueued();
    void markSignOfLife();
    void clearTicket();
    QString appKey() const;
    // Emits the signal with a received value, or drops what did not parse.
    template <typename Value>
    void deliver(
        bool parsed, Value &value, void (CIMFileSession::*signal)(Value), const char *message);
    // Session thread: queues a signal for the object's thread (see the class comment).
    void report(std::function<void()> emitSignal);
    // The object's thread.
    void emitReported();

    QString m_strHost;
    int m_nPort;
    CIMFileSessionDataList m_dataList;
    QTimer *m_pTimer;
    std::atomic<bool> m_bClose;
    CIMPacketFrameReader m_reader; // keeps the last received header
    std::atomic<bool> m_bConnected;
    const QString m_strSessionId;
    QTcpSocket *m_pSocket;
    std::atomic<uint32_t> m_nLastTicket;
    std::atomic<bool> m_bJudgeTimeout;
    std::atomic<qint64> m_nLastHeartbeat; // monotonic ms, CIMSilence::NEVER at first
    std::atomic<bool> m_bOnline;

    std::atomic<qint64> m_nLastSignOfLife; // monotonic ms; NEVER while not connected
    qint64 m_nConnectStarted; // monotonic ms, session thread only
    mutable QMutex m_stateMutex; // host, port, app key
    QString m_strAppKey;
    QMutex m_runMutex; // whether the thread goes on serving: connect request, ending, destroying
    std::atomic<bool> m_bConnectRequest;
    std::atomic<bool> m_bEnding;
    bool m_bDestroying;
    std::atomic<int> m_nTickMs;
    std::atomic<int> m_nHeartbeatMs;
    std::atomic<int> m_nSilenceMs;
    std::atomic<int> m_nConnectWaitMs;
    std::atomic<uint32_t> m_nMaxBodyLength;
    std::atomic<bool> m_bTimedOut { false };
    std::atomic<int> m_nPasses { 0 };
    std::atomic<qint64> m_nSent { 0 };
    std::atomic<qint64> m_nReceived { 0 };

    CIMBlockBufferPool m_bodies; // buffers of received packets (session thread)
    QMutex m_reportMutex; // the reports not yet emitted
    std::vector<std::function<void()>> m_reports;
};
