/*
 * Finds a browser's executable by asking a desktop tool for a desktop id, locating the entry file
 * of that id and resolving the program in its Exec line. Each stage reports failure as an empty
 * text, which the next stage accepts and passes on, so defaultBrowser tests just once before
 * trying the second tool. systemBrowser skips the tools and resolves a configured name directly.
 * The caller is blocked while a tool runs.
 */
#include "platform/CDefaultBrowser.h"

#include "platform/CDesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

IDefaultBrowser::~IDefaultBrowser() = default;

CDefaultBrowser::CDefaultBrowser() = default;

CDefaultBrowser::CDefaultBrowser(const Options &options)
    : m_options(options)
{
}

QString CDefaultBrowser::runTool(const QString &program, const QStringList &args) const
{
    if (program.isEmpty())
        return QString();
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // A tool that tries to read input gets end of file at once instead of hanging until the
    // timeout.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args, QIODevice::ReadOnly);
    if (!process.waitForStarted(m_options.timeoutMs))
        return QString();
    // Starting and finishing each get the full timeout. With the default of 2000 ms one tool can
    // hold the caller for about five seconds: two to start, two to finish and one after the kill.
    if (!process.waitForFinished(m_options.timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return out.section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString CDefaultBrowser::resolveProgram(const QString &program) const
{
    if (program.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.filePath() : QString();
    }
    // A relative path with a slash would depend on the current directory, so it is refused; bare
    // names go on to the search.
    if (program.contains(QLatin1Char('/')))
        return QString();
    return QStandardPaths::findExecutable(program, m_options.searchPaths);
}

QString CDefaultBrowser::programOfDesktopId(const QString &desktopId) const
{
    // A desktop id is a plain file name; anything else is not looked up.
    if (!desktopId.endsWith(QLatin1String(".desktop"))
        || !CDesktopEntry::isPlainFileName(desktopId))
        return QString();
    QStringList dirs = m_options.applicationDirs;
    if (dirs.isEmpty())
        dirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString &dir : qAsConst(dirs)) {
        const QString file = dir + QLatin1Char('/') + desktopId;
        if (!QFileInfo(file).isFile())
            continue;
        const QString exec = CDesktopEntry::readValue(file, QStringLiteral("Exec"));
        // The first folder that holds the entry decides, even if its program cannot be resolved.
        // The standard list puts the user's folder first, so a user's entry overrides the
        // system's.
        return resolveProgram(CDesktopEntry::programOfExec(exec));
    }
    return QString();
}

QString CDefaultBrowser::defaultBrowser() const
{
    QString id = runTool(
        m_options.xdgSettings, { QStringLiteral("get"), QStringLiteral("default-web-browser") });
    QString program = programOfDesktopId(id);
    // The second tool is also tried when the first one answered but its entry or program could not
    // be found.
    if (program.isEmpty()) {
        id = runTool(m_options.xdgMime,
            { QStringLiteral("query"), QStringLiteral("default"),
                QStringLiteral("x-scheme-handler/http") });
        program = programOfDesktopId(id);
    }
    return program;
}

QString CDefaultBrowser::systemBrowser() const
{
    return resolveProgram(m_options.systemBrowserName);
}
