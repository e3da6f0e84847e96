#include "platform/CPrivateDir.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QMutex g_mutex;
QString g_tempBase;
} // namespace

bool CPrivateDir::ensurePrivate(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0) {
        if (!QDir().mkpath(path))
            return false;
        if (::lstat(native.constData(), &st) != 0)
            return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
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
