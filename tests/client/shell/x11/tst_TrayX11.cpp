// The tray icon docked in a real system tray (trayer) on an X server of its own: what the
// screen shows in the tray is the presence's picture, and flashing alternates the flash picture
// with the empty one.
#include "KxClientCoreTest.h"
#include "KxGrab.h"
#include "models/hub/CIMModels.h"
#include "shell/CAppInstance.h"
#include "shell/CHiddenWindow.h"
#include "shell/CSystemTray.h"
#include "shell/FormLogin.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <QX11Info>

#include <X11/Xlib.h>

#include <memory>

namespace {

using kxtest::waitUntil;

// The tray's background: a colour no status picture holds.
const QColor kTrayColor(0x20, 0x40, 0x30);

class TrayX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override
    {
        startClientCore(kxclienttest::kClientFixture);
        if (HasFatalFailure())
            return;
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (trayer.isEmpty())
            GTEST_SKIP() << "trayer is missing; scripts/deps.sh installs it";
        m_trayer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_trayer.start(trayer,
            { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("left"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                QStringLiteral("--height"), QStringLiteral("32"), QStringLiteral("--SetDockType"),
                QStringLiteral("false"), QStringLiteral("--transparent"), QStringLiteral("true"),
                QStringLiteral("--alpha"), QStringLiteral("0"), QStringLiteral("--tint"),
                QStringLiteral("0x%1").arg(kTrayColor.rgb() & 0xffffff, 6, 16, QLatin1Char('0')) });
        ASSERT_TRUE(m_trayer.waitForStarted());
        // The tray is there once it owns the manager selection of screen 0.
        Display *display = QX11Info::display();
        const Atom selection = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
        ASSERT_TRUE(
            waitUntil([&] { return XGetSelectionOwner(display, selection) != None; }, 20000))
            << "trayer did not take the tray selection";
    }
    void TearDown() override
    {
        m_hidden.reset();
        if (m_trayer.state() != QProcess::NotRunning) {
            m_trayer.kill();
            m_trayer.waitForFinished(5000);
        }
        kxclienttest::ClientCoreTest::TearDown();
        CAppInstance::Release();
    }

    // Qt's window of the icon once it is docked: a child of the tray's window.
    static QWidget *dockedIconWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") != 0)
                continue;
            Display *display = QX11Info::display();
            Window root = 0;
            Window parent = 0;
            Window *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, Window(widget->winId()), &root, &parent, &children, &count)
                == 0)
                continue;
            if (children)
                XFree(children);
            if (parent != root && widget->width() > 0)
                return widget;
        }
        return nullptr;
    }

    // What the screen shows where the icon is docked.
    static QImage onScreen(QWidget *icon)
    {
        Display *display = QX11Info::display();
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(
            display, Window(icon->winId()), QX11Info::appRootWindow(), 0, 0, &x, &y, &child);
        XSync(display, False);
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, x, y, icon->width(), icon->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The picture as the tray shows it: the icon painted over the tray's colour.
    static QImage expected(const QIcon &icon, const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(kTrayColor);
        QPainter painter(&image);
        icon.paint(&painter, QRect(QPoint(0, 0), size));
        return image;
    }

    // How far the screen is from the picture: the largest channel difference of any pixel.
    static int distance(const QImage &screen, const QImage &picture)
    {
        if (screen.size() != picture.size())
            return 256;
        int worst = 0;
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                const QRgb a = screen.pixel(x, y);
                const QRgb b = picture.pixel(x, y);
                worst = std::max({ worst, std::abs(qRed(a) - qRed(b)),
                    std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
            }
        }
        return worst;
    }

    // Whether the tray shows the picture (a few levels for the icon's scaling and blending).
    // Qt may make the icon's window anew (a sign-in does): it is looked up every time.
    static bool shows(const QIcon &picture, QImage *seen = nullptr)
    {
        QWidget *icon = dockedIconWindow();
        if (!icon)
            return false;
        const QImage screen = onScreen(icon);
        if (seen)
            *seen = screen;
        return distance(screen, expected(picture, icon->size())) <= 8;
    }

    QProcess m_trayer;
    std::unique_ptr<CHiddenWindow> m_hidden;
};

} // namespace

TEST_F(TrayX11, TheDockedIconShowsThePresenceAndFlashes)
{
    m_hidden = std::make_unique<CHiddenWindow>();
    CSystemTray *tray = CSystemTray::instance();
    ASSERT_NE(tray, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dockedIconWindow() != nullptr; }, 20000))
        << "the icon did not dock in the tray";
    const QSize size = dockedIconWindow()->size();

    const QIcon offline = tray->statusIcon(0);
    const QIcon online = tray->statusIcon(1);
    // The two pictures differ on the screen, or the rows below would prove nothing.
    ASSERT_GT(distance(expected(offline, size), expected(online, size)), 40);

    QImage seen;
    EXPECT_TRUE(waitUntil([&] { return shows(offline, &seen); }))
        << "signed out the tray shows the offline picture";
    seen.save(QDir(kxtest::grabFolder()).filePath(QStringLiteral("tray-offline.png")));

    signIn("alice", "alice-pass");
    FormLogin *form = m_hidden->loginForm();
    ASSERT_TRUE(waitUntil([&] { return form->isSignedIn(); }));
    EXPECT_TRUE(waitUntil([&] { return shows(online, &seen); }))
        << "signed in the tray shows the online picture";
    seen.save(QDir(kxtest::grabFolder()).filePath(QStringLiteral("tray-online.png")));

    // Flashing: by the tray's own timer the screen goes to the empty picture (the bare tray)
    // and back to the flash picture, the online one as nothing else is unread.
    tray->setFlashing(true);
    const QIcon bare;
    EXPECT_TRUE(waitUntil([&] { return shows(bare, &seen); }))
        << "a flashing icon shows the empty picture";
    seen.save(QDir(kxtest::grabFolder()).filePath(QStringLiteral("tray-flash-empty.png")));
    EXPECT_TRUE(waitUntil([&] { return shows(online); })) << "then the flash picture";
    EXPECT_TRUE(waitUntil([&] { return shows(bare); })) << "then the empty one again";

    tray->setFlashing(false);
    tray->setPresence(0);
    EXPECT_TRUE(waitUntil([&] { return shows(offline); })) << "offline again, the offline picture";
}
