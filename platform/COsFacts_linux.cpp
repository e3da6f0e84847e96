#include "platform/COsFacts.h"

#include <QFile>
#include <QMutexLocker>

#include <sys/utsname.h>

IOsFacts::~IOsFacts() = default;

COsFacts::COsFacts(const QString &dmiDir)
    : m_dmiDir(dmiDir)
    , m_osVersionText(defaultOsVersionText())
{
}

QString COsFacts::osVersionText() const
{
    QMutexLocker lock(&m_mutex);
    return m_osVersionText;
}

void COsFacts::setOsVersionText(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_osVersionText = text.isEmpty() ? defaultOsVersionText() : text;
}

QString COsFacts::readDmi(const QString &name) const
{
    QFile file(m_dmiDir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The firmware texts are short; anything longer is not one of them.
    return QString::fromUtf8(file.read(256)).trimmed();
}

QString COsFacts::kernelName() const
{
    struct utsname info;
    if (::uname(&info) != 0)
        return QString();
    return QString::fromUtf8(info.sysname);
}

QString COsFacts::kernelRelease() const
{
    struct utsname info;
    if (::uname(&info) != 0)
        return QString();
    return QString::fromUtf8(info.release);
}
