/*
 * Forks a child that takes on another effective uid, writes the bytes to a local socket and
 * reports through its exit code, while the parent keeps polling until the child is reaped or
 * killed.
 */
#include "KxOtherUser.h"

#include "KxTestLoop.h"

#include <QFile>

#include <csignal>

#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kxtest {

int writeAsOtherUid(const QString &socketPath, const QByteArray &bytes, unsigned uid, int ms)
{
    // Encoded before the fork, because allocating in the child could hang on a lock that another
    // thread held.
    const QByteArray native = QFile::encodeName(socketPath);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    // seteuid moves the file system uid along with it, so setfsuid(0) has to come second; in the
    // other order the child would lose its way into root-owned folders.
    if (child == 0) {
        // Only system calls from here: the parent's other threads did not come along.
        if (::seteuid(uid_t(uid)) != 0)
            ::_exit(3);
        ::setfsuid(0);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, native.constData(), sizeof(address.sun_path));
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
            ::_exit(4);
        if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
            ::_exit(5);
        char answer[8];
        ::_exit(::read(fd, answer, sizeof(answer)) > 0 ? 1 : 0);
    }
    int status = -1;
    if (!waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, ms)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace kxtest
