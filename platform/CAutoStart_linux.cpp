/*
 * Keeps a program's start-at-login setting as one small .desktop file per name. Registering,
 * looking up and removing all take their path from desktopFilePath, so a name it rejects makes
 * each of them fail before any file is touched. The program path is written through the quoting
 * and escaping helpers of CDesktopEntry and read back through their inverses.
 */
#include "platform/CAutoStart.h"

#include "platform/CDesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>

IAutoStart::~IAutoStart() = default;

CAutoStart::CAutoStart(const QString &configDir)
    : m_configDir(configDir)
{
}

QString CAutoStart::autostartDir() const
{
    QString config = m_configDir;
    if (config.isEmpty())
        config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask, and a relative
    // folder from the constructor is treated the same way.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(config + QStringLiteral("/autostart"));
}

QString CAutoStart::desktopFilePath(const QString &name) const
{
    if (!CDesktopEntry::isPlainFileName(name))
        return QString();
    return autostartDir() + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

bool CAutoStart::canWrite() const
{
    // The folder, or the nearest folder above it that exists, must be writable.
    QFileInfo info(autostartDir());
    // On a fresh account the folders may not exist yet. The walk climbs, say from
    // /home/u/.config/autostart to /home/u, to the place where mkpath would begin creating, and
    // gives up at the root, which is its own parent.
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return false;
        info = QFileInfo(parent);
    }
    return info.isDir() && info.isWritable();
}

QString CAutoStart::registeredProgram(const QString &name) const
{
    const QString path = desktopFilePath(name);
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray data = file.read(64 * 1024);
    // Hidden=true marks an entry as deleted, so a file can exist and still count as not
    // registered.
    if (CDesktopEntry::readValueFromData(data, QStringLiteral("Hidden")) == QLatin1String("true"))
        return QString();
    return CDesktopEntry::programOfExec(
        CDesktopEntry::readValueFromData(data, QStringLiteral("Exec")));
}

bool CAutoStart::registerProgram(const QString &name, const QString &programPath)
{
    const QString path = desktopFilePath(name);
    if (path.isEmpty() || programPath.isEmpty()) {
        qWarning("autostart: refusing an entry without a plain name or a program");
        return false;
    }
    if (!QDir().mkpath(autostartDir()))
        return false;
    QString text = QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + CDesktopEntry::escapeValue(name) + QLatin1Char('\n');
    // Quote first, escape second; registeredProgram undoes the two in reverse. The path /opt/a$b
    // becomes "/opt/a\$b" and then, in the file, "/opt/a\\$b".
    text += QStringLiteral("Exec=")
        + CDesktopEntry::escapeValue(CDesktopEntry::quoteExecArg(programPath)) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write is not needed here: QSaveFile remembers a write error and commit then
    // fails, leaving the previous entry in place.
    file.write(text.toUtf8());
    return file.commit();
}

bool CAutoStart::unregisterProgram(const QString &name)
{
    const QString path = desktopFilePath(name);
    if (path.isEmpty())
        return false;
    // An entry that is already gone counts as success, so the call can be repeated.
    if (!QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}
