/*
 * Carries Unix signals into the Qt event loop over a socket pair: the handler writes to s_pipe[0],
 * and the notifier on s_pipe[1] runs readSignal(). The pair is global because a signal handler
 * gets no object.
 */
#include "platform/CTerminationSignal.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_pipe[2] = { -1, -1 };

// Only what is safe inside a signal handler: one write of the signal's number.
void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    const ssize_t written = ::write(s_pipe[0], &byte, 1);
    (void)written;
}

} // namespace

CTerminationSignal::CTerminationSignal(QObject *parent)
    : QObject(parent)
{
    // A pair already open belongs to another watcher; this one stays without a notifier.
    if (s_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_pipe) != 0)
        return;
    ::fcntl(s_pipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(s_pipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(s_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CTerminationSignal::readSignal);
    // Handlers go in last, once the pair can take their byte.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

CTerminationSignal::~CTerminationSignal()
{
    if (!m_notifier)
        return;
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

void CTerminationSignal::readSignal()
{
    unsigned char byte = 0;
    // Drains all waiting bytes; the non-blocking socket ends the loop when empty.
    while (::read(s_pipe[1], &byte, 1) == 1)
        emit terminationRequested(int(byte));
}
