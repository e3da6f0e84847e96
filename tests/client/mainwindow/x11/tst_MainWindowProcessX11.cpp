// The client program as a process beside a tray host: it signs in by itself, its main window is
// found by its title and grabbed from the X server, and a message of a second user changes the
// pixels of its conversation list and sets its tray icon flashing.
#include "KxClientCoreTest.h"
#include "KxClientProcess.h"
#include "KxGrab.h"
#include "KxLocalProgram.h"
#include "KxTrayedClientTest.h"
#include "KxX11Input.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "LocalSsoService.h"
#include "MainWindowPeer.h"
#include "foundation/ClientGlobals.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using kxtest::waitUntil;

// The tray's background: a colour no picture of the client holds.
const QColor kTrayColor(0x20, 0x40, 0x30);

class MainWindowProcessX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        m_fixture = kxclienttest::fixtureWithDirectory();
        startClientCore(m_fixture.constData());
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (trayer.isEmpty())
            GTEST_SKIP() << "no tray host (trayer) on this machine; scripts/deps.sh installs it";
        // A plain tray of one known colour, so what the icon shows can be told from it.
        m_tray.start(trayer,
            { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                QStringLiteral("false"), QStringLiteral("--transparent"), QStringLiteral("true"),
                QStringLiteral("--alpha"), QStringLiteral("0"), QStringLiteral("--tint"),
                QStringLiteral("0x%1").arg(kTrayColor.rgb() & 0xffffff, 6, 16, QLatin1Char('0')) });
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
        return kxclienttest::ClientProcess::serversOf(*servers, s_ca->caPath());
    }
    // Installs the program, lets `prepare` add to its files, starts it with alice's saved login
    // and waits for her main window: its endpoint and its window on the X server, both found by
    // the title, the window's id in *window.
    void startAlice(kxclienttest::ClientProcess &client, const kxtest::X11Input &x,
        const std::function<void(kxclienttest::ClientProcess &)> &prepare, unsigned long *window)
    {
        QString error;
        ASSERT_TRUE(x.isValid());
        ASSERT_TRUE(client.install(ours(), &error)) << error.toStdString();
        // Before the login is seeded, which writes the installation settings anew.
        if (prepare)
            prepare(client);
        ASSERT_TRUE(client.seedLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"), true));
        ASSERT_TRUE(client.start());
        ASSERT_NE(client.waitForLoginWindow(), 0u) << client.output().toStdString();
        ASSERT_TRUE(waitUntil(
            [&] { return client.messages().findWindow(QStringLiteral("VelkaConnectWin")) != 0; },
            30000))
            << client.output().toStdString();
        ASSERT_TRUE(waitUntil(
            [&] {
                *window = x.findWindow(QStringLiteral("VelkaConnectWin"));
                return *window != 0 && x.windowGeometry(*window).height() > 300;
            },
            30000))
            << client.output().toStdString();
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

    // What the screen shows where the tray's window ("panel", trayer's) lies; null without it.
    static QImage trayOnScreen(const kxtest::X11Input &x)
    {
        const unsigned long panel = x.findWindow(QStringLiteral("panel"));
        const QRect area = panel ? x.windowGeometry(panel) : QRect();
        if (area.width() < 8)
            return QImage();
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The share of the tray's pixels that are not its own colour: 0 for the bare tray.
    static double pictured(const QImage &tray)
    {
        if (tray.isNull())
            return 0;
        int count = 0;
        for (int y = 0; y < tray.height(); ++y) {
            for (int x = 0; x < tray.width(); ++x) {
                const QRgb p = tray.pixel(x, y);
                if (std::max({ std::abs(qRed(p) - kTrayColor.red()),
                        std::abs(qGreen(p) - kTrayColor.green()),
                        std::abs(qBlue(p) - kTrayColor.blue()) })
                    > 8)
                    ++count;
            }
        }
        return double(count) / (tray.width() * tray.height());
    }
    // The largest channel difference between two pictures of one size; 256 for other sizes.
    static int distance(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return 256;
        int worst = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                worst = std::max({ worst, std::abs(qRed(p) - qRed(q)),
                    std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
            }
        }
        return worst;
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
    kxtest::X11Input x;
    unsigned long window = 0;
    // Pop-ups off, as the installation's user settings give them to a first sign-in: a message
    // for a closed conversation becomes an unread entry that flashes the tray, not a window.
    startAlice(
        client, x,
        [](kxclienttest::ClientProcess &c) {
            QFile settings(c.programDir() + QStringLiteral("/settings/user.ini"));
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            settings.write("[notification]\nPromptPopup=0\n");
        },
        &window);
    ASSERT_FALSE(HasFatalFailure());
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
            return before.width() == geometry.width() && qGray(before.pixel(topRow.center())) > 240;
        },
        30000));
    before.save(kxtest::grabFolder() + QStringLiteral("/before.png"));
    EXPECT_LT(inked(before, topRow), 0.01) << "no conversation yet";
    // Signed in with nothing unread, the docked icon shows the presence's picture.
    QImage steady;
    ASSERT_TRUE(waitUntil(
        [&] {
            steady = trayOnScreen(x);
            return pictured(steady) > 0.05;
        },
        30000))
        << "the client's icon did not dock in the tray";
    steady.save(kxtest::grabFolder() + QStringLiteral("/tray-before.png"));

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

    // bob's conversation is closed: the icon flashes, the bare tray and then the sender's
    // picture in turn, by the tray's own timer.
    QImage seen;
    EXPECT_TRUE(waitUntil(
        [&] {
            seen = trayOnScreen(x);
            return !seen.isNull() && pictured(seen) == 0;
        },
        30000))
        << "the icon never showed the bare tray";
    seen.save(kxtest::grabFolder() + QStringLiteral("/tray-flash-empty.png"));
    EXPECT_TRUE(waitUntil(
        [&] {
            seen = trayOnScreen(x);
            return pictured(seen) > 0.05 && distance(seen, steady) > 32;
        },
        30000))
        << "the flashing icon never showed the sender's picture";
    seen.save(kxtest::grabFolder() + QStringLiteral("/tray-flash-picture.png"));
    bob.quit();
    EXPECT_TRUE(client.quit());
}

