/*
 * Turns names from outside into names that can be used in a folder. baseName strips any path,
 * pathInside refuses a name that still has one, and freeName numbers a name that is taken.
 */
#include "fileshare/KxFileNames.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace KxFileNames {

namespace {
// Atomic, so calls from different threads get different numbers.
std::atomic<int> s_nextNumber { 1 };
}

QString baseName(const QString &name)
{
    const int sep = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString base = name.mid(sep + 1);
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")
        || base.contains(QChar(0)))
        return QString();
    return base;
}

QString pathInside(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || baseName(name) != name)
        return QString();
    const QString dir = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(dir + QLatin1Char('/') + name);
    // A root folder already ends with '/'; adding another would make the prefix test fail.
    const QString prefix = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
    if (!path.startsWith(prefix) || path.size() <= prefix.size())
        return QString();
    return path;
}

QString freeName(const QString &folder, const QString &name, const std::function<int()> &next)
{
    if (pathInside(folder, name).isEmpty())
        return QString();
    QString candidate = name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    // Only the last extension is split off: "a.tar.gz" becomes "a.tar(1).gz". The loop ends only
    // if next() keeps giving new numbers.
    while (QFileInfo::exists(pathInside(folder, candidate)))
        candidate = QStringLiteral("%1(%2)%3").arg(base).arg(next()).arg(ext);
    return candidate;
}

int nextSaveAsNumber()
{
    return s_nextNumber++;
}

void setNextSaveAsNumber(int next)
{
    s_nextNumber = next;
}

} // namespace KxFileNames
