#pragma once

// Shared pieces of the file transfer tests: a recorder of a session's signals, a listener that
// cannot complete a connect, and small drivers that play a transfer task's part.
#include "filetransfer/CIMFileSession.h"

class CLocalFileConnection;

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>

namespace filetest {

// Sizes a whole transfer keeps byte for byte: none, one block, one window of 50 blocks exactly,
// and sizes that end inside a block, within the second window and past it.
struct SizeCase
{
    const char *name;
    int size;
};
inline const SizeCase kRoundTripSizes[] = {
    { "empty", 0 },
    { "one block", 65536 },
    { "exactly one window of 50 blocks", 50 * 65536 },
    { "an odd size", 2 * 65536 + 4099 },
    { "an odd size over two windows", 50 * 65536 + 12345 },
};

// Everything a session emitted, in order ("connected", "disconnected", "error:N", "timeout",
// "close" and the command names of the messages).
class SessionLog : public QObject
{
public:
    explicit SessionLog(CIMFileSession *session);

    QStringList events;
    QList<CSendFileRsp> sendRsps;
    QList<CRecFileRsp> recvRsps;
    QList<CDataReqRsp> dataReqs;
    QList<CDataRspRsp> dataRsps;
    QList<CFileStateRsp> states;
    QList<CFileStateRsp> stateRsps;
    QList<int> errors;

    int count(const QString &event) const { return events.count(event); }
    // Messages of any kind received.
    int messages() const;

private:
    template <typename Value>
    void record(CIMFileSession *session, void (CIMFileSession::*signal)(Value), QList<Value> &list,
        const char *name);
};

// A listening socket whose queue is full, so a connect to it neither completes nor fails until
// the queue is drained. Held open while the object lives.
class StalledListener
{
public:
    StalledListener();
    ~StalledListener();
    StalledListener(const StalledListener &) = delete;
    StalledListener &operator=(const StalledListener &) = delete;

    bool isValid() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // Hands the listening socket over (to CLocalFileServer::listenDescriptor); the fillers stay.
    qintptr takeDescriptor();
    // Closes the connections that fill the queue.
    void releaseFillers();

private:
    int m_fd = -1;
    quint16 m_port = 0;
    QList<int> m_fillers;
};

// Plays a transfer task over one session, as the tasks of the transfer manager will: uploads
// answer the server's block requests from `data`, downloads ask for windows of 50 blocks of
// 64 KiB and keep every block once, in offset order.
class TransferDriver : public QObject
{
public:
    enum Kind { OfflineUpload, OfflineDownload, OnlineUpload, OnlineDownload };

    TransferDriver(Kind kind, CIMFileSession *session, const QString &user);

    // Uploads: what to send, to whom. Downloads: the task id to fetch.
    QByteArray data;
    QString peer;
    QString fileName = QStringLiteral("report.bin");
    QString token = QStringLiteral("secret-token-4711");
    QString taskId;
    uint32_t fileAction = 0;
    // Offline upload: send a pause (state 1) once this many blocks were answered (0: never).
    int pauseAfterBlocks = 0;

    // Sends the opening request (call once the session is connected).
    void start();
    bool isDone() const { return m_bDone; }
    bool isPaused() const { return m_bPaused; }
    int resultCode() const { return m_nResultCode; }

    // Downloads: what arrived, in offset order; how many blocks came twice.
    QByteArray received() const;
    int duplicates() const { return m_nDuplicates; }
    // Uploads: blocks answered, the server's final state.
    int answered() const { return m_nAnswered; }
    CFileStateRsp finalState;
    CFileStateRsp stateAnswer;
    QString newTaskId;

private:
    void requestWindow(uint64_t from);
    void flush();
    FileType fileType() const;

    Kind m_eKind;
    CIMFileSession *m_pSession;
    QString m_strUser;
    uint64_t m_nSize = 0;
    uint64_t m_nCurrent = 0;
    uint64_t m_nAcked = 0;
    QMap<uint64_t, QByteArray> m_window;
    QByteArray m_written;
    bool m_bDone = false;
    bool m_bPaused = false;
    int m_nResultCode = 0;
    int m_nAnswered = 0;
    int m_nDuplicates = 0;
};

// Bytes of every value, zero bytes included.
QByteArray patternBytes(int size, uint32_t seed);

// Before a check that something did NOT happen: n more passes of the session thread, or every
// byte sent to it handled, then what the session emitted meanwhile delivered.
bool waitPasses(CIMFileSession *session, int n = 3);
bool waitReceived(CIMFileSession *session, qint64 bytes);
// Every byte the session has sent so far taken by the file server's side of the connection.
bool waitDelivered(CIMFileSession *session, const CLocalFileConnection *peer);

} // namespace filetest
