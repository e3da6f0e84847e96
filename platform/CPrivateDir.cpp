#include "platform/CPrivateDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QMutex g_mutex;
QString g_tempBase;

// Closes the descriptor on every way out.
struct FdGuard
{
    int fd;
    ~FdGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

bool CPrivateDir::ensurePrivate(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(path); // "a/b/" names the folder b, not a parent
    if (!QDir().mkpath(QFileInfo(clean).absolutePath()))
        return false;
    const QByteArray native = QFile::encodeName(clean);
    // Made here with 0700 from the start (the umask can only narrow it), so nobody can enter
    // it between creation and use.
    const bool created = ::mkdir(native.constData(), 0700) == 0;
    if (!created && errno != EEXIST)
        return false;

    // Judged through the opened folder itself, so a link swapped in after the check cannot
    // redirect the mode change; O_NOFOLLOW refuses a planted link, O_DIRECTORY a file.
    const FdGuard dir { ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) };
    if (dir.fd < 0) {
        qWarning("private folder %s is not a folder of its own (a link or a file); not used",
                 native.constData());
        return false;
    }
    struct stat st;
    if (::fstat(dir.fd, &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid != ::getuid()) {
        qWarning("private folder %s belongs to another user; not used", native.constData());
        return false;
    }
    // A folder found open to others may already hold what they planted: not ours to trust.
    if (!created && (st.st_mode & 077) != 0) {
        qWarning("private folder %s is open to other users (mode %o); not used",
                 native.constData(), unsigned(st.st_mode & 07777));
        return false;
    }
    if ((st.st_mode & 07777) != 0700 && ::fchmod(dir.fd, 0700) != 0)
        return false;
    return true;
}

void CPrivateDir::setTempBase(const QString &base)
{
    QMutexLocker lock(&g_mutex);
    g_tempBase = base;
}

QString CPrivateDir::tempDir()
{
    QString base;
    {
        QMutexLocker lock(&g_mutex);
        base = g_tempBase;
    }
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString dir = base + QStringLiteral("/velkaconnect-") + QString::number(::getuid());
    return ensurePrivate(dir) ? dir : QString();
}

QString CPrivateDir::runtimeDir()
{
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty()) {
        const QString dir = runtime + QStringLiteral("/velkaconnect");
        if (ensurePrivate(dir))
            return dir;
    }
    return tempDir();
}
