// Liftgate installed without its profiles: the system's box tells the user so, and the program
// ends once the box is closed. Found on the X server by its title, as a user sees it.
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "KxX11Input.h"
#include "LiftgateInstall.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

// How many pixels of the picture are dark (text, icon outline) and how many light (the box's
// background).
struct Shades
{
    int dark = 0;
    int light = 0;
};

Shades shadesOf(const QImage &image)
{
    Shades shades;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            shades.dark += grey < 96 ? 1 : 0;
            shades.light += grey > 200 ? 1 : 0;
        }
    }
    return shades;
}

} // namespace

TEST(LiftgateBoxX11, WithoutProfilesItSaysSoAndEndsWhenTheBoxIsClosed)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    kxtest::X11Input server;
    ASSERT_TRUE(server.isValid());
    kxtest::LiftgateInstall install(false);
    ASSERT_TRUE(install.isValid());
    ASSERT_FALSE(QDir(install.programDir() + QStringLiteral("/lang")).exists());

    QProcess run;
    install.start(run, kxtest::LiftgateInstall::clientArguments(1, QStringLiteral("tok")));
    ASSERT_TRUE(run.waitForStarted(30000));
    unsigned long box = 0;
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            box = server.findWindow(QStringLiteral("Liftgate"));
            return box != 0 || run.state() == QProcess::NotRunning;
        },
        30000));
    ASSERT_NE(box, 0u) << run.readAllStandardError().constData();

    // Once drawn: its text and icon on its light background.
    QScreen *screen = QGuiApplication::primaryScreen();
    QRect geometry;
    QImage picture;
    ASSERT_TRUE(kxtest::waitUntil([&] {
        geometry = server.windowGeometry(box);
        if (!geometry.isValid())
            return false;
        picture
            = screen->grabWindow(0, geometry.x(), geometry.y(), geometry.width(), geometry.height())
                  .toImage();
        const Shades shades = shadesOf(picture);
        const int area = geometry.width() * geometry.height();
        return shades.dark > 100 && shades.light > area / 2;
    }));
    EXPECT_GE(geometry.width(), 200);
    EXPECT_GE(geometry.height(), 80);
    // Centred as Qt centres a dialog without a parent: with room for a frame the window manager
    // would add (none runs here), so a little above the middle.
    const QRect screenArea = screen->geometry();
    const QPoint offset = geometry.center() - screenArea.center();
    EXPECT_TRUE(screenArea.contains(geometry));
    EXPECT_LE(qAbs(offset.x()), 20) << offset.x();
    EXPECT_LE(qAbs(offset.y()), 50) << offset.y();
    const QString file = kxtest::grabFolder() + QStringLiteral("/liftgate-box.png");
    EXPECT_TRUE(picture.save(file));

    // Its text, read back the way a user copies it from the box.
    server.focus(box);
    server.tapKey(XK_c, { XK_Control_L });
    QString copied;
    EXPECT_TRUE(kxtest::waitUntil([&] {
        copied = QGuiApplication::clipboard()->text();
        return copied.contains(QStringLiteral("Failed to find language resource!"));
    })) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("\nLiftgate\n"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("\nOK   \n"))) << copied.toStdString();

    // Closed with its only button, and the program ends.
    server.tapKey(XK_Return);
    ASSERT_TRUE(kxtest::waitUntil([&] { return run.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(server.findWindow(QStringLiteral("Liftgate")), 0u);
}
