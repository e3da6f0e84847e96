#include "KxTestSupport.h"
#include "runtime/CKxClock.h"

#include <gtest/gtest.h>

TEST(CKxClock, FakeClockDrivesWallAndMonotonicTime)
{
    const QDateTime start(QDate(2026, 3, 4), QTime(5, 6, 7));
    {
        kxtest::FakeClock clock(start);
        EXPECT_EQ(CKxClock::now(), start);
        const qint64 t0 = CKxClock::monotonicNs();
        clock.advanceMs(1500);
        EXPECT_EQ(CKxClock::now(), start.addMSecs(1500));
        EXPECT_EQ(CKxClock::monotonicNs() - t0, 1500 * 1000000LL);
    }
    // The system clock is back once the fake is gone.
    EXPECT_LE(qAbs(CKxClock::now().secsTo(QDateTime::currentDateTime())), 2);
}
