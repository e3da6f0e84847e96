// The client and its updater together: VelkaConnect signs in to the local server and docks its
// icon in a real system tray (trayer); the user picks the tray menu's update entry, the real
// Liftgate finds the newer version, downloads and verifies it; "Install now" makes the client
// quit and the signed test installer start with "/silent-update".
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
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

using kxtest::waitUntil;

class ClientUpdateX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        startClientCore(kxclienttest::kClientFixture);
        m_display = XOpenDisplay(nullptr);
        ASSERT_TRUE(m_display);
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (trayer.isEmpty())
            GTEST_SKIP() << "no tray host (trayer) on this machine; scripts/deps.sh installs it";
        // At the top left, as wide as its icons: the client's is the only one.
        m_tray.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_tray.start(trayer,
            { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("left"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                QStringLiteral("--height"), QStringLiteral("32"), QStringLiteral("--SetDockType"),
                QStringLiteral("false") });
        ASSERT_TRUE(m_tray.waitForStarted());
        const Atom selection = XInternAtom(m_display, "_NET_SYSTEM_TRAY_S0", False);
        ASSERT_TRUE(
            waitUntil([&] { return XGetSelectionOwner(m_display, selection) != None; }, 20000))
            << "trayer did not take the tray selection";
    }
    void TearDown() override
    {
        if (m_tray.state() != QProcess::NotRunning) {
            m_tray.terminate();
            if (!m_tray.waitForFinished(5000))
                m_tray.kill();
        }
        if (m_display)
            XCloseDisplay(m_display);
        kxclienttest::ClientCoreTest::TearDown();
    }
    Display *m_display = nullptr;
    QProcess m_tray;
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
    // The user's settings start from the install tree's: no check of its own after the sign-in,
    // so only the tray's entry starts the updater.
    QFile userTemplate(client.programDir() + QStringLiteral("/settings/user.ini"));
    ASSERT_TRUE(userTemplate.open(QIODevice::WriteOnly));
    userTemplate.write("[mainpanel]\nCheckUpdateOnStartup=0\n");
    userTemplate.close();
    ASSERT_TRUE(client.seedLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"), true));
    ASSERT_TRUE(client.start());
    ASSERT_NE(client.waitForLoginWindow(), 0u) << client.output().toStdString();

    // Signed in: the main window is open and the tray's menu has its update entry.
    ASSERT_TRUE(waitUntil(
        [&] {
            const unsigned long main = input.findWindow(QStringLiteral("VelkaConnectWin"));
            return main != 0 && input.windowGeometry(main).height() > 300;
        },
        60000))
        << client.output().toStdString();
    // The client's icon, docked in the tray at the screen's top left.
    QRect iconArea;
    ASSERT_TRUE(waitUntil(
        [&] {
            const unsigned long icon = input.windowAt(QPoint(4, 4));
            iconArea = icon ? input.windowGeometry(icon) : QRect();
            return iconArea.width() >= 16 && iconArea.width() <= 64;
        },
        30000))
        << "the client's icon is not in the tray";
    EXPECT_EQ(input.findWindow(QStringLiteral("VelkaConnect Update")), 0u)
        << "the updater started before the user asked";
    // A right click opens the menu; it takes the keyboard: Show, Update, About, ...
    const QList<unsigned long> before = input.stackingOrder();
    for (const QPoint at : { iconArea.center(), iconArea.center() + QPoint(1, 0) }) {
        input.moveOver(at);
        ASSERT_TRUE(waitUntil([&] { return input.pointerArrived(); }));
    }
    input.press(3);
    input.release(3);
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const unsigned long id : input.stackingOrder()) {
                if (!before.contains(id) && input.windowGeometry(id).height() > 60)
                    return input.keyboardHeld();
            }
            return false;
        },
        30000))
        << "the tray menu did not open";
    input.tapKey(XK_Down);
    input.tapKey(XK_Down);
    input.tapKey(XK_Return);

    // The updater checks, downloads and shows the new version.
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
