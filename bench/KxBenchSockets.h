#pragma once

// Plain blocking loopback sockets, for the sides of a benchmark that play a server or a peer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace kxbench {

// A listening socket on 127.0.0.1 with a port of the system's choice.
class Listener
{
public:
    Listener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
        ::listen(m_fd, 4);
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~Listener() { ::close(m_fd); }
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    uint16_t port() const { return m_port; }
    int accept() { return ::accept(m_fd, nullptr, nullptr); }
    // Ends a blocked accept().
    void stop() { ::shutdown(m_fd, SHUT_RDWR); }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

} // namespace kxbench
