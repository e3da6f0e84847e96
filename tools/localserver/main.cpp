// kx-localserver: plays the platform's servers on 127.0.0.1 for tests and for trying the client.
#include "LocalFixture.h"
#include "LocalFileServer.h"
#include "LocalServerSet.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Works in three stages: declares and parses the options, checks their values into a
// CLocalServerOptions, then starts the servers and enters the event loop. The code returns 2 for a
// bad option value or fixture and 1 when the servers do not start. Its own error messages go to
// stderr, which leaves stdout to the port lines.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kx-localserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local test server of VelkaConnect"));
    parser.addHelpOption();
    const QCommandLineOption fixtureOption(QStringLiteral("fixture"),
                                           QStringLiteral("JSON fixture with users and settings."),
                                           QStringLiteral("FILE"));
    // The default "0" is more than help text: value() returns it when the option is missing, so
    // the port loop below can parse each port option without asking isSet() first.
    const QCommandLineOption imPortOption(QStringLiteral("im-port"),
                                          QStringLiteral("IM listener port (0: any free port)."),
                                          QStringLiteral("N"), QStringLiteral("0"));
    parser.addOption(fixtureOption);
    parser.addOption(imPortOption);
    const QCommandLineOption httpPortOption(QStringLiteral("http-port"),
                                            QStringLiteral("HTTP listener port (0: any free port)."),
                                            QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption httpsPortOption(QStringLiteral("https-port"),
                                             QStringLiteral("HTTPS listener port (0: any free port)."),
                                             QStringLiteral("N"), QStringLiteral("0"));
    // Without a default, value() gives an empty string when the option is missing, and that is
    // what the server options receive.
    const QCommandLineOption tlsCertOption(QStringLiteral("tls-cert"),
                                           QStringLiteral("PEM certificate of the HTTPS listener."),
                                           QStringLiteral("FILE"));
    const QCommandLineOption tlsKeyOption(QStringLiteral("tls-key"),
                                          QStringLiteral("PEM private key of the HTTPS listener."),
                                          QStringLiteral("FILE"));
    parser.addOptions({httpPortOption, httpsPortOption, tlsCertOption, tlsKeyOption});
    const QCommandLineOption filePortOption(QStringLiteral("file-port"),
                                            QStringLiteral("File server port (0: any free port)."),
                                            QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption fileStoreOption(
        QStringLiteral("file-store"),
        QStringLiteral("Folder of the file server's offline store (default: a temporary folder)."),
        QStringLiteral("DIR"));
    parser.addOptions({filePortOption, fileStoreOption});
    const QCommandLineOption repeaterPortOption(
        QStringLiteral("vnc-repeater-port"),
        QStringLiteral("Remote-help repeater port (0: any free port)."), QStringLiteral("N"),
        QStringLiteral("0"));
    parser.addOption(repeaterPortOption);
    const QCommandLineOption updateKeyOption(
        QStringLiteral("update-key"),
        QStringLiteral("PEM private key that signs the updater's test installer."),
        QStringLiteral("FILE"));
    // Has no default on purpose of the check below: an empty string would fail as a number, so the
    // value is read only when isSet() says the option was given.
    const QCommandLineOption updateCutOption(
        QStringLiteral("update-cut-after"),
        QStringLiteral("The first answer of the installer host ends after N bytes."),
        QStringLiteral("N"));
    const QCommandLineOption updateThrottleOption(QStringLiteral("update-throttle"),
        QStringLiteral("The installer host answers at about N bytes a second."),
        QStringLiteral("N"));
    const QCommandLineOption updateForcedOption(QStringLiteral("update-forced-user"),
        QStringLiteral("The update check answers USER a forced update."), QStringLiteral("USER"));
    parser.addOptions({updateKeyOption, updateCutOption, updateThrottleOption, updateForcedOption});
    // Prints the help or reports an unknown option and then ends the process itself, so the code
    // below runs only with a command line that parsed. Options must be added before this call, and
    // value() and isSet() have answers only after it.
    parser.process(app);

    // Declared before servers and so destroyed after them, which keeps the reference passed to
    // start() valid for as long as they exist.
    CLocalFixture fixture;
    QString error;
    // Without --fixture the condition stops at isSet(), and the fixture stays as it was
    // constructed.
    if (parser.isSet(fixtureOption) && !fixture.loadFile(parser.value(fixtureOption), &error)) {
        std::fprintf(stderr, "kx-localserver: %s\n", qPrintable(error));
        return 2;
    }

    CLocalServerOptions options;
    // Pairs each port option with the field it fills. Both members are references, so parsePort()
    // writes straight into options, and one loop gives all the ports the same check and message. A
    // new port option needs a row here, or its value is never read.
    const struct
    {
        const QCommandLineOption &option;
        quint16 &port;
    } ports[] = {
        {imPortOption, options.imPort},
        {httpPortOption, options.httpPort},
        {httpsPortOption, options.httpsPort},
        {filePortOption, options.filePort},
        {repeaterPortOption, options.vncRepeaterPort},
    };
    // Ends at the first bad value. No server has been started yet, so there is nothing to stop
    // before returning.
    for (const auto &p : ports) {
        if (!CLocalServerSet::parsePort(parser.value(p.option), p.port)) {
            std::fprintf(stderr,
                         "kx-localserver: --%s must be a port from 1 to 65535 (0: any free port), "
                         "not \"%s\"\n",
                         qPrintable(p.option.names().constFirst()),
                         qPrintable(parser.value(p.option)));
            return 2;
        }
    }
    options.tlsCertPath = parser.value(tlsCertOption);
    options.tlsKeyPath = parser.value(tlsKeyOption);
    options.fileStoreDir = parser.value(fileStoreOption);
    options.updateKeyPath = parser.value(updateKeyOption);
    if (parser.isSet(updateCutOption)) {
        bool ok = false;
        // toLongLong() gives 0 for text that is not a number, and 0 is an accepted value here, so
        // only ok tells "abc" from "0".
        options.updateCutAfter = parser.value(updateCutOption).toLongLong(&ok);
        if (!ok || options.updateCutAfter < 0) {
            std::fprintf(stderr, "kx-localserver: --update-cut-after must be a number of bytes, "
                                 "not \"%s\"\n",
                         qPrintable(parser.value(updateCutOption)));
            return 2;
        }
    }

    if (parser.isSet(updateThrottleOption)) {
        bool ok = false;
        options.updateThrottle = parser.value(updateThrottleOption).toLongLong(&ok);
        // Zero is refused here, unlike in the byte count above: 0 and -5 both end the program, and
        // 1 is the lowest rate accepted.
        if (!ok || options.updateThrottle <= 0) {
            std::fprintf(stderr, "kx-localserver: --update-throttle must be a number of bytes a "
                                 "second, not \"%s\"\n",
                         qPrintable(parser.value(updateThrottleOption)));
            return 2;
        }
    }
    options.updateForcedUser = parser.value(updateForcedOption);

    CLocalServerSet servers;
    // On failure the text comes from error, the same string loadFile() would have filled.
    if (!servers.start(fixture, options, &error)) {
        std::fprintf(stderr, "kx-localserver: %s\n", qPrintable(error));
        return 1;
    }
    // Nobody reads a connection's record of what it received in this program.
    servers.fileServer()->setKeepReceived(false);
    // Comes after start(), because a port asked for as 0 has no number until its listener is
    // bound.
    for (const QString &line : servers.portLines())
        std::printf("%s\n", qPrintable(line));
    // stdout is fully buffered when it is a pipe. Without the flush, a program that started this
    // one and waits for the port lines could see nothing while exec() runs.
    std::fflush(stdout);
    return app.exec();
}
