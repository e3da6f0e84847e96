#pragma once

#include "runtime/KxCore2Global.h"
#include "session/net/CIMPacketFrame.h"
#include "session/net/CIMSessionCmdList.h"

#include <QAbstractSocket>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CIMPacketCodec;
class QTcpSocket;
class QTimer;

// The client's one long-lived connection to the IM server. Runs on a thread of its own, which
// owns the socket, a tick timer that connects, sends the queue and the heartbeat, and the timer
// that gives up a connect the server does not answer; nothing on it blocks, so a close or the
// destructor returns at once even while a connect is pending. The dispatcher is its only caller
// and receives its signals by queued connection.
//
// Received texts reach the thread the session object lives on in batches: the session thread
// appends them to a locked queue and posts one wake-up when the queue was empty, and that thread
// emits CmdJsonDataReaded for each text in order. The other signals take the same queue, so the
// dispatcher sees a text received before the connection was lost before it sees the loss. While
// the texts not yet taken exceed the receive bound, the socket is not read (the server is held
// back by TCP; nothing is dropped) until they have been taken; the time spent so is not counted
// as the server's silence.
class KXCORE2_EXPORT CIMMsgSession : public QThread
{
    Q_OBJECT
public:
    static constexpr int DEFAULT_TICK_MS = 500;
    static constexpr int DEFAULT_HEARTBEAT_MS = 3000;
    static constexpr int DEFAULT_SILENCE_MS = 30000;
    static constexpr int DEFAULT_CONNECT_WAIT_MS = 30000;
    static constexpr qint64 DEFAULT_RECEIVE_BOUND = 4 * 1024 * 1024;
    static constexpr int DEFAULT_ENCRYPTION_WAIT_MS = 5000;

    explicit CIMMsgSession(QObject *parent = nullptr);
    ~CIMMsgSession() override;

    // The connection itself is made by the next tick; a request while connected is dropped.
    void connectServer(const QString &host, quint16 port);
    void requestClose();
    // Queued texts go out at once when connected (one wake-up of the session thread for texts
    // queued together), at the latest with the next tick.
    void addCmd(const std::string &text, int commandId, int commandType);
    QString getLocalAddress() const;

    // The 16-character key shared with the server (an installation setting).
    void setSessionKey(const std::string &key);
    // Intervals, so that tests run in milliseconds. The tick interval takes effect at the next
    // tick; the others at their next use.
    void setTickInterval(int ms) { m_nTickMs = ms; }
    void setHeartbeatInterval(int ms) { m_nHeartbeatMs = ms; }
    void setSilenceTimeout(int ms) { m_nSilenceMs = ms; }
    void setConnectTimeout(int ms) { m_nConnectWaitMs = ms; }
    // Largest body length a header may announce before the connection is closed.
    void setMaxBodyLength(uint32_t n) { m_nMaxBodyLength = n; }
    // Bytes of received texts not yet taken above which the socket is not read.
    void setReceiveBound(qint64 bytes) { m_nReceiveBound = bytes; }
    // After its 'f' asking for encryption a new connection is reported (and the dispatcher
    // sends the login) only once the server's 'g' has come, so the password does not cross the
    // wire in the clear where the server encrypts; without a 'g' within this time it is reported
    // all the same, with a warning. 0 reports it at once.
    void setEncryptionWait(int ms) { m_nEncryptionWaitMs = ms; }

    bool isEncrypted() const { return m_bEncrypt; }
    int getQueuedCount() const { return m_cmdList.count(); }
    qint64 getUndeliveredBytes() const;
    bool isReadingPaused() const;

    // For tests, as the bus's dispatchPendingEvents: runs one tick on the session thread now and
    // returns when it is done, its signals queued by then. False when the thread is not running.
    bool runTick();

signals:
    void CmdJsonDataReaded(const std::string &strData);
    void connected();
    void disconnected();
    void error(int code);
    void CommandSendFailed(int nCommandID);

protected:
    void run() override;

