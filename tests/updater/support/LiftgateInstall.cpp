/*
 * Builds a throwaway install tree in a temporary folder and runs the built program inside it. The
 * constructor copies the program, its settings and, on request, profiles and skin, then makes the
 * runtime folder; a failed step skips the later ones and leaves isValid() false. The paths derive
 * from root(), and environment() hands the program the same ones, so both sides look in the same
 * places. The tree is deleted with the object, which must therefore outlive a process that start
 * launches.
 */
#include "LiftgateInstall.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace kxtest {

namespace {

// Visits files alone, so empty folders are not made, and rebuilds each path: x/a.png below from
// becomes x/a.png below to. QFile::copy does not overwrite, so a file already there ends the copy
// with false, and the files copied before it stay.
bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

} // namespace

bool LiftgateInstall::copyBuilt(const QString &relative, const QString &to)
{
    return copyTree(QStringLiteral(KX_LIFTGATE_DIR) + QLatin1Char('/') + relative, to);
}

LiftgateInstall::LiftgateInstall(bool withProfiles, bool withSkin)
{
    if (!m_dir.isValid())
        return;
    const QString source = QStringLiteral(KX_LIFTGATE_DIR);
    const QString dir = programDir();
    // mkpath comes first because it also makes the program folder that the copies below go into.
    bool ok = QDir().mkpath(dir + QStringLiteral("/Skin/Liftgate"))
        && QFile::copy(QStringLiteral(KX_LIFTGATE_PROGRAM), program())
        && QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        && QFile::copy(source + QStringLiteral("/update.ini"), dir + QStringLiteral("/update.ini"));
    if (ok && withProfiles)
        ok = copyTree(source + QStringLiteral("/lang"), dir + QStringLiteral("/lang"));
    if (ok && withSkin)
        ok = copyTree(source + QStringLiteral("/Skin"), dir + QStringLiteral("/Skin"));
    // The runtime folder is the user's alone, as the session's is.
    ok = ok && QDir().mkpath(runtimeDir())
        && QFile::setPermissions(
            runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_valid = ok;
}

QString LiftgateInstall::programDir() const
{
    return root() + QStringLiteral("/Program/Liftgate");
}

QString LiftgateInstall::program() const
{
    return programDir() + QStringLiteral("/Liftgate");
}

QString LiftgateInstall::runtimeDir() const
{
    return root() + QStringLiteral("/run");
}

QString LiftgateInstall::privateRuntimeDir() const
{
    return runtimeDir() + QStringLiteral("/velkaconnect");
}

QString LiftgateInstall::dataHome() const
{
    return root() + QStringLiteral("/data");
}

QString LiftgateInstall::dataDir(const QString &updateName) const
{
    return dataHome() + QLatin1Char('/') + updateName + QLatin1Char('/');
}

QProcessEnvironment LiftgateInstall::environment() const
{
    // Starts from the test's own environment, so variables not replaced here still reach the
    // program.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("HOME"), root() + QStringLiteral("/home"));
    // Every line any category writes, so that a test sees all there is.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=true"));
    return env;
}

// Returns without waiting for the program to run; a failed start shows in the process object,
// which stays the caller's.
void LiftgateInstall::start(QProcess &process, const QStringList &arguments) const
{
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(root());
    process.start(program(), arguments, QIODevice::ReadWrite);
}

bool LiftgateInstall::writeSettings(
    const QString &publisherKey, const QString &caCertificates) const
{
    // The values go in unescaped, so a line break in one would begin a new entry.
    const QByteArray ini = "[Setting]\nSkin=Liftgate\nPublisherKey=" + publisherKey.toUtf8()
        + "\nCACertificates=" + caCertificates.toUtf8() + "\n";
    QFile file(programDir() + QStringLiteral("/update.ini"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(ini) == ini.size();
}

QString LiftgateInstall::versionDir(const QString &updateName) const
{
    // dataDir already ends in a slash, so none is added: the default name gives
    // data/VelkaConnectUpdate/Version/ below the root.
    return dataDir(updateName) + QStringLiteral("Version/");
}

QStringList LiftgateInstall::clientArguments(
    quint32 window, const QString &token, const QString &language, int mode, const QString &server)
{
    // The values go by position, without names, so their order must stay; numbers are decimal,
    // window 255 as "255".
    return { QStringLiteral("VelkaConnectUpdate"), QStringLiteral("Velka"), QStringLiteral("1.0.2"),
        language, QString::number(window), QString::number(mode), server, token };
}

} // namespace kxtest
