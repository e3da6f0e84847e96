// The client program as a process beside a tray host: it signs in by itself, its main window is
// found by its title and grabbed from the X server, and a message of a second user changes the
// pixels of its conversation list.
#include "KxClientCoreTest.h"
#include "KxClientProcess.h"
#include "KxGrab.h"
#include "KxX11Input.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "MainWindowPeer.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

namespace {

using kxtest::waitUntil;

class MainWindowProcessX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        // With a directory: the message events wait for its first download.
        QJsonObject root = QJsonDocument::fromJson(kxclienttest::kClientFixture).object();
        root.insert(QStringLiteral("directory"),
            QJsonObject { { QStringLiteral("departments"),
                              QJsonArray { QJsonObject { { "departmentNumber", "0" },
                                  { "departmentName", "Velka" }, { "displayName", "Velka" },
                                  { "parentId", "" }, { "isRoot", "1" }, { "displayId", 0 } } } },
                { QStringLiteral("users"),
                    QJsonArray { QJsonObject { { "uid", "alice" }, { "cn", "Alice Liddell" },
                                     { "departmentnumber", "0" }, { "empstatus", "1" } },
                        QJsonObject { { "uid", "bob" }, { "cn", "Bob Builder" },
                            { "departmentnumber", "0" }, { "empstatus", "1" } } } } });
        m_fixture = QJsonDocument(root).toJson(QJsonDocument::Compact);
        startClientCore(m_fixture.constData());
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (trayer.isEmpty())
            GTEST_SKIP() << "no tray host (trayer) on this machine; scripts/deps.sh installs it";
        m_tray.start(trayer,
            { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"),
                QStringLiteral("24") });
        ASSERT_TRUE(m_tray.waitForStarted());
    }
    void TearDown() override
    {
        if (m_tray.state() != QProcess::NotRunning) {
            m_tray.terminate();
            if (!m_tray.waitForFinished(5000))
                m_tray.kill();
        }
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
    // The window as the X server shows it.
    static QImage grab(unsigned long window)
    {
        return QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    }

    // The share of the area's pixels that are not the list's white.
    static double inked(const QImage &image, const QRect &area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 200)
                    ++count;
        return double(count) / (area.width() * area.height());
    }

    QByteArray m_fixture;
    QProcess m_tray;
};

} // namespace

using KX_PROCESS_SUITE = MainWindowProcessX11;

TEST_F(KX_PROCESS_SUITE, AMessageOfBobChangesTheTopRowOfTheFoundWindow)
{
    ASSERT_FALSE(HasFatalFailure());
    kxclienttest::ClientProcess client;
    QString error;
    ASSERT_TRUE(client.install(ours(), &error)) << error.toStdString();
    ASSERT_TRUE(client.seedLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"), true));
    ASSERT_TRUE(client.start());
    ASSERT_NE(client.waitForLoginWindow(), 0u) << client.output().toStdString();
    // The main window's endpoint and its window on the X server, both by the title.
    ASSERT_TRUE(waitUntil(
        [&] { return client.messages().findWindow(QStringLiteral("VelkaConnectWin")) != 0; },
        30000))
        << client.output().toStdString();
    kxtest::X11Input x;
    ASSERT_TRUE(x.isValid());
    unsigned long window = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            window = x.findWindow(QStringLiteral("VelkaConnectWin"));
            return window != 0 && x.windowGeometry(window).height() > 300;
        },
        30000));
    const QRect geometry = x.windowGeometry(window);
    // The conversation list lies under the top bar, the search and the tabs.
    const QRect topRow(
        10, int(geometry.height() * 0.29), geometry.width() - 20, int(geometry.height() * 0.06));
    QImage before;
    ASSERT_TRUE(waitUntil(
        [&] {
            before = grab(window);
            // Painted: the list's white under the tabs, where the top row goes (the middle may
            // hold the empty list's picture).
            return before.width() == geometry.width()
                && qGray(before.pixel(topRow.center())) > 240;
        },
        30000));
    before.save(kxtest::grabFolder() + QStringLiteral("/before.png"));
    EXPECT_LT(inked(before, topRow), 0.01) << "no conversation yet";

    kxtest::TempDataRoot bobRoot;
    kxtest::TestPeer bob;
    ASSERT_TRUE(kxmaintest::startBob(bob, *servers, s_ca->caPath(), bobRoot.path()))
        << bob.errors().toStdString();
    kxmaintest::bobSays(bob, QStringLiteral("tea at five?"));
    QImage after;
    EXPECT_TRUE(waitUntil(
        [&] {
            after = grab(window);
            return after.size() == before.size() && inked(after, topRow) > 0.05;
        },
        30000))
        << "the top row did not change";
    after.save(kxtest::grabFolder() + QStringLiteral("/after.png"));
    bob.quit();
    EXPECT_TRUE(client.quit());
}