    bool sendCmdData(char type, const char *data, uint32_t n);
    bool packCmdData(char type, const std::string &text);

private:
    // The socket's and the timers' handlers, connected on the session thread and run there only.
    void processReadyRead();
    void SLOT_MsgSessionConnected();
    void SLOT_MsgSessionDisconnected();
    void SLOT_MsgSessionError(QAbstractSocket::SocketError code);
    void EventTimer();
    void connectTimedOut();
    // The 'g' (or its wait) that lets the connection be reported.
    void encryptionAnswered(bool answered);

    // What the session thread reports to the object's thread, in the order it happened.
    struct Report
    {
        enum Kind { Text, Connected, Disconnected, Error, SendFailed };
        Kind kind;
        int value; // the socket error code or the command id
        std::string text;
    };

    // Session thread.
    void readPackets(bool pastTheBound);
    // False when reading must wait for the texts to be taken.
    bool handlePacket(CIMRawPacket &packet);
    bool handOver(Report &&report);
    void report(Report::Kind kind, int value = 0);
    void resumeReading();
    void sendQueued();
    void sendNow();
    // The text encrypted into the codec's packet and written; false when that failed.
    bool sendEncrypted(char type, const char *text, uint32_t n, const std::string &key);
    // Writes bytes (whole packets) and flushes on the way when many are buffered; false when
    // the socket did not take them all.
    bool writeBytes(const char *data, qint64 n);
    void flush();
    bool endConnectWait();
    // Any thread: runs `call` on the session thread later; false when the thread is not running.
    bool postToSessionThread(std::function<void()> call);
    // The object's own thread.
    void deliverReceived();

    std::string sessionKey() const;
    static qint64 nowMs();
    static bool elapsedMoreThan(qint64 now, qint64 since, int limitMs);

    QTcpSocket *m_pSocket;
    QTimer *m_pTimer;
    QTimer *m_pConnectTimer;
    QTimer *m_pEncryptionTimer; // the wait for the server's 'g' (session thread)
    bool m_bAwaitingSwitch; // connected, not yet reported: the 'g' is awaited
    std::atomic<bool> m_bCloseRequest;
    std::atomic<bool> m_bConnectRequest;
    bool m_bConnecting; // a connect is under way (session thread)
    qint64 m_nFlushedTo; // bytes left in the socket's buffer by the last flush of a send
    CIMPacketFrameReader m_reader;
    CIMRawPacket m_packet; // the packet being read (session thread)
    std::unique_ptr<CIMPacketCodec> m_codec; // session thread
    std::atomic<qint64> m_nLastHeartbeat;    // CKxClock's monotonic ms; kNoTime for none
    std::atomic<qint64> m_nLastDataReceived;
    mutable QMutex m_stateMutex; // host, port, local address, key
    QString m_strHost;
    quint16 m_nPort;
    QString m_strLocalAddress;
    std::string m_strKey;
    CIMSessionCmdList m_cmdList;
    CIMSessionCmdBatch m_sending; // what the session thread is sending (session thread)
    std::atomic<bool> m_bEncrypt;
    bool m_bInDisconnect;
    std::atomic<int> m_nTickMs;
    std::atomic<int> m_nHeartbeatMs;
    std::atomic<int> m_nSilenceMs;
    std::atomic<int> m_nConnectWaitMs;
    std::atomic<int> m_nEncryptionWaitMs;
    std::atomic<uint32_t> m_nMaxBodyLength;
    std::atomic<qint64> m_nReceiveBound;
    std::atomic<bool> m_bSendPosted; // a wake-up for the queue is on its way

    // The hand-over between the session thread and the object's thread.
    mutable QMutex m_handOverMutex; // the members up to the next comment
    std::vector<Report> m_received;
    qint64 m_nUndelivered;
    bool m_bReadPaused;    // written on the session thread only
    bool m_bResumePosted;
    QObject *m_pThreadContext; // an object of the session thread while it runs
    QWaitCondition m_threadUp;
    // The object's own thread.
    bool m_bDelivering;
    bool m_bDeliverAgain;
};
