// The client program as a process against the local server of this test: it signs in by
// itself from a seeded login, starts the updater with the token on standard input, takes the
// updater's messages and ends when asked, leaving the updater running.
#include "KxClientCoreTest.h"
#include "KxClientProcess.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "platform/IWindowMessages.h"

#include <QFile>

#include <csignal>

namespace {

using kxtest::waitUntil;

class ClientProcessX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override { startClientCore(kxclienttest::kClientFixture); }
    void TearDown() override
    {
        if (m_updaterPid > 0)
            ::kill(pid_t(m_updaterPid), SIGKILL);
        kxclienttest::ClientCoreTest::TearDown();
    }
    kxclienttest::ClientProcess::Servers ours() const
    {
        kxclienttest::ClientProcess::Servers s;
        s.imPort = servers->imServer()->port();
        s.httpsPort = servers->httpServer()->httpsPort();
        s.caPath = s_ca->caPath();
        return s;
    }
    static QString read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    qint64 m_updaterPid = 0;
};

} // namespace

TEST_F(ClientProcessX11, SignsInStartsTheUpdaterAndEndsWhenItAsks)
{
    kxclienttest::ClientProcess client;
    QString error;
    ASSERT_TRUE(client.install(ours(), &error)) << error.toStdString();
    ASSERT_TRUE(client.seedLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"), true));
    // The fake updater records what it got, its pid, and stays.
    ASSERT_TRUE(client.addProgram(QStringLiteral("Liftgate/Liftgate"),
        "#!/bin/sh\n"
        "out=\"$(dirname \"$0\")\"\n"
        "echo $$ > \"$out/pid\"\n"
        "cat > \"$out/stdin\"\n"
        "printf '%s\\n' \"$@\" > \"$out/args.tmp\"\n"
        "mv \"$out/args.tmp\" \"$out/args\"\n"
        "exec sleep 600\n"));
    ASSERT_TRUE(client.start());
    const quint32 window = client.waitForLoginWindow();
    ASSERT_NE(window, 0u) << client.output().toStdString();

    const QString folder = client.programDir() + QStringLiteral("/Liftgate/");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(folder + "args"); }, 30000))
        << client.output().toStdString();
    const QStringList args = read(folder + "args").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The update service is the one the login reply named.
    ASSERT_EQ(args.size(), 8) << read(folder + "args").toStdString();
    EXPECT_EQ(args.at(0), QStringLiteral("VelkaConnectUpdate"));
    EXPECT_EQ(args.at(1), QStringLiteral("Velka"));
    EXPECT_EQ(args.at(2), QStringLiteral("1.0.2"));
    EXPECT_EQ(args.at(3), QStringLiteral("/enu"));
    EXPECT_EQ(args.at(4), QString::number(window));
    EXPECT_EQ(args.at(5), QStringLiteral("1"));
    EXPECT_TRUE(args.at(6).startsWith(QStringLiteral("http"))) << args.at(6).toStdString();
    EXPECT_EQ(args.last(), QStringLiteral("-"));
    const QString token = read(folder + "stdin").trimmed();
    EXPECT_FALSE(token.isEmpty());
    EXPECT_FALSE(read(folder + "args").contains(token));
    m_updaterPid = read(folder + "pid").trimmed().toLongLong();
    ASSERT_GT(m_updaterPid, 0);

    qint64 answer = 0;
    ASSERT_TRUE(client.messages().sendMessage(window,
        IWindowMessages::registerMessage(QStringLiteral("notify_check_update")), 0, 0, &answer));
    EXPECT_EQ(answer, 1) << "the signed-in user's setting was switched off and saved";
    ASSERT_TRUE(client.quit());
    EXPECT_EQ(client.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0) << client.output().toStdString();
    EXPECT_EQ(::kill(pid_t(m_updaterPid), 0), 0) << "the updater outlives the client";
}
