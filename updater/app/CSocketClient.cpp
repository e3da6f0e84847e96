/*
 * A non-blocking TCP socket whose calls behave as blocking ones: when connect, send or receive
 * cannot go on, the code polls the socket together with the cancel event and the stop event.
 * ConnectTo, SendAll and Receive each hold a BlockingCall, which lets CancelBlockingCall reach
 * them from another thread. ReadReply takes lines from m_replyBuffer, which nextLine fills through
 * Receive. A stop or cancel during a send or receive fails that call but leaves the socket open
 * and Connected() unchanged.
 */
#include "updater/app/CSocketClient.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// A name lookup on a thread of its own, so that its wait can be ended; the thread keeps its
// share of the result when the wait ended without it.
struct Lookup
{
    // Runs when the last share goes, so an answer that arrives after the caller has left is still
    // freed.
    ~Lookup()
    {
        if (result)
            ::freeaddrinfo(result);
    }
    CManualResetEvent done;
    std::mutex mutex;
    addrinfo *result = nullptr;
};

} // namespace

class CSocketClient::BlockingCall
{
public:
    explicit BlockingCall(CSocketClient &socket)
        : m_socket(socket)
    {
        // A cancel meant for an earlier call does not end this one.
        m_socket.m_cancel.Reset();
        // Raised after the reset: a cancel is signalled only while the flag is up, and a later
        // reset could erase it.
        m_socket.m_blocking = true;
    }
    ~BlockingCall() { m_socket.m_blocking = false; }
    BlockingCall(const BlockingCall &) = delete;
    BlockingCall &operator=(const BlockingCall &) = delete;

private:
    CSocketClient &m_socket;
};

CSocketClient::CSocketClient() = default;

CSocketClient::~CSocketClient()
{
    closeDescriptor();
}

CSocketClient::Wake CSocketClient::wait(int fd, short events, int timeoutMs)
{
    pollfd fds[3] = { { fd, events, 0 }, { m_cancel.Descriptor(), POLLIN, 0 }, { -1, POLLIN, 0 } };
    nfds_t count = 2;
    if (m_stopEvent && m_stopEvent->IsValid()) {
        fds[2].fd = m_stopEvent->Descriptor();
        count = 3;
    }
    for (;;) {
        const int ready = ::poll(fds, count, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Wake::Cancelled;
        if (ready == 0)
            return Wake::TimedOut;
        // The cancel and the stop are looked at before the socket, so they win when several
        // descriptors are ready at once.
        if (fds[1].revents & POLLIN)
            return Wake::Cancelled;
        if (count == 3 && (fds[2].revents & POLLIN))
            return Wake::Stopped;
        // Also reached when the socket reports only an error or a hang-up; the caller's next
        // system call on it then tells which.
        return Wake::Ready;
    }
}

bool CSocketClient::pause(int ms)
{
    // Without a stop event there is nothing to wait for.
    if (!m_stopEvent || !m_stopEvent->IsValid())
        return true;
    pollfd fds[2]
        = { { m_stopEvent->Descriptor(), POLLIN, 0 }, { m_cancel.Descriptor(), POLLIN, 0 } };
    for (;;) {
        const int ready = ::poll(fds, 2, ms);
        if (ready < 0 && errno == EINTR)
            continue;
        // Only a pause that ran its full time is true; a poll error gives false, like a stop or a
        // cancel.
        return ready == 0;
    }
}

void CSocketClient::closeDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int CSocketClient::connectAddress(const sockaddr *address, unsigned length, int family)
{
    closeDescriptor();
    m_fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return 0;
    if (::connect(m_fd, address, socklen_t(length)) == 0)
        return 1;
    // After EINTR the system goes on connecting, as after EINPROGRESS, so both lead to the wait
    // and not to a second connect.
    if (errno != EINPROGRESS && errno != EINTR) {
        closeDescriptor();
        return 0;
    }
    // No bound of its own: the system reports the connect's end, or the wait is ended.
    const Wake wake = wait(m_fd, POLLOUT, -1);
    if (wake != Wake::Ready) {
        closeDescriptor();
        return -1;
    }
    int error = 0;
    socklen_t size = sizeof error;
    // Writable only says that the connect has ended; SO_ERROR says whether it succeeded.
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        closeDescriptor();
        return 0;
    }
    return 1;
}

