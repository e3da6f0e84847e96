// The client program as a process: alice's client opens bob's chat window from its
// conversation list, and the window shows bob's name and his presence as the server gives it,
// online while his core is signed in and offline once it has gone.
#include "KxClientWindows.h"
#include "KxGrab.h"
#include "KxTrayedClientTest.h"
#include "KxX11Input.h"
#include "MainWindowPeer.h"

#define KX_CHAT_PASTE(a, b) a##b
#define KX_CHAT_NAME(a, b) KX_CHAT_PASTE(a, b)
#define ChatWindowProcessX11 KX_CHAT_NAME(ChatWindowProcessOn, KX_SCREEN)

namespace {

using kxtest::waitUntil;

class ChatWindowProcessX11 : public kxclienttest::TrayedClientTest
{
protected:
    // The share of the area's pixels that are clearly coloured (not grey, white or black).
    static double coloured(const QImage &image, const QRect &area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = QColor::fromRgb(image.pixel(x, y));
                if (c.hsvSaturation() > 100 && c.value() > 60)
                    ++count;
            }
        return double(count) / (area.width() * area.height());
    }
    static double inked(const QImage &image, const QRect &area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 120)
                    ++count;
        return double(count) / (area.width() * area.height());
    }
};

TEST_F(ChatWindowProcessX11, BobsWindowShowsHisNameAndPresence)
{
    ASSERT_FALSE(HasFatalFailure());
    kxclienttest::ClientProcess client;
    QString error;
    ASSERT_TRUE(client.install(ours(), &error)) << error.toStdString();
    ASSERT_TRUE(client.seedLogin(QStringLiteral("alice"), QStringLiteral("alice-pass"), true));
    ASSERT_TRUE(client.start());
    ASSERT_NE(client.waitForLoginWindow(), 0u) << client.output().toStdString();
    kxtest::X11Input x;
    ASSERT_TRUE(x.isValid());
    unsigned long main = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            main = x.findWindow(QStringLiteral("VelkaConnectWin"));
            return main != 0 && x.windowGeometry(main).height() > 300;
        },
        30000))
        << client.output().toStdString();

    // bob signs in and writes: his conversation becomes the list's top row.
    kxtest::TempDataRoot bobRoot;
    kxtest::TestPeer bob;
    ASSERT_TRUE(kxmaintest::startBob(bob, *servers, s_ca->caPath(), bobRoot.path()))
        << bob.errors().toStdString();
    kxmaintest::bobSays(bob, QStringLiteral("tea at five?"));
    const QRect geometry = x.windowGeometry(main);
    const QRect topRow(
        10, int(geometry.height() * 0.29), geometry.width() - 20, int(geometry.height() * 0.06));
    ASSERT_TRUE(waitUntil([&] { return inked(grab(main), topRow) > 0.01; }, 30000))
        << "bob's conversation did not come";

    // A double click on the row opens his chat window, titled with his name.
    const QPoint row = geometry.topLeft() + topRow.center();
    unsigned long chat = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            x.moveTo(row);
            x.press();
            x.release();
            x.press();
            x.release();
            return waitUntil(
                [&] {
                    chat = x.findWindow(QStringLiteral("Bob Builder"));
                    return chat != 0 && x.windowGeometry(chat).height() > 300;
                },
                3000);
        },
        30000))
        << client.output().toStdString();

    // The title: his name, the server's answer about his presence beside it, and his photo in
    // colour, which an answer that he is offline would have greyed.
    const double f = kxclienttest::ScreenFactor().factor();
    const QRect photo(int(20 * f), int(10 * f), int(60 * f), int(60 * f));
    const QRect name(int(70 * f), int(10 * f), int(90 * f), int(30 * f));
    // Right of the name: the presence in brackets, once the server answered.
    const QRect presence(int(170 * f), int(10 * f), int(130 * f), int(30 * f));
    QImage online;
    ASSERT_TRUE(waitUntil(
        [&] {
            online = grab(chat);
            return online.height() > 300 && inked(online, name) > 0.02
                && inked(online, presence) > 0.01 && coloured(online, photo) > 0.1;
        },
        30000));
    online.save(kxtest::grabFolder() + QStringLiteral("/bob_online.png"));

    // bob signs out: the window's next presence answer greys his photo.
    bob.quit();
    QImage offline;
    EXPECT_TRUE(waitUntil(
        [&] {
            offline = grab(chat);
            return offline.height() > 300 && coloured(offline, photo) < 0.01
                && inked(offline, presence) > 0.01;
        },
        60000))
        << "the photo stayed in colour";
    offline.save(kxtest::grabFolder() + QStringLiteral("/bob_offline.png"));
    EXPECT_GT(inked(offline, name), 0.02);
    EXPECT_TRUE(client.quit());
}

} // namespace
