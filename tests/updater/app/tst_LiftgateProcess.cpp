// Liftgate as the client starts it: a copy in a temporary install tree, run as a process.
#include "KxTestLoop.h"
#include "LiftgateInstall.h"

#include "platform/CSingleInstanceLock.h"
#include "platform/CWindowMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

using kxtest::LiftgateInstall;

namespace {

// Waits for the end of a run, taking in its output meanwhile.
bool finished(QProcess &process)
{
    return kxtest::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
}

} // namespace

TEST(LiftgateProcess, ASecondStartTellsTheRunningOneAndEnds)
{
    LiftgateInstall install;
    ASSERT_TRUE(install.isValid());
    // The test is the running updater: it holds the lock and has a window.
    CSingleInstanceLock running(QStringLiteral("VelkaConnectUpdate"), install.privateRuntimeDir());
    ASSERT_EQ(running.tryLock(), CSingleInstanceLock::Held);
    CWindowMessages messages(install.privateRuntimeDir() + QStringLiteral("/windows"));
    std::vector<WindowMessage> received;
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
    const QString onLine = QStringLiteral("argv-Secret&token=1");
    const QString onInput = QStringLiteral("stdin-Secret&token=2");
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
        QFile::remove(settings);
        QProcess run;
        install.start(run, LiftgateInstall::clientArguments(7, row.argument));
        ASSERT_TRUE(run.waitForStarted(30000)) << row.row;
        run.write(row.input);
        if (row.closeInput)
            run.closeWriteChannel();
        ASSERT_TRUE(finished(run)) << row.row;
        EXPECT_EQ(run.exitCode(), 0) << row.row;
        const QByteArray output = run.readAllStandardOutput() + run.readAllStandardError();
        EXPECT_TRUE(output.contains("texts of en-US loaded")) << row.row << output.constData();
        for (const QByteArray &secret :
            { row.token.toUtf8(), QUrl::toPercentEncoding(row.token), QByteArray("Secret") })
            EXPECT_FALSE(output.contains(secret)) << row.row << output.constData();
        // With its profiles it got as far as its settings, written at exit.
        EXPECT_TRUE(QFile::exists(settings)) << row.row;
    }
}
