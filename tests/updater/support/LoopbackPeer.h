#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <thread>

namespace kxtest {

// A TCP listener on 127.0.0.1 (port 0) whose thread takes one connection after the other and
// hands each to a handler; plain sockets, so the downloader under test meets the bytes exactly
// as written. Every wait of a handler ends when the peer is stopped.
class LoopbackPeer
{
public:
    class Connection
    {
    public:
        // Bytes up to and including end (at most max); empty when the peer closed first.
        QByteArray readUntil(const QByteArray &end, int max = 64 * 1024);
        // What the peer sent before it closed (at most max).
        QByteArray readAll(int max = 1024 * 1024);
        bool send(const QByteArray &bytes);
        // Until the other side closes or the peer stops.
        void waitForClose();
        bool stopping() const;
        int descriptor() const { return m_fd; }

    private:
        friend class LoopbackPeer;
        Connection(int fd, const LoopbackPeer &peer)
            : m_fd(fd)
            , m_peer(peer)
        {
        }
        // False when the peer stops first.
        bool waitReadable();

        int m_fd;
        const LoopbackPeer &m_peer;
        QByteArray m_pending;
    };
    using Handler = std::function<void(Connection &)>;

    // backlog: how many connections the system keeps waiting (0: one). held: listen without ever
    // taking a connection (to fill the backlog); set before the thread starts, so not even the
    // first knock is taken.
    explicit LoopbackPeer(Handler handler = Handler(), int backlog = 16, bool held = false);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer &) = delete;
    LoopbackPeer &operator=(const LoopbackPeer &) = delete;

    bool ok() const { return m_listen >= 0; }
    quint16 port() const { return m_port; }
    // Accepted so far.
    int connections() const { return m_connections; }
    // True while a handler works on a connection.
    bool busy() const { return m_busy; }
    // Ends the waits of the handler and the thread; the destructor does it too.
    void stop();

    // A listening socket on 127.0.0.1; its descriptor, or -1.
    static int listenOn(quint16 *port, int backlog);
    // Waits for a connection on the listening socket while the peer runs; -1 when it stops.
    int acceptOn(int listenFd) const;
    int wakeDescriptor() const { return m_wake; }

private:
    void run();

    Handler m_handler;
    // Before m_listen: listenOn writes it while m_listen is made.
    quint16 m_port = 0;
    int m_listen = -1;
    int m_wake = -1;
    std::atomic<int> m_connections { 0 };
    std::atomic<bool> m_busy { false };
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_hold { false };
    std::thread m_thread;
};

} // namespace kxtest
