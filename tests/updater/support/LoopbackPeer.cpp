/*
 * Runs a loopback listener on one thread and hands accepted connections to a handler, one at a
 * time. The waits poll a wake eventfd beside the socket at hand; stop sets the flag, writes to the
 * eventfd and joins the thread. Nothing here reads the eventfd, so it stays readable and ends
 * later waits too. A Connection only borrows its descriptor, which run closes after the handler
 * returns, so a handler must not close it.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kxtest {

int LoopbackPeer::listenOn(quint16 *port, int backlog)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Port 0 from the zeroed address lets the system choose a free port, which getsockname then
    // writes back over the address.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0 || ::listen(fd, backlog) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        ::close(fd);
        return -1;
    }
    if (port)
        *port = ntohs(address.sin_port);
    return fd;
}

LoopbackPeer::LoopbackPeer(Handler handler, int backlog, bool held)
    : m_handler(std::move(handler))
    , m_listen(listenOn(&m_port, backlog))
    , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    m_hold = held;
    if (m_listen >= 0 && m_wake >= 0)
        m_thread = std::thread([this] { run(); });
}

LoopbackPeer::~LoopbackPeer()
{
    // The thread must be gone before the descriptors close, since it polls both.
    stop();
    if (m_listen >= 0)
        ::close(m_listen);
    if (m_wake >= 0)
        ::close(m_wake);
}

// A second call is harmless, as there is no thread left to join. A handler must not call it: it
// runs on the thread to be joined.
void LoopbackPeer::stop()
{
    m_stopping = true;
    const uint64_t one = 1;
    if (m_wake >= 0)
        (void)::write(m_wake, &one, sizeof one);
    if (m_thread.joinable())
        m_thread.join();
}

int LoopbackPeer::acceptOn(int listenFd) const
{
    pollfd fds[2] = { { listenFd, POLLIN, 0 }, { m_wake, POLLIN, 0 } };
    for (;;) {
        if (m_stopping)
            return -1;
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[1].revents & POLLIN))
            return -1;
        if (fds[0].revents & POLLIN)
            return ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    }
}

void LoopbackPeer::run()
{
    while (!m_stopping) {
        if (m_hold) {
            // Waits for the stop alone, so the system queues connections up to the backlog and
            // nobody takes them.
            pollfd wake { m_wake, POLLIN, 0 };
            ::poll(&wake, 1, -1);
            return;
        }
        const int fd = acceptOn(m_listen);
        if (fd < 0)
            return;
        ++m_connections;
        m_busy = true;
        if (m_handler) {
            Connection connection(fd, *this);
            m_handler(connection);
        }
        ::close(fd);
        m_busy = false;
    }
}

bool LoopbackPeer::Connection::stopping() const
{
    return m_peer.m_stopping;
}

bool LoopbackPeer::Connection::waitReadable()
{
    pollfd fds[2] = { { m_fd, POLLIN, 0 }, { m_peer.m_wake, POLLIN, 0 } };
    for (;;) {
        if (m_peer.m_stopping)
            return false;
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (fds[1].revents & POLLIN))
            return false;
        // True also on a hang-up or error without data: the recv that follows reports it.
        return true;
    }
}

// Bytes after end stay in m_pending for the next call: "USER a\r\nPASS b\r\n" arriving at once
// serves two calls. max is tested only between reads, so one chunk of up to 4096 bytes can take
// the buffer past it.
QByteArray LoopbackPeer::Connection::readUntil(const QByteArray &end, int max)
{
    for (;;) {
        const int at = m_pending.indexOf(end);
        if (at >= 0) {
            const QByteArray head = m_pending.left(at + end.size());
            m_pending.remove(0, at + end.size());
            return head;
        }
        if (m_pending.size() > max || !waitReadable())
            return QByteArray();
        char chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return QByteArray();
        m_pending.append(chunk, int(n));
    }
}

QByteArray LoopbackPeer::Connection::readAll(int max)
{
    // Begins with what an earlier readUntil left over. A stop ends the loop as a close does, and
    // the bytes so far are returned.
    while (m_pending.size() < max && waitReadable()) {
        char chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        m_pending.append(chunk, int(n));
    }
    QByteArray all;
    all.swap(m_pending);
    return all;
}

bool LoopbackPeer::Connection::send(const QByteArray &bytes)
{
    qint64 sent = 0;
    while (sent < bytes.size()) {
        // MSG_DONTWAIT turns a full send buffer into EAGAIN, so the waiting happens in the poll
        // below, which a stop can end. MSG_NOSIGNAL makes a closed reader an error instead of a
        // SIGPIPE that would end the test program.
        const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent),
            MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A reader that stalls keeps this wait, which the peer's stop ends.
            pollfd fds[2] = { { m_fd, POLLOUT, 0 }, { m_peer.m_wake, POLLIN, 0 } };
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return false;
            if ((fds[1].revents & POLLIN) || m_peer.m_stopping)
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

void LoopbackPeer::Connection::waitForClose()
{
    // What arrives is read and dropped, because unread bytes would hide the close behind them.
    while (waitReadable()) {
        char chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return;
    }
}

} // namespace kxtest
