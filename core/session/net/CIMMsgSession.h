#pragma once

#include "runtime/KxCore2Global.h"
#include "session/net/CIMPacketFrame.h"
#include "session/net/CIMSessionCmdList.h"

#include <QAbstractSocket>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <string>

class QTcpSocket;
class QTimer;

// The client's one long-lived connection to the IM server. Runs on a thread of its own, which
// owns the socket and a tick timer that connects, sends the queue and the heartbeat. The
// dispatcher is its only caller and receives its signals by queued connection.
class KXCORE2_EXPORT CIMMsgSession : public QThread
{
    Q_OBJECT
public:
    static constexpr int DEFAULT_TICK_MS = 500;
    static constexpr int DEFAULT_HEARTBEAT_MS = 3000;
    static constexpr int DEFAULT_SILENCE_MS = 30000;
    static constexpr int DEFAULT_CONNECT_WAIT_MS = 30000;

    explicit CIMMsgSession(QObject *parent = nullptr);
    ~CIMMsgSession() override;

    // The connection itself is made by the next tick; a request while connected is dropped.
    void connectServer(const QString &host, quint16 port);
    void requestClose();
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

    bool isEncrypted() const { return m_bEncrypt; }
    int getQueuedCount() const { return m_cmdList.count(); }

signals:
    void CmdJsonDataReaded(const std::string &strData);
    void connected();
    void disconnected();
    void error(int code);
    void CommandSendFailed(int nCommandID);

public slots:
    // Run on the session thread through direct connections.
    void processReadyRead();
    void SLOT_MsgSessionConnected();
    void SLOT_MsgSessionDisconnected();
    void SLOT_MsgSessionError(QAbstractSocket::SocketError code);
    void EventTimer();

protected:
    void run() override;

    bool sendCmdData(char type, const char *data, uint32_t n);
    bool packCmdData(char type, const std::string &text);

private:
    void handlePacket(const CIMRawPacket &packet);
    std::string sessionKey() const;
    static qint64 nowMs();
    static bool elapsedMoreThan(qint64 now, qint64 since, int limitMs);

    QTcpSocket *m_pSocket;
    QTimer *m_pTimer;
    std::atomic<bool> m_bCloseRequest;
    std::atomic<bool> m_bConnectRequest;
    CIMPacketFrameReader m_reader;
    std::atomic<qint64> m_nLastHeartbeat;
    std::atomic<qint64> m_nLastDataReceived;
    mutable QMutex m_stateMutex; // host, port, local address, key
    QString m_strHost;
    quint16 m_nPort;
    QString m_strLocalAddress;
    std::string m_strKey;
    CIMSessionCmdList m_cmdList;
    std::atomic<bool> m_bEncrypt;
    bool m_bInDisconnect;
    std::atomic<int> m_nTickMs;
    std::atomic<int> m_nHeartbeatMs;
    std::atomic<int> m_nSilenceMs;
    std::atomic<int> m_nConnectWaitMs;
    std::atomic<uint32_t> m_nMaxBodyLength;
};
