/*
 * A manual-reset event kept in the counter of a Linux eventfd: Set makes the counter non-zero,
 * Reset reads it back to zero, and Wait only polls, so the event stays set for later waits.
 */
#include "updater/app/CManualResetEvent.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

CManualResetEvent::CManualResetEvent()
    : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

CManualResetEvent::~CManualResetEvent()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CManualResetEvent::Set()
{
    if (m_fd < 0)
        return;
    const uint64_t one = 1;
    // A full counter is set already.
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) { }
}

void CManualResetEvent::Reset()
{
    if (m_fd < 0)
        return;
    uint64_t count = 0;
    // The read takes the whole count, so one Reset undoes several Sets; on a clear event it fails
    // at once with EAGAIN.
    while (::read(m_fd, &count, sizeof count) < 0 && errno == EINTR) { }
}

bool CManualResetEvent::IsSet() const
{
    return Wait(0);
}

bool CManualResetEvent::Wait(int timeoutMs) const
{
    if (m_fd < 0)
        return false;
    pollfd fd { m_fd, POLLIN, 0 };
    for (;;) {
        const int ready = ::poll(&fd, 1, timeoutMs);
        // An interrupted poll starts again with the full timeoutMs.
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 && (fd.revents & POLLIN);
    }
}
