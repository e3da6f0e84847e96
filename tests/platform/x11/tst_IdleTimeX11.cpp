// The idle time of the whole desktop from the X server's screen-saver extension, against a real
// server: input that reaches the server starts its counter again.
#include "KxTestLoop.h"
#include "KxX11Input.h"

#include "platform/CIdleTime.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

const unsigned long kShiftL = 0xffe1; // XK_Shift_L: a key that types nothing

} // namespace

TEST(IdleTimeX11, AKeyPressStartsTheServersCounterAgain)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    kxtest::X11Input server;
    ASSERT_TRUE(server.isValid());
    CIdleTime idle(CIdleTime::Mode::X11);
    ASSERT_EQ(idle.mode(), CIdleTime::Mode::X11) << "the server has no screen-saver extension";

    // Nobody types: the counter runs.
    const qint64 start = idle.idleMs();
    ASSERT_GE(start, 0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return idle.idleMs() >= start + 300; }, 30000));
    const qint64 before = idle.idleMs();

    // Without the press the counter only grows. A reading that comes late on a busy machine
    // may find it past `before` again; the next press gives it another chance.
    qint64 after = -1;
    EXPECT_TRUE(kxtest::waitUntil(
        [&] {
            server.tapKey(kShiftL);
            after = idle.idleMs();
            return after >= 0 && after < before;
        },
        30000))
        << "before " << before << " ms, last reading " << after << " ms";
}