namespace {

// A top-level window on view that was not there before; 0 for none.
unsigned long newWindow(const kxtest::X11Input &x, const QList<unsigned long> &before)
{
    const QList<unsigned long> now = x.stackingOrder();
    for (int i = now.size() - 1; i >= 0; --i) {
        const unsigned long window = now.at(i);
        if (before.contains(window) || !x.isViewable(window))
            continue;
        const QRect area = x.windowGeometry(window);
        if (area.width() > 20 && area.height() > 20)
            return window;
    }
    return 0;
}

// A menu as painted: mostly white, with a few rows of dark text.
bool isMenu(const QImage &image)
{
    int white = 0;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            white += grey > 235;
            dark += grey < 100;
        }
    }
    const int all = image.width() * image.height();
    return white > all / 2 && dark > all / 200;
}

// Into an open menu, which holds the pointer.
void click(kxtest::X11Input &x, QPoint at, int button = 1)
{
    x.moveTo(at);
    x.press(button);
    x.release(button);
}

// Anywhere else: the press waits until no program holds the pointer (a menu that has just
// closed may still hold it) and the client under it has heard it arrive.
void clickWhenHeard(kxtest::X11Input &x, QPoint at)
{
    x.moveOver(at);
    ASSERT_TRUE(waitUntil([&] { return x.pointerArrived(); }, 20000))
        << "the pointer did not arrive";
    x.press(1);
    x.release(1);
}

} // namespace

