#include "platform/CPrivateDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QMutex g_mutex;
QString g_tempBase;
QString g_freshDir; // this process's folder under the temporary folder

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

bool CPrivateDir::ensurePrivate(const QString &path, OpenFolder openFolder)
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
    // redirect the mode change; O_NOFOLLOW refuses a planted link, O_DIRECTORY a file. A data
    // folder in the user's own home may be his own link to another disk.
    const int follow = openFolder == OpenFolder::Close ? 0 : O_NOFOLLOW;
    const FdGuard dir { ::open(native.constData(), O_RDONLY | O_DIRECTORY | follow | O_CLOEXEC) };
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
    // Our own data folder that an earlier version made with the umask holds our data: closed.
    if (!created && (st.st_mode & 077) != 0) {
        if (openFolder == OpenFolder::Refuse) {
            qWarning("private folder %s is open to other users (mode %o); not used",
                native.constData(), unsigned(st.st_mode & 07777));
            return false;
        }
        qInfo("folder %s was open to other users (mode %o); closed to them", native.constData(),
            unsigned(st.st_mode & 07777));
    }
    if ((st.st_mode & 07777) != 0700 && ::fchmod(dir.fd, 0700) != 0) {
        qWarning("private folder %s cannot be made owner-only: %s", native.constData(),
            std::strerror(errno));
        return false;
    }
    return true;
}

void CPrivateDir::setTempBase(const QString &base)
{
    QMutexLocker lock(&g_mutex);
    g_tempBase = base;
    g_freshDir.clear();
}

QString CPrivateDir::tempDir()
{
    // The runtime folder is the user's alone by its definition; nobody else can take a name in it.
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        const QString dir = runtime + QStringLiteral("/velkaconnect");
        if (ensurePrivate(dir))
            return dir;
        qWarning("private folder %s refused; temporary files go to a folder of a fresh name",
            QFile::encodeName(dir).constData());
    }
    // Made once per process under a name nobody can guess, so nobody can take it first.
    QByteArray failedBase;
    int failure = 0;
    {
        QMutexLocker lock(&g_mutex);
        if (!g_freshDir.isEmpty() && ensurePrivate(g_freshDir))
            return g_freshDir;
        QString base = g_tempBase;
        if (base.isEmpty())
            base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        QByteArray name = QFile::encodeName(base + QStringLiteral("/velkaconnect-")
            + QString::number(::getuid()) + QStringLiteral("-XXXXXX"));
        if (::mkdtemp(name.data())) {
            g_freshDir = QFile::decodeName(name);
            return g_freshDir;
        }
        failure = errno;
        failedBase = QFile::encodeName(base);
        g_freshDir.clear();
    }
    qWarning("no private temporary folder can be made under %s: %s", failedBase.constData(),
        std::strerror(failure));
    return QString();
}

QString CPrivateDir::runtimeDir()
{
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty()) {
        const QString dir = runtime + QStringLiteral("/velkaconnect");
        if (ensurePrivate(dir))
            return dir;
    }
    // Found by the user's other processes, so under a name they know.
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
