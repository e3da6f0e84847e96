// The frame of the test peers: options, the installation below --root, the core, the sign-in,
// the line loop and the printing of events.
#include "KxTestPeer.h"

#include "lifecycle/CIMPostLoginSteps.h"
#include "lifecycle/KxCore.h"
#include "models/CIMLocalizer.h"
#include "platform/CKnownFolders.h"
#include "platform/KxPlatform.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMConnectHandler.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace kxpeer {

// Compact JSON escapes line breaks inside strings, so one object is exactly one line. The flush
// matters because output to a pipe is otherwise held back in the buffer while the test waits for
// it.
void writeLine(const QJsonObject &line)
{
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

namespace {

// Answers with the id itself, for example "abc" as "<abc>", so printed texts show which entry was
// asked for and depend on no language.
class EchoLocalizer : public CIMLocalizer
{
public:
    QString translate(const QString &id) override { return QStringLiteral("<%1>").arg(id); }
};

// Prints every event it has a writer for.
class EventPrinter : public CIMEventHandler
{
public:
    // Subscribes to the events registered at this moment, so the registry must be filled first. It
    // is kept by reference and must outlive the printer.
    explicit EventPrinter(const Registry &registry)
        : m_registry(registry)
    {
        for (const auto &entry : registry.events())
            subscribeEvent(entry.first);
    }
    void HandleEvent(CIMEvent *event) override
    {
        const auto found = m_registry.events().find(event->GetEventType());
        if (found == m_registry.events().end())
            return;
        QJsonObject line = found->second(event);
        // Inserted after the writer has run, so the type number replaces any "event" value the
        // writer set.
        line.insert(QStringLiteral("event"), int(event->GetEventType()));
        writeLine(line);
    }

private:
    const Registry &m_registry;
};

// Reads stdin line by line and runs each command.
class LineLoop : public QObject
{
public:
    explicit LineLoop(const Registry &registry)
        : m_registry(registry)
        , m_notifier(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readInput(); });
    }

private:
    void readInput()
    {
        char buffer[4096];
        // Reads the descriptor directly, once per activation. A buffered reader could swallow
        // several lines and leave the notifier silent about the rest.
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n <= 0) { // the test went away
            // At its end the input stays readable, so an enabled notifier would keep firing.
            m_notifier.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        m_pending.append(buffer, int(n));
        int end;
        // One read may bring several lines or part of one. After {"cmd":"a"}, a line break and
        // {"cm, the first line runs and {"cm waits in m_pending for the rest.
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
            if (!line.isEmpty())
                run(line);
        }
    }

    void run(const QByteArray &line)
    {
        // Text that is not a JSON object parses to an empty one, so its name is empty and, unless
        // a command is registered under that name, it is answered as an unknown command with the
        // line quoted.
        const QJsonObject input = QJsonDocument::fromJson(line).object();
        const std::string name = input.value(QStringLiteral("cmd")).toString().toStdString();
        const auto found = m_registry.commands().find(name);
        if (found == m_registry.commands().end()) {
            writeLine(QJsonObject{ { QStringLiteral("error"),
                                     QStringLiteral("unknown command: %1")
                                         .arg(QString::fromUtf8(line)) } });
            return;
        }
        QJsonObject answer = found->second(input);
        // The name and the id are added last and win over equal keys from the command. The id goes
        // back with the JSON type it came in, so a test can match answers to requests among the
        // printed events.
        answer.insert(QStringLiteral("answer"), QString::fromStdString(name));
        if (input.contains(QStringLiteral("id")))
            answer.insert(QStringLiteral("id"), input.value(QStringLiteral("id")));
        writeLine(answer);
    }

    const Registry &m_registry;
    QSocketNotifier m_notifier;
    QByteArray m_pending;
};

// The installation copy of the settings the core reads at init: the app key and the CA.
bool writeInstallation(const CKnownFolders &folders, const QString &appKey, const QString &ca)
{
    const QString path = folders.applicationDir() + QStringLiteral("/settings/sys_prod.ini");
    // The result is not checked here: without the folder, opening the file below fails and reports
    // it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("[sys]\r\nAppKey=" + appKey.toUtf8() + "\r\n");
    if (!ca.isEmpty())
        file.write("[network]\r\nca_certificates=" + ca.toUtf8() + "\r\n");
    return true;
}

} // namespace

