// The media timers on Qt's event loop: a one-shot runs once, a periodic one runs until it is
// killed, a callback may kill its own timer, and killing answers whether the timer ran.
#include "platform/window/CMediaTimers.h"

#include "KxTestLoop.h"

#include <gtest/gtest.h>

TEST(MediaTimers, RunOnTheEventLoopUntilKilled)
{
    CMediaTimers timers;
    EXPECT_EQ(timers.setEvent(1, false, nullptr), 0u);

    int once = 0;
    const UINT single = timers.setEvent(1, false, [&] { ++once; });
    ASSERT_NE(single, 0u);
    int repeats = 0;
    const UINT periodic = timers.setEvent(1, true, [&] { ++repeats; });
    ASSERT_NE(periodic, single);
    ASSERT_TRUE(kxtest::waitUntil([&] { return once == 1 && repeats >= 3; }));
    // A one-shot that ran is gone; a periodic one is killed once.
    EXPECT_FALSE(timers.killEvent(single));
    EXPECT_TRUE(timers.killEvent(periodic));
    EXPECT_FALSE(timers.killEvent(periodic));
    EXPECT_EQ(once, 1);

    // A callback that kills its own timer, as a repeat button replacing its timer does.
    int ticks = 0;
    UINT self = 0;
    int after = 0;
    self = timers.setEvent(1, true, [&] {
        ++ticks;
        EXPECT_TRUE(timers.killEvent(self));
        after = int(timers.setEvent(1, false, [&] { ++ticks; }));
    });
    ASSERT_TRUE(kxtest::waitUntil([&] { return ticks == 2; }));
    EXPECT_NE(after, 0);
}
