/*
 * Judges the path's own directory entry and returns the first reason against writing there.
 */
#include "runtime/DownloadTarget.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace kxfile {

QString downloadTargetRefusal(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("no file name");
    struct stat st;
    // lstat does not follow a link, so the S_ISLNK test can see one; stat would describe its
    // target.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QString() : QStringLiteral("it cannot be looked at");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file");
    return QString();
}

} // namespace kxfile