// Runs one peer from its options to the core's shutdown. The settings file is written before the
// core starts, and the commands are registered before the printer and the line loop exist. Returns
// 2 for missing options or a folder that cannot be written, 1 when the core does not start, and
// otherwise the status of the event loop.
int runPeer(int argc, char *argv[], const PeerProgram &program)
{
    // Declared first and so destroyed last, after the objects below that depend on an application.
    std::unique_ptr<QCoreApplication> application;
    if (program.widgets) {
        // No windows: a display is not needed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *application;
    const QString name = QString::fromLatin1(program.name);
    QCoreApplication::setApplicationName(name);

    QCommandLineParser parser;
    const auto option = [&parser](const char *name, const char *help,
                                  const QString &fallback = QString()) {
        const QCommandLineOption o(QString::fromLatin1(name), QString::fromLatin1(help),
                                   QStringLiteral("VALUE"), fallback);
        parser.addOption(o);
        return o;
    };
    const QCommandLineOption imPort = option("im-port", "IM port of the local server.");
    const QCommandLineOption httpsPort = option("https-port", "HTTPS port of the local server.");
    const QCommandLineOption user = option("user", "Account to sign in with.");
    const QCommandLineOption password = option("password", "Its password.");
    const QCommandLineOption root = option("root", "Private folder of this peer's data.");
    const QCommandLineOption ca = option("ca", "PEM file of the CA the HTTPS server uses.");
    const QCommandLineOption appKey
        = option("app-key", "The installation's app key.", QStringLiteral("velka-test"));
    const QCommandLineOption os
        = option("os", "The system the login names (\"Android\" or \"iOS\": a phone).");
    // Ends the program itself on an unknown option or a missing value; the check below covers the
    // two options a peer cannot do without.
    parser.process(app);
    if (parser.value(root).isEmpty() || parser.value(user).isEmpty()) {
        std::fprintf(stderr, "%s: --root and --user are needed\n", program.name);
        return 2;
    }

    auto folders = std::make_shared<CKnownFolders>(parser.value(root));
    if (!writeInstallation(*folders, parser.value(appKey), parser.value(ca))) {
        std::fprintf(
            stderr, "%s: cannot write below %s\n", program.name, qPrintable(parser.value(root)));
        return 2;
    }
    // The configuration takes only its address, so it lives in this scope until after the core's
    // shutdown.
    EchoLocalizer localizer;
    KxCoreConfig config;
    config.knownFolders = folders;
    config.productName = QStringLiteral("Velka");
    config.version = QStringLiteral("1.0.0");
    config.localizer = &localizer;
    config.msgServers = { CServerInfo(QStringLiteral("127.0.0.1"), parser.value(imPort).toInt()) };
    const QString web = QStringLiteral("https://127.0.0.1:%1").arg(parser.value(httpsPort));
    config.userActionServerUrl = web + QStringLiteral("/kafka-producer/actions/sendmsg");
    config.loginHrefServerUrl = web + QStringLiteral("/mam-api");
    config.snServerUrl = web + QStringLiteral("/mpm-api");
    config.ssoTokenUrl = web + QStringLiteral("/sso/jump");
    config.caBundlePath = parser.value(ca);
    config.busIntervalMs = 10;
    config.dispatcherTickMs = 100;
    if (!KxCore::start(config)) {
        std::fprintf(stderr, "%s: the core does not start\n", program.name);
        KxCore::shutdown();
        return 1;
    }

    // The installation's own system, read by every login of this peer.
    if (!parser.value(os).isEmpty())
        KxPlatform::osFacts()->setOsName(parser.value(os));

    // Outside the inner block because the printer and the line loop hold references to it.
    Registry registry;
    addSessionCommands(registry);
    if (program.addCommands)
        program.addCommands(registry);
    int status = 0;
    {
        // The block ends the printer, the line loop and the directory steps while the core is
        // still running.
        EventPrinter printer(registry);
        LineLoop loop(registry);
        // What the client does after each sign-in: the roles, then the first directory
        // refresh, for which the message events wait.
        CIMPostLoginSteps directorySteps;
        directorySteps.setRunAfterLogin(true);
        // Comes after the printer has subscribed, so the events of the sign-in are printed too.
        // Commands from stdin are read only once the event loop below runs.
        CIMBussHandlers::GetInstance()->GetConnectHandler()->Login(parser.value(user),
                                                                   parser.value(password));
        status = app.exec();
        // The directory steps' transfers end before the core does: none is cut off mid-way.
        QElapsedTimer settling;
        settling.start();
        // The event loop has ended, so events are pumped by hand, for at most 10 seconds if the
        // steps never settle. Deferred deletions are sent explicitly because processEvents() does
        // not carry them out outside a running loop.
        while (!CIMPostLoginSteps::isSettled() && settling.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Runs after the printer is gone but before the shutdown, so the program can still use the
    // core here.
    if (program.atEnd)
        program.atEnd();
    KxCore::shutdown();
    return status;
}

} // namespace kxpeer
