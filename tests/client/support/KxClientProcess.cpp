/*
 * Runs the real client as a separate process in a throwaway installation with its own home and
 * runtime folders, set up to reach the local servers. install comes first, then seedLogin or
 * addProgram if wanted, then start and waitForLoginWindow. The test finds the client's login
 * window through the socket files in the runtime folder and asks it to quit by a window message.
 * Both the seeding program and the client get the same environment, so they work on the same
 * folders.
 */
#include "KxClientProcess.h"

#include "KxClientTestSupport.h"
#include "KxTestFiles.h"
#include "KxTestLoop.h"
#include "platform/CWindowMessages.h"
#include "platform/IWindowMessages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <csignal>

namespace kxclienttest {

namespace {

// The key of this title is the second half of the socket's file name, so it must equal the title
// the client gives its login window.
const QString kLoginTitle = QStringLiteral("VelkaConnect_login_form");

// QFile::copy does not overwrite, so an older target goes first. The source's permissions are set
// on the copy, which keeps a program executable.
bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFileInfo(from).permissions());
}

} // namespace

ClientProcess::ClientProcess()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_process, &QProcess::readyRead,
        [this] { m_output += QString::fromLocal8Bit(m_process.readAll()); });
}

// The process does not outlive its folders: it gets five seconds to quit by itself and is killed
// after that.
ClientProcess::~ClientProcess()
{
    if (m_process.state() != QProcess::NotRunning)
        quit(5000);
}

