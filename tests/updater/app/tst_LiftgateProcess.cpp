// Liftgate as the client starts it: a copy in a temporary install tree, run as a process.
#include "KxTestFiles.h"
#include "KxTestLoop.h"
#include "LiftgateInstall.h"
#include "UpdateServer.h"

#include "platform/CSingleInstanceLock.h"
#include "platform/CWindowMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

using kxtest::LiftgateInstall;

namespace {

// Waits for the end of a run, taking in its output meanwhile.
bool finished(QProcess &process)
{
    // Waiting through the event loop lets QProcess keep draining the pipes, so a child with much
    // output does not block on a full one. After 60 seconds the result is false.
    return kxtest::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
}

} // namespace

// The second process finds the lock taken, posts one message to the holder's window and ends with
// code 0.
TEST(LiftgateProcess, ASecondStartTellsTheRunningOneAndEnds)
{
    LiftgateInstall install;
    ASSERT_TRUE(install.isValid());
    // The test is the running updater: it holds the lock and has a window.
    CSingleInstanceLock running(QStringLiteral("VelkaConnectUpdate"), install.privateRuntimeDir());
    ASSERT_EQ(running.tryLock(), CSingleInstanceLock::Held);
    CWindowMessages messages(install.privateRuntimeDir() + QStringLiteral("/windows"));
    std::vector<WindowMessage> received;
    // The window is opened under the updater's title, by which the second process can find it. The
    // handler runs in this process, whenever its events are processed.
    auto window
        = messages.openEndpoint(QStringLiteral("VelkaConnect Update"), [&](const WindowMessage &m) {
              received.push_back(m);
              return qint64(0);
          });
    ASSERT_NE(window->windowId(), 0u);

    QProcess second;
    install.start(second, LiftgateInstall::clientArguments(1, QStringLiteral("tok")));
    ASSERT_TRUE(second.waitForStarted(30000));
    ASSERT_TRUE(finished(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The message is posted, so the sender does not wait for it and may be gone before it arrives
    // here. Hence the wait after the process has ended.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(received.front().kind, WindowMessage::Posted);
    EXPECT_EQ(received.front().name, QStringLiteral("Liftgate_self_activated"));
    EXPECT_EQ(received.front().wParam, 0u);
    EXPECT_EQ(received.front().lParam, 0);
    // It went no further: no settings were written.
    EXPECT_FALSE(QFileInfo::exists(
        install.dataDir(QStringLiteral("VelkaConnectUpdate")) + QStringLiteral("update.ini")));
}

TEST(LiftgateProcess, TheTokenReachesNoOutputOrLog)
{
    LiftgateInstall install;
    ASSERT_TRUE(install.isValid());
    // The & and = make the encoded form differ from the raw one: "argv-Secret&token=1" becomes
    // "argv-Secret%26token%3D1". Both have to be looked for in the output.
    const QString onLine = QStringLiteral("argv-Secret&token=1");
    const QString onInput = QStringLiteral("stdin-Secret&token=2");
    // The argument "-" makes the process read the token from standard input. closeInput tells
    // whether the test then closes the pipe, so that both a line feed and the end of input are
    // tried as the end of the token.
    const struct
    {
        const char *row;
        QString argument;
        QByteArray input;
        bool closeInput;
        QString token;
    } rows[] = {
        { "on the command line", onLine, QByteArray(), true, onLine },
        { "on standard input, the pipe left open after the line", QStringLiteral("-"),
            onInput.toUtf8() + "\n", false, onInput },
        { "on standard input without a line feed", QStringLiteral("-"), onInput.toUtf8(), true,
            onInput },
    };
    for (const auto &row : rows) {
        const QString settings
            = install.dataDir(QStringLiteral("VelkaConnectUpdate")) + QStringLiteral("update.ini");
        // Removed before each run, so that finding it afterwards shows that this run wrote it.
        QFile::remove(settings);
        QProcess run;
        install.start(run, LiftgateInstall::clientArguments(7, row.argument));
        ASSERT_TRUE(run.waitForStarted(30000)) << row.row;
        run.write(row.input);
        // With the pipe left open, a process that read up to the end of input would hang here and
        // fail the wait below.
        if (row.closeInput)
            run.closeWriteChannel();
        ASSERT_TRUE(finished(run)) << row.row;
        EXPECT_EQ(run.exitCode(), 0) << row.row;
        const QByteArray output = run.readAllStandardOutput() + run.readAllStandardError();
        // Checked before the search for secrets: an empty output would contain no token either and
        // would prove nothing.
        EXPECT_TRUE(output.contains("texts of en-US loaded")) << row.row << output.constData();
        // The bare word "Secret" also catches a token that was cut short or partly masked.
        for (const QByteArray &secret :
            { row.token.toUtf8(), QUrl::toPercentEncoding(row.token), QByteArray("Secret") })
            EXPECT_FALSE(output.contains(secret)) << row.row << output.constData();
        // With its profiles it got as far as its settings, written at exit.
        EXPECT_TRUE(QFile::exists(settings)) << row.row;
    }
}

namespace {

// One run of the automatic check with the token on standard input; its output.
QByteArray runChecks(const LiftgateInstall &install, int mode, const QString &server)
{
    // A run that goes wrong returns a short description in place of its output, which then appears
    // in the message of the failing row.
    QProcess run;
    install.start(run,
        LiftgateInstall::clientArguments(
            0, QStringLiteral("-"), QStringLiteral("/enu"), mode, server));
    if (!run.waitForStarted(30000))
        return "not started";
    // The line feed ends the token; the pipe is not closed.
    run.write(QByteArray(kxtest::UpdateServer::kToken) + "\n");
    if (!finished(run))
        return "did not end";
    const QByteArray output = run.readAllStandardOutput() + run.readAllStandardError();
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return "ended with " + QByteArray::number(run.exitCode()) + ": " + output;
    return output;
}

// Counts requests for the installer itself and leaves out those for its signature.
int installerFetches(CLocalUpdateService &service)
{
    int n = 0;
    for (const CLocalUpdateService::Fetch &f : service.fetches())
        n += f.path.endsWith(QLatin1String(".sig")) ? 0 : 1;
    return n;
}

} // namespace

// The rows are one story in a single install tree and must stay in this order: each finds the
// files the previous one left.
TEST(LiftgateProcess, TheAutomaticChecksDownloadBeforeAnyWindowOrEndAtOnce)
{
    kxtest::UpdateServer server;
    ASSERT_TRUE(server.error().isEmpty()) << qPrintable(server.error());
    QString error;
    const kxtest::PublisherKeys *keys = kxtest::PublisherKeys::shared(&error);
    ASSERT_NE(keys, nullptr) << qPrintable(error);
    LiftgateInstall install;
    ASSERT_TRUE(install.isValid());
    // Written before the first start: the process takes from here the key it verifies with and the
    // certificate it trusts the local server by.
    ASSERT_TRUE(
        install.writeSettings(keys->publicKey(QStringLiteral("publisher")), server.caPath()));
    const QString installer
        = install.versionDir() + QStringLiteral("VelkaConnect_install_1.0.3.exe");
    // A cutAfter of -1 lets the transfer run to its end, while 70000 breaks it after that many
    // bytes. The second row therefore leaves a .tmp file, the third completes it and leaves the
    // installer in its place, and the fourth finds that installer and fetches nothing.
    const struct
    {
        const char *row;
        int mode;
        const char *version;
        qint64 cutAfter;
        const char *said;
        int fetches;
        bool tmp;
        bool installed;
    } rows[] = {
        { "mode 2 with the client current ends without a window", 2, "1.0.2", -1,
            "the client is current", 0, false, false },
        { "mode 1 across a cut connection leaves the rest to resume", 1, "1.0.3", 70000,
            "stopped after 70000 bytes", 1, true, false },
        { "mode 1 again resumes and leaves the verified installer", 1, "1.0.3", -1,
            "is signed by the publisher", 1, false, true },
        { "mode 2 later skips the download", 2, "1.0.3", -1, "was downloaded before", 0, false,
            true },
    };
    for (const auto &row : rows) {
        // The server outlives the rows, so its records are emptied to make the counts below those
        // of one run.
        server.service().clearRecords();
        server.service().failures().cutAfter = row.cutAfter;
        server.service().setAnswer(
            0, false, QJsonObject { { QStringLiteral("version"), QLatin1String(row.version) } });
        const QByteArray output = runChecks(install, row.mode, server.baseUrl());
        EXPECT_TRUE(output.contains(row.said)) << row.row << "\n" << output.constData();
        // The server is asked for the version once in every row, even where no download follows.
        EXPECT_EQ(server.service().checks().size(), 1) << row.row << output.constData();
        EXPECT_EQ(installerFetches(server.service()), row.fetches) << row.row;
        EXPECT_EQ(QFile::exists(installer + QStringLiteral(".tmp")), row.tmp) << row.row;
        EXPECT_EQ(QFile::exists(installer), row.installed) << row.row;
        if (row.installed) {
            // In the third row the file was put together from two transfers, so comparing all its
            // bytes shows that the second continued where the first stopped.
            EXPECT_EQ(kxtest::readFile(installer), server.service().installer()) << row.row;
            EXPECT_EQ(
                kxtest::readFile(installer + QStringLiteral(".sig")), server.service().signature())
                << row.row;
        }
        // Nothing of the token in what it wrote.
        EXPECT_FALSE(output.contains("alice-access")) << row.row;
    }
    // Nothing was started: the installer waits for the window that asks the user.
    EXPECT_FALSE(QFile::exists(installer + QStringLiteral(".started")));
}
