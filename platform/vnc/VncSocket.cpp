/*
 * Parses a host text, opens a TCP connection and sends a repeater its fixed-size greeting.
 * splitHostPort gives connectTcp its arguments, and the descriptor connectTcp returns goes to
 * sendRepeaterGreeting, which leaves it open on failure, so the caller closes it.
 */
#include "VncSocket.h"

#include "VncEngineBlocks.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kxvnc {

bool splitHostPort(const std::string &text, int defaultPort, std::string *host, int *port)
{
    const size_t colon = text.rfind(':');
    std::string name = text;
    int number = defaultPort;
    if (colon != std::string::npos) {
        name = text.substr(0, colon);
        const std::string digits = text.substr(colon + 1);
        // Five digits at most keep std::stoi within int: "99999" is converted and then refused by
        // the range check, while "host:" is refused here.
        if (digits.empty() || digits.size() > 5
            || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        number = std::stoi(digits);
    }
    if (name.empty() || number < 1 || number > 65535)
        return false;
    *host = name;
    *port = number;
    return true;
}

void setNoDelay(int fd)
{
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int connectTcp(const std::string &host, int port, int timeoutMs, std::string *error)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (rc != 0 || !found) {
        *error = "cannot resolve " + host + ": " + gai_strerror(rc);
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = std::string("no socket: ") + std::strerror(errno);
        freeaddrinfo(found);
        return -1;
    }
    int result = ::connect(fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    // The socket is non-blocking so that poll can bound the wait; EINPROGRESS means the attempt is
    // under way.
    if (result < 0 && errno == EINPROGRESS) {
        pollfd p { fd, POLLOUT, 0 };
        int waited;
        do {
            waited = ::poll(&p, 1, timeoutMs);
        } while (waited < 0 && errno == EINTR);
        // A poll that times out leaves this value in place, so the message below reads as a
        // timeout. A writable socket alone does not mean success: SO_ERROR tells whether the
        // connection was made.
        int soError = ETIMEDOUT;
        socklen_t length = sizeof soError;
        if (waited > 0)
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
        errno = soError;
        result = soError == 0 ? 0 : -1;
    }
    if (result < 0) {
        *error = "cannot connect to " + host + ":" + std::to_string(port) + ": "
            + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    setNoDelay(fd);
    return fd;
}

bool sendRepeaterGreeting(int fd, const std::string &id)
{
    // An id of at most 249 bytes leaves at least one zero behind it.
    if (id.empty() || id.size() >= size_t(RepeaterGreetingSize))
        return false;
    char greeting[RepeaterGreetingSize] = {};
    std::memcpy(greeting, id.data(), id.size());
    size_t sent = 0;
    while (sent < sizeof greeting) {
        // send may take only part of the block, so the loop goes on from there. MSG_NOSIGNAL makes
        // a closed connection an error instead of a SIGPIPE.
        const ssize_t n = ::send(fd, greeting + sent, sizeof greeting - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

} // namespace kxvnc