// The settings window opened from the main window's menu, and the main window brought back
// from the tray's menu after its close button hid it, all by the pointer on the X server.
TEST_F(KX_PROCESS_SUITE, TheMenusOpenTheSettingsAndBringBackTheWindow)
{
    ASSERT_FALSE(HasFatalFailure());
    const double f
        = KxClient::uiFactorForScreenHeight(QGuiApplication::primaryScreen()->geometry().height());
    auto scaled = [f](int v) { return int(v * f); };
    kxclienttest::ClientProcess client;
    kxtest::X11Input x;
    unsigned long window = 0;
    startAlice(client, x, nullptr, &window);
    ASSERT_FALSE(HasFatalFailure());
    QRect main = x.windowGeometry(window);
    // Painted: the bottom bar's grey under the lists.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage image = grab(window);
            return image.width() == main.width()
                && qGray(image.pixel(main.width() / 2, main.height() - scaled(10))) > 200
                && qGray(image.pixel(main.width() / 2, main.height() - scaled(10))) < 250;
        },
        30000));

    // The menu button, first in the bottom bar: its menu opens above it.
    const QPoint menuButton = main.bottomLeft() + QPoint(scaled(25), -scaled(18));
    QList<unsigned long> before = x.stackingOrder();
    click(x, menuButton);
    unsigned long menu = 0;
    ASSERT_TRUE(waitUntil([&] { return (menu = newWindow(x, before)) != 0; }, 20000))
        << "no menu opened";
    const QRect menuArea = x.windowGeometry(menu);
    EXPECT_LT(menuArea.bottom(), main.bottom());
    EXPECT_NEAR(menuArea.left(), main.left() + scaled(3), 2 * f + 1);
    // Painted: its entries' texts on the menu's white (a fresh window is black or empty).
    QImage menuImage;
    EXPECT_TRUE(waitUntil([&] {
        menuImage = grab(menu);
        return menuImage.size() == menuArea.size() && isMenu(menuImage);
    })) << "the menu does not show its entries";
    menuImage.save(kxtest::grabFolder() + QStringLiteral("/main-menu.png"));

    // Its first entry, the settings.
    before = x.stackingOrder();
    click(x, menuArea.topLeft() + QPoint(menuArea.width() / 2, scaled(5) + scaled(12)));
    unsigned long settings = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            settings = x.findWindow(QStringLiteral("Settings"));
            return settings != 0;
        },
        20000))
        << "the settings window did not open";
    const QRect settingsArea = x.windowGeometry(settings);
    EXPECT_NEAR(settingsArea.width(), scaled(702), 2);
    EXPECT_NEAR(settingsArea.height(), scaled(517), 2);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(settingsArea));
    QImage settingsImage;
    // The skin's blue header band over a white page with the menu's and sections' texts.
    const QRect header(scaled(20), scaled(8), settingsArea.width() - scaled(120), scaled(20));
    const QRect page(scaled(150), scaled(60), settingsArea.width() - scaled(180),
        settingsArea.height() - scaled(140));
    ASSERT_TRUE(waitUntil(
        [&] {
            settingsImage = grab(settings);
            if (settingsImage.size() != settingsArea.size())
                return false;
            const QRgb band = settingsImage.pixel(header.center());
            return qBlue(band) > qRed(band) + 60 && inked(settingsImage, page) > 0.005;
        },
        20000))
        << "the settings window is not painted";
    settingsImage.save(kxtest::grabFolder() + QStringLiteral("/settings.png"));

    // The main window's close button (top right) hides it to the tray.
    clickWhenHeard(x, main.topLeft() + QPoint(main.width() - scaled(18), scaled(14)));
    ASSERT_TRUE(
        waitUntil([&] { return x.findWindow(QStringLiteral("VelkaConnectWin")) == 0; }, 30000))
        << "the close button did not hide the window";

    // The tray's menu, by the right button on the icon; its first entry opens the window again.
    const unsigned long panel = x.findWindow(QStringLiteral("panel"));
    ASSERT_NE(panel, 0u);
    const QRect tray = x.windowGeometry(panel);
    before = x.stackingOrder();
    click(x, tray.center(), 3);
    unsigned long trayMenu = 0;
    ASSERT_TRUE(waitUntil([&] { return (trayMenu = newWindow(x, before)) != 0; }, 20000))
        << "no tray menu opened";
    const QRect trayMenuArea = x.windowGeometry(trayMenu);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(trayMenuArea));
    QImage trayMenuImage;
    EXPECT_TRUE(waitUntil([&] {
        trayMenuImage = grab(trayMenu);
        return trayMenuImage.size() == trayMenuArea.size() && isMenu(trayMenuImage);
    })) << "the tray menu does not show its entries";
    trayMenuImage.save(kxtest::grabFolder() + QStringLiteral("/tray-menu.png"));
    click(x, trayMenuArea.topLeft() + QPoint(trayMenuArea.width() / 2, scaled(5) + scaled(12)));
    EXPECT_TRUE(waitUntil([&] { return x.findWindow(QStringLiteral("VelkaConnectWin")) != 0; }))
        << "the tray's first entry did not bring the window back";
    EXPECT_TRUE(client.quit());
}

// The signed-in program answers a local program's single-sign-on request through its main
// window, with the token it gets from the installation's token service.
TEST_F(KX_PROCESS_SUITE, ALocalProgramGetsTheSignedInUsersTokens)
{
    ASSERT_FALSE(HasFatalFailure());
    kxclienttest::ClientProcess client;
    kxtest::X11Input x;
    unsigned long window = 0;
    const QString tokens = servers->httpServer()->httpsUrl(servers->ssoService()->path());
    startAlice(
        client, x,
        [&](kxclienttest::ClientProcess &c) {
            QFile ini(c.programDir() + QStringLiteral("/settings/sys_prod.ini"));
            ASSERT_TRUE(ini.open(QIODevice::Append));
            ini.write(QStringLiteral("\n[zev]\n4AToken=%1\n").arg(tokens).toUtf8());
        },
        &window);
    ASSERT_FALSE(HasFatalFailure());

    // Code 2 with the key "utf-8" and an echo: the answer is code 5, the echo, the JSON.
    kxclienttest::LocalProgram program(client.windowsFolder(),
        kxclienttest::littleEndianWords({ 2, 0, 0, 21, 0 }) + QByteArray("utf-8")
            + QByteArray(1, '\0'));
    program.start();
    ASSERT_TRUE(waitUntil([&] { return program.isFinished(); }, 30000));
    EXPECT_TRUE(program.m_taken);
    ASSERT_EQ(program.m_answers.size(), 1);
    const QByteArray answer = program.m_answers.first().data;
    ASSERT_GE(answer.size(), 24);
    EXPECT_EQ(qFromLittleEndian<qint32>(answer.constData()), 5);
    EXPECT_EQ(qFromLittleEndian<qint32>(answer.constData() + 12), 21);
    const qint32 length = qFromLittleEndian<qint32>(answer.constData() + 16);
    const QByteArray text = answer.mid(20, length);
    ASSERT_TRUE(text.endsWith('\0'));
    const QJsonObject json = QJsonDocument::fromJson(text.left(text.size() - 1)).object();
    EXPECT_EQ(json.value(QStringLiteral("userjid")).toString(), QStringLiteral("alice"))
        << text.constData();
    EXPECT_FALSE(json.value(QStringLiteral("oamtoken")).toString().isEmpty()) << text.constData();
    EXPECT_EQ(servers->ssoService()->callCount(), 1);
    EXPECT_TRUE(client.quit());
}
