#include "platform/CSingleInstanceLock.h"

#include "platform/CPrivateDir.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CSingleInstanceLock::CSingleInstanceLock(const QString &name, const QString &folder)
{
    const QString dir = folder.isEmpty() ? CPrivateDir::runtimeDir() : folder;
    if (!dir.isEmpty() && CPrivateDir::ensurePrivate(dir) && !name.isEmpty())
        m_path = dir + QLatin1Char('/') + name + QStringLiteral(".lock");
}

CSingleInstanceLock::~CSingleInstanceLock()
{
    unlock();
}

CSingleInstanceLock::State CSingleInstanceLock::tryLock()
{
    if (m_fd >= 0)
        return Held;
    if (m_path.isEmpty())
        return Failed;
    const QByteArray native = QFile::encodeName(m_path);
    // O_NOFOLLOW: a link planted in place of the file is refused, not followed.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        qWarning("lock %s cannot be opened: %s", native.constData(), std::strerror(errno));
        return Failed;
    }
    // An open file description of its own: a second lock in this very process is refused too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return HeldElsewhere;
        qWarning("lock %s cannot be taken: %s", native.constData(), std::strerror(error));
        return Failed;
    }
    m_fd = fd;
    return Held;
}

void CSingleInstanceLock::unlock()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