bool CSocketClient::ConnectTo(quint16 port, const QString &host)
{
    if (host.isEmpty() || port == 0)
        return false;
    CloseSocket();
    // Text left from the former connection would otherwise be read as the new server's first
    // reply.
    m_replyBuffer.clear();
    BlockingCall call(*this);

    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    // A numeric address is converted here without any name lookup; the thread below is started
    // only when host is not one.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo *numeric = nullptr;
    std::shared_ptr<Lookup> lookup;
    const addrinfo *list = nullptr;
    if (::getaddrinfo(name.constData(), service.constData(), &hints, &numeric) == 0) {
        list = numeric;
    } else {
        lookup = std::make_shared<Lookup>();
        if (!lookup->done.IsValid())
            return false;
        try {
            // The thread captures copies of name and service and a share of lookup, but nothing of
            // this socket, so it can outlive both the call and the object.
            std::thread([lookup, name, service] {
                addrinfo named {};
                named.ai_socktype = SOCK_STREAM;
                named.ai_flags = AI_NUMERICSERV;
                addrinfo *result = nullptr;
                if (::getaddrinfo(name.constData(), service.constData(), &named, &result) != 0)
                    result = nullptr;
                std::lock_guard<std::mutex> lock(lookup->mutex);
                lookup->result = result;
                // Set after the result is stored, so a caller woken by it finds the final list, or
                // null when the lookup failed.
                lookup->done.Set();
            }).detach();
        } catch (const std::system_error &) {
            return false;
        }
        if (wait(lookup->done.Descriptor(), POLLIN, -1) != Wake::Ready)
            return false;
        std::lock_guard<std::mutex> lock(lookup->mutex);
        list = lookup->result;
    }

    // The addresses are tried in order while the answer is 0. If the first fails and the second
    // connects, the third is not tried; -1, a stop or a cancel, ends the loop too and gives false.
    int connected = 0;
    for (const addrinfo *at = list; at && connected == 0; at = at->ai_next)
        connected = connectAddress(at->ai_addr, at->ai_addrlen, at->ai_family);
    // Only the numeric list is freed here; a looked-up one belongs to lookup, which frees it in
    // its destructor.
    if (numeric)
        ::freeaddrinfo(numeric);
    m_connected = connected == 1;
    return m_connected;
}

bool CSocketClient::SendAll(const char *data, qint64 length)
{
    // Nothing to send counts as sent, even without a connection.
    if (!data || length < 1)
        return true;
    if (m_fd < 0)
        return false;
    BlockingCall call(*this);
    qint64 sent = 0;
    int failures = 0;
    while (sent < length) {
        const ssize_t n = ::send(m_fd, data + sent, size_t(length - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            failures = 0;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const Wake wake = wait(m_fd, POLLOUT, kSendTimeoutMs);
            if (wake == Wake::Ready)
                continue;
            if (wake != Wake::TimedOut)
                return false;
        }
        // Progress sets the count back to 0. With a stop event in place, a peer that takes no data
        // is given up after 11 waits of 10 s and 10 pauses of 100 ms, about 111 s.
        if (++failures >= kSendAttempts) {
            m_connected = false;
            return false;
        }
        if (!pause(kRetryPauseMs))
            return false;
    }
    return true;
}

bool CSocketClient::SendCommand(const QString &line)
{
    QString content = line;
    if (content.endsWith(QLatin1String("\r\n")))
        content.chop(2);
    // Checked without the final line end, so a line break inside the text, which would start a
    // second command, is refused.
    for (const QChar c : content) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    // The limit counts UTF-8 bytes, not characters, and includes the line end.
    const QByteArray bytes = line.toUtf8();
    if (bytes.size() > kMaxCommandBytes)
        return false;
    return SendAll(bytes.constData(), bytes.size());
}

int CSocketClient::Receive(char *buffer, int length)
{
    if (m_fd < 0 || !buffer || length < 1)
        return -1;
    BlockingCall call(*this);
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, size_t(length), 0);
        if (n >= 0)
            return int(n);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (wait(m_fd, POLLIN, -1) == Wake::Ready)
                continue;
            return -1;
        }
        m_connected = false;
        return -1;
    }
}