bool ClientProcess::install(const Servers &servers, QString *error)
{
    // Returns false so that each step can report and leave in one statement; error may be null.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString program = programDir();
    if (!QDir().mkpath(program + QStringLiteral("/settings")))
        return fail(QStringLiteral("cannot make ") + program);
    if (!copyFile(QStringLiteral(KX_CLIENT_PROGRAM), program + QStringLiteral("/VelkaConnect")))
        return fail(QStringLiteral("cannot copy the program"));
    if (!installTranslations(program))
        return fail(QStringLiteral("cannot copy the translations"));
    QFile::link(emotionPicturesDir(), program + QStringLiteral("/emotion"));
    // The main window's module, which the program loads at the first login from beside itself.
    if (!copyFile(QStringLiteral(KX_CLIENT_MAINWINDOW_MODULE),
            program + QLatin1Char('/')
                + QFileInfo(QStringLiteral(KX_CLIENT_MAINWINDOW_MODULE)).fileName()))
        return fail(QStringLiteral("cannot copy the main window's module"));
    // The embedded browser's module lies beside the program, where it loads it from.
    QFile::link(QStringLiteral(KX_CLIENT_BROWSER_MODULE),
        program + QLatin1Char('/')
            + QFileInfo(QStringLiteral(KX_CLIENT_BROWSER_MODULE)).fileName());
    // The settings that lead the client to the local servers. The user server's port is the HTTPS
    // one, and ca_certificates names the CA file for it; with imPort 5001 and httpsPort 5002 the
    // file holds msg_server_port=5001 and user_server_port=5002.
    QFile ini(program + QStringLiteral("/settings/sys_prod.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write sys_prod.ini"));
    ini.write(QStringLiteral("[sys]\nAppKey=%1\n\n[network]\n"
                             "msg_server_ip=127.0.0.1\nmsg_server_port=%2\n"
                             "user_server_ip=127.0.0.1\nuser_server_port=%3\n"
                             "ca_certificates=%4\n")
                  .arg(servers.appKey)
                  .arg(servers.imPort)
                  .arg(servers.httpsPort)
                  .arg(servers.caPath)
                  .toUtf8());
    // The first three are the XDG folders that environment() names; Documents is found through
    // HOME.
    for (const char *folder : { "/config", "/data", "/cache", "/Documents" })
        QDir().mkpath(homeDir() + QLatin1String(folder));
    // The client's private runtime folders, made here as it makes them: the owner's alone.
    if (!m_runtime.isValid())
        return fail(QStringLiteral("no runtime folder"));
    QDir().mkpath(runtimeDir() + QStringLiteral("/velkaconnect/windows"));
    // mkpath leaves the modes to the umask, so each level is set to 0700 afterwards.
    for (const char *folder : { "", "/velkaconnect", "/velkaconnect/windows" })
        QFile::setPermissions(runtimeDir() + QLatin1String(folder),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

QProcessEnvironment ClientProcess::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), homeDir() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), homeDir() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), homeDir() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("HOME"), homeDir());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    // A window of its own on the test's display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Put in last, so a test's own values win over those above, even over the removed
    // QT_QPA_PLATFORM.
    for (auto it = m_extraEnv.cbegin(); it != m_extraEnv.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

IWindowMessages &ClientProcess::messages()
{
    // The folder the client's CWindowMessages uses below its runtime folder.
    if (!m_messages)
        m_messages = std::make_unique<CWindowMessages>(
            runtimeDir() + QStringLiteral("/velkaconnect/windows"));
    return *m_messages;
}

// Call after install and before start. The user name serves as the user id too.
bool ClientProcess::seedLogin(const QString &user, const QString &password, bool autoLogin)
{
    QProcess seed;
    seed.setProcessEnvironment(environment());
    QStringList arguments = { QStringLiteral("--program-dir"), programDir(),
        QStringLiteral("--user"), user, QStringLiteral("--user-id"), user };
    if (autoLogin)
        arguments << QStringLiteral("--auto");
    seed.start(QStringLiteral(KX_SEEDLOGIN_PROGRAM), arguments);
    if (!seed.waitForStarted(10000))
        return false;
    // The password goes through standard input and so stays out of the argument list, which other
    // processes can read. Closing the channel ends the input.
    seed.write(password.toUtf8() + '\n');
    seed.closeWriteChannel();
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return seed.waitForFinished(20000) && seed.exitStatus() == QProcess::NormalExit
        && seed.exitCode() == 0;
}

bool ClientProcess::addProgram(const QString &relativePath, const QByteArray &script)
{
    return kxtest::writeProgram(programDir() + QLatin1Char('/') + relativePath, script);
}

// True means that the process runs, not that its window is there; waitForLoginWindow waits for
// that.
bool ClientProcess::start(const QStringList &arguments)
{
    m_process.setProcessEnvironment(environment());
    m_process.setWorkingDirectory(programDir());
    m_process.start(programDir() + QStringLiteral("/VelkaConnect"), arguments);
    return m_process.waitForStarted(10000);
}

quint32 ClientProcess::ownLoginWindow() const
{
    // A window's socket is "<id>-<title key>" and its id carries the pid in its upper bits:
    // with another client in the same folder, a lookup by title may answer that one's.
    const qint64 pid = m_process.processId();
    // processId() is 0 when nothing runs, and there is no window to look for then.
    if (pid <= 0)
        return 0;
    // QDir::System is needed because sockets are not regular files and would be left out of the
    // listing.
    QDirIterator it(runtimeDir() + QStringLiteral("/velkaconnect/windows"),
        { QStringLiteral("*-") + CWindowMessages::titleKey(kLoginTitle) },
        QDir::Files | QDir::System);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        const quint32 id = name.left(name.indexOf(QLatin1Char('-'))).toUInt();
        // The lower nine bits number the windows of one process: pid 4000 has ids 2048000 to
        // 2048511, so a file "2048005-…" gives 2048005 >> 9 = 4000. A name without a number in
        // front reads as 0 and is passed over.
        if (id != 0 && qint64(id >> 9) == pid)
            return id;
    }
    return 0;
}

quint32 ClientProcess::waitForLoginWindow(int ms)
{
    quint32 window = 0;
    kxtest::waitUntil(
        [&] {
            window = ownLoginWindow();
            // Also ends when the process is gone, so a client that fails at startup does not use
            // up the whole time. The result is 0 then, as on a timeout.
            return window != 0 || m_process.state() == QProcess::NotRunning;
        },
        ms);
    return window;
}

bool ClientProcess::waitForExit(int ms)
{
    return kxtest::waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, ms);
}

// True when the client had already ended or ended on request, false when it had to be killed.
bool ClientProcess::quit(int ms)
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    const quint32 window = ownLoginWindow();
    if (window != 0)
        messages().postMessage(
            window, IWindowMessages::registerMessage(QStringLiteral("notify_app_quit")), 0, 0);
    // Without a login window nobody was asked to quit, so there is nothing to wait for and the
    // kill follows at once.
    if (window != 0 && waitForExit(ms))
        return true;
    kill();
    return false;
}

void ClientProcess::kill()
{
    // Needed for more than speed: the pid of an ended process reads as 0, and ::kill with 0
    // signals the caller's whole process group, the test included.
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGKILL);
    // Collects the ended process and brings the state to NotRunning, so the destructor does not
    // try to quit it again.
    m_process.waitForFinished(10000);
}

} // namespace kxclienttest
