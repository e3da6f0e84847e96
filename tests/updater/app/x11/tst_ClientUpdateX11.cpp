// The client and its updater together: VelkaConnect signs in to the local server, starts the
// real Liftgate after the sign-in, Liftgate finds the newer version, downloads and verifies it;
// "Install now" makes the client quit and the signed test installer start with
// "/silent-update".
#include "KxClientCoreTest.h"
#include "KxClientProcess.h"
#include "KxTestLoop.h"
#include "KxX11Input.h"
#include "LiftgateInstall.h"
#include "UpdateServer.h"

#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "LocalUpdateService.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

using kxtest::waitUntil;

class ClientUpdateX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override { startClientCore(kxclienttest::kClientFixture); }
};

bool isBlue(QRgb p)
{
    return qAbs(qRed(p) - 0x3C) < 16 && qAbs(qGreen(p) - 0x6F) < 16 && qAbs(qBlue(p) - 0xB4) < 16;
}

} // namespace

TEST_F(ClientUpdateX11, TheSignedInClientIsUpdatedThroughLiftgate)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    kxtest::X11Input input;
    ASSERT_TRUE(input.isValid());
    QString error;
    const kxtest::PublisherKeys *keys = kxtest::PublisherKeys::shared(&error);
    ASSERT_TRUE(keys) << qPrintable(error);
    CLocalUpdateService *service = servers->updateService();
    ASSERT_TRUE(service);
    ASSERT_TRUE(service->setSigningKeyFile(keys->privateKey(QStringLiteral("publisher")), &error))
        << qPrintable(error);
    QJsonObject latest;
    latest.insert(QStringLiteral("version"), QStringLiteral("1.0.3"));
    latest.insert(QStringLiteral("releaseNote"), QStringLiteral("Faster.\\nBetter."));
    latest.insert(QStringLiteral("forceUpdate"), false);
    service->setAnswer(0, false, latest);

    kxclienttest::ClientProcess client;
    kxclienttest::ClientProcess::Servers ours;
    ours.imPort = servers->imServer()->port();
    ours.httpsPort = servers->httpServer()->httpsPort();
    ours.caPath = s_ca->caPath();
    ASSERT_TRUE(client.install(ours, &error)) << error.toStdString();
    // The real updater beside the client, its installation naming the key and the CA.
    const QString updater = client.programDir() + QStringLiteral("/Liftgate");
    ASSERT_TRUE(QDir().mkpath(updater));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(KX_LIFTGATE_PROGRAM), updater + QStringLiteral("/Liftgate")));
    QFile::setPermissions(updater + QStringLiteral("/Liftgate"),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(kxtest::LiftgateInstall::copyBuilt(
        QStringLiteral("lang"), updater + QStringLiteral("/lang")));
    ASSERT_TRUE(kxtest::LiftgateInstall::copyBuilt(
        QStringLiteral("Skin"), updater + QStringLiteral("/Skin")));
    QFile ini(updater + QStringLiteral("/update.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Setting]\nSkin=Liftgate\nPublisherKey="
        + keys->publicKey(QStringLiteral("publisher")).toUtf8()
        + "\nCACertificates=" + s_ca->caPath().toUtf8() + "\n");
    ini.close();
    ASSERT_TRUE(client.seedLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"), true));
    ASSERT_TRUE(client.start());
    ASSERT_NE(client.waitForLoginWindow(), 0u) << client.output().toStdString();

    // After the sign-in the updater checks, downloads and shows the new version.
    unsigned long window = 0;
    QRect area;
    ASSERT_TRUE(waitUntil(
        [&] {
            window = input.findWindow(QStringLiteral("VelkaConnect Update"));
            area = window ? input.windowGeometry(window) : QRect();
            return area.width() == 480;
        },
        60000))
        << client.output().toStdString();
    const QPoint install = area.topLeft() + QPoint(266, 236);
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage probe = QGuiApplication::primaryScreen()
                                     ->grabWindow(0, install.x(), install.y(), 1, 1)
                                     .toImage();
            return isBlue(probe.pixel(0, 0));
        },
        60000))
        << client.output().toStdString();
    // The updater hears the pointer come over the button and move on it before the press.
    for (const QPoint at : { install, install + QPoint(1, 0) }) {
        input.moveOver(at);
        ASSERT_TRUE(waitUntil([&] { return input.pointerArrived(); }));
    }
    input.press();
    input.release();

    // The client is told to quit and does; the installer starts once, silently.
    ASSERT_TRUE(client.waitForExit(30000)) << client.output().toStdString();
    EXPECT_EQ(client.exitCode(), 0);
    QString started;
    ASSERT_TRUE(waitUntil(
        [&] {
            QDirIterator it(client.homeDir(), { QStringLiteral("*.exe.started") }, QDir::Files,
                QDirIterator::Subdirectories);
            started = it.hasNext() ? it.next() : QString();
            return !started.isEmpty();
        },
        30000));
    QFile record(started);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(record.readAll().count("/silent-update"), 1);
    // And the updater closes itself.
    EXPECT_TRUE(waitUntil(
        [&] { return input.findWindow(QStringLiteral("VelkaConnect Update")) == 0u; }, 30000));
}