int CSocketClient::nextLine(QByteArray &line)
{
    for (;;) {
        // What follows the line end stays buffered for the next call: if one receive brings a
        // whole line and half of another, the first is returned and the half waits for the rest.
        const int end = m_replyBuffer.indexOf("\r\n");
        if (end >= 0) {
            line = m_replyBuffer.left(end);
            m_replyBuffer.remove(0, end + 2);
            return 1;
        }
        // Tested only while no whole line is buffered. At most 65536 bytes pass it and one chunk
        // of 4096 is added, which bounds what an endless line can take up.
        if (m_replyBuffer.size() > kMaxReplyBytes) {
            m_connected = false;
            return -1;
        }
        char chunk[kReceiveChunk];
        const int n = Receive(chunk, kReceiveChunk);
        if (n <= 0)
            return n;
        m_replyBuffer.append(chunk, n);
    }
}

int CSocketClient::ReadReply(QString *line)
{
    if (line)
        line->clear();
    QByteArray text;
    int got = nextLine(text);
    if (got <= 0)
        return got;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.size() >= 4 && isDigit(text[0]) && isDigit(text[1]) && isDigit(text[2])
        && text[3] == '-') {
        const QByteArray code = text.left(3);
        for (;;) {
            got = nextLine(text);
            if (got <= 0)
                return got;
            // For "230-Hi", "230-More", "230 Done" the first two are dropped and the reply is "230
            // Done" with code 230. The size test comes first because a bare "230" has no fourth
            // character.
            if (text.startsWith(code) && (text.size() == 3 || text[3] == ' '))
                break;
        }
    }
    const QString reply = QString::fromUtf8(text);
    if (line)
        *line = reply;
    return LeadingDigits(reply).toInt();
}

bool CSocketClient::ExpectReply(int expected, QString *line)
{
    QString reply;
    const int code = ReadReply(&reply);
    if (line)
        *line = reply;
    return code == expected;
}

QString CSocketClient::LeadingDigits(const QString &text)
{
    const QString trimmed = text.trimmed();
    int end = 0;
    // Only ASCII digits count: " 331 Password" gives "331", and "Hello" gives an empty text.
    while (end < trimmed.size() && trimmed.at(end).unicode() >= '0'
        && trimmed.at(end).unicode() <= '9')
        ++end;
    return trimmed.left(end);
}

void CSocketClient::CancelBlockingCall()
{
    if (m_blocking)
        m_cancel.Set();
}

void CSocketClient::CloseSocket()
{
    CancelBlockingCall();
    closeDescriptor();
    m_connected = false;
}

QString CSocketClient::PeerAddress() const
{
    if (m_fd < 0)
        return QString();
    sockaddr_storage peer {};
    socklen_t size = sizeof peer;
    if (::getpeername(m_fd, reinterpret_cast<sockaddr *>(&peer), &size) != 0)
        return QString();
    // NI_NUMERICHOST below turns the address into text without a reverse name lookup, which could
    // block.
    char host[NI_MAXHOST] = {};
    if (::getnameinfo(reinterpret_cast<sockaddr *>(&peer), size, host, sizeof host, nullptr, 0,
            NI_NUMERICHOST)
        != 0)
        return QString();
    return QString::fromLatin1(host);
}
