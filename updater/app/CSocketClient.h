#pragma once

#include "updater/app/CManualResetEvent.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>

struct sockaddr;

// The TCP socket of the updater's download connections: connects by name or address and port
// in one call, sends whole buffers with a bounded retry, and hands out the reply text of a
// line-based control channel one line at a time. Every wait (the name lookup, the connect, a
// send or a receive) ends when the stop event is set or when another thread cancels the
// blocking call; the socket itself is used by one thread at a time.
class CSocketClient
{
public:
    static constexpr int kSendTimeoutMs = 10000;
    static constexpr int kSendAttempts = 11;
    static constexpr int kRetryPauseMs = 100;
    static constexpr int kReceiveChunk = 4096;
    // A control reply line longer than this is no reply.
    static constexpr int kMaxReplyBytes = 64 * 1024;
    // The longest command line, its line end included.
    static constexpr int kMaxCommandBytes = 4095;

    CSocketClient();
    ~CSocketClient();
    CSocketClient(const CSocketClient &) = delete;
    CSocketClient &operator=(const CSocketClient &) = delete;

    // Connects to host (a name or a numeric address) and port; false at once for an empty host
    // or port 0. The result is also Connected().
    bool ConnectTo(quint16 port, const QString &host);
    // Sends length bytes; true when all went. A send that cannot go on for the send time-out
    // counts as one failure; after kSendAttempts failures in a row Connected() is false.
    bool SendAll(const char *data, qint64 length);
    // Sends one command line (ending with "\r\n"); false for a line that holds a control
    // character before its end or is longer than kMaxCommandBytes, as for a failed send.
    bool SendCommand(const QString &line);
    // The next reply and its numeric code (0 when it starts with no digit): a reply of several
    // lines ("123-" to "123 ") counts as its last line. 0 when the peer closed before a whole
    // line came, -1 on an error, a stop or a cancel.
    int ReadReply(QString *line = nullptr);
    // ReadReply, then whether the code is the expected one.
    bool ExpectReply(int expected, QString *line = nullptr);
    // The digits at the start of the trimmed text.
    static QString LeadingDigits(const QString &text);

    // Receives up to length bytes, waiting until some arrive: their count, 0 when the peer has
    // closed, -1 on an error (Connected() false), a stop or a cancel.
    int Receive(char *buffer, int length);
    // Ends a blocking call in progress on another thread (it fails); nothing when none is.
    void CancelBlockingCall();
    // Cancels, closes, and Connected() is false.
    void CloseSocket();

    // The numeric address of the connected peer; empty when not connected.
    QString PeerAddress() const;

    bool Connected() const { return m_connected; }
    int Index() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    // Not owned; null: no stop event.
    void SetStopEvent(const CManualResetEvent *event) { m_stopEvent = event; }
    const CManualResetEvent *StopEvent() const { return m_stopEvent; }
    // The reply text received and not yet handed out.
    const QByteArray &ReplyBuffer() const { return m_replyBuffer; }
    void ClearReplyBuffer() { m_replyBuffer.clear(); }
    // True while a call waits (tests: to cancel it from another thread).
    bool IsBlocking() const { return m_blocking; }

private:
    enum class Wake { Ready, TimedOut, Stopped, Cancelled };
    // Marks a blocking call for CancelBlockingCall while it lives.
    class BlockingCall;

    // Waits for events on fd, the cancel or the stop event; timeoutMs -1: without limit.
    Wake wait(int fd, short events, int timeoutMs);
    // Waits ms on the stop event (at once without one); false when it was set or cancelled.
    bool pause(int ms);
    // 1 connected, 0 failed (the next address may do), -1 ended by a stop or a cancel.
    int connectAddress(const sockaddr *address, unsigned length, int family);
    // 1 with a line, 0 when the peer closed first, -1 otherwise.
    int nextLine(QByteArray &line);
    void closeDescriptor();

    int m_fd = -1;
    int m_index = -1;
    QByteArray m_replyBuffer;
    const CManualResetEvent *m_stopEvent = nullptr;
    bool m_connected = false;
    CManualResetEvent m_cancel;
    std::atomic<bool> m_blocking { false };
};
