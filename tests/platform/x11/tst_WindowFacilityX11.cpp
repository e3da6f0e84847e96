// The Linux window facility against a real X server (no window manager): the window brought to
// the front ends on top of the stack and holds the keyboard focus.
#include "KxTestLoop.h"
#include "KxX11Input.h"

#include "platform/CWindowFacility.h"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

bool above(const QList<unsigned long> &order, const QWindow &upper, const QWindow &lower)
{
    const int u = order.indexOf(upper.winId());
    const int l = order.indexOf(lower.winId());
    return u >= 0 && l >= 0 && u > l;
}

} // namespace

TEST(WindowFacilityX11, BringsAWindowToTheTopAndGivesItTheFocus)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    kxtest::X11Input server;
    ASSERT_TRUE(server.isValid());
    QWindow first;
    QWindow second;
    first.setGeometry(100, 100, 200, 150);
    second.setGeometry(150, 150, 200, 150);
    first.show();
    second.show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return first.isExposed() && second.isExposed(); }));
    ASSERT_TRUE(above(server.stackingOrder(), second, first));

    CWindowFacility facility;
    facility.bringToFront(&first);
    EXPECT_TRUE(kxtest::waitUntil([&] {
        return above(server.stackingOrder(), first, second) && server.inputFocus() == first.winId();
    }));
    facility.bringToFront(&second);
    EXPECT_TRUE(kxtest::waitUntil([&] {
        return above(server.stackingOrder(), second, first)
            && server.inputFocus() == second.winId();
    }));
}
