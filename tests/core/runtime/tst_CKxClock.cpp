#include "KxTestSupport.h"
#include "runtime/CKxClock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Puts the process in a zone with summer time while it lives; the zone before comes back after.
class ZoneWithSummerTime
{
public:
    ZoneWithSummerTime()
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        kxtest::pinTimeZone("Europe/Berlin");
    }
    ~ZoneWithSummerTime()
    {
        if (m_had)
            kxtest::pinTimeZone(m_previous.constData());
        else {
            qunsetenv("TZ");
            ::tzset();
        }
    }

private:
    bool m_had;
    QByteArray m_previous;
};

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

TEST(CKxClock, FakeClockDrivesWallAndMonotonicTime)
{
    const QDateTime start(QDate(2026, 3, 4), QTime(5, 6, 7));
    {
        kxtest::FakeClock clock(start);
        EXPECT_EQ(CKxClock::now(), start);
        EXPECT_EQ(CKxClock::currentMSecsSinceEpoch(), start.toMSecsSinceEpoch());
        const qint64 t0 = CKxClock::monotonicNs();
        clock.advanceMs(1500);
        EXPECT_EQ(CKxClock::now(), start.addMSecs(1500));
        EXPECT_EQ(CKxClock::currentMSecsSinceEpoch(), start.toMSecsSinceEpoch() + 1500);
        EXPECT_EQ(CKxClock::currentSecsSinceEpoch(), start.toSecsSinceEpoch() + 1);
        EXPECT_EQ(CKxClock::monotonicNs() - t0, 1500 * 1000000LL);
    }
    // The system clock is back once the fake is gone.
    EXPECT_LE(qAbs(CKxClock::now().secsTo(QDateTime::currentDateTime())), 2);
}

// Both summer-time changes of a pinned zone, driven by the fake clock: the instant moves on by
// the milliseconds the clock advanced while the local time jumps, and the local answer is
// Qt's for that instant.
TEST(CKxClock, EpochAndLocalTimeAcrossSummerTimeChanges)
{
    const ZoneWithSummerTime zone;
    const struct
    {
        const char *name;
        QDateTime before; // UTC, 500 ms before the change
        const char *localBefore;
        const char *localAfter; // one second later
        int offsetBefore;
        int offsetAfter;
    } cases[] = {
        { "spring forward", utc(2026, 3, 29, 0, 59, 59, 500), "2026-03-29 01:59:59.500",
            "2026-03-29 03:00:00.500", 3600, 7200 },
        { "fall back", utc(2026, 10, 25, 0, 59, 59, 500), "2026-10-25 02:59:59.500",
            "2026-10-25 02:00:00.500", 7200, 3600 },
    };
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        kxtest::FakeClock clock(c.before);
        const qint64 epoch = c.before.toMSecsSinceEpoch();
        EXPECT_EQ(CKxClock::currentMSecsSinceEpoch(), epoch);
        EXPECT_EQ(CKxClock::now().toString(format), QLatin1String(c.localBefore));
        EXPECT_EQ(CKxClock::now().offsetFromUtc(), c.offsetBefore);

        clock.advanceMs(1000);
        EXPECT_EQ(CKxClock::currentMSecsSinceEpoch(), epoch + 1000);
        EXPECT_EQ(CKxClock::currentSecsSinceEpoch(), (epoch + 1000) / 1000);
        EXPECT_EQ(CKxClock::now().toString(format), QLatin1String(c.localAfter));
        EXPECT_EQ(CKxClock::now().offsetFromUtc(), c.offsetAfter);
        EXPECT_EQ(CKxClock::now().toUTC(), c.before.addMSecs(1000));
        EXPECT_EQ(CKxClock::now().timeSpec(), Qt::LocalTime);
    }
}

// The system clock: each answer lies between two of Qt's, taken before and after it, and the
// local answer carries Qt's offset for its instant.
TEST(CKxClock, SystemClockAgreesWithQt)
{
    const ZoneWithSummerTime zone;
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const qint64 epoch = CKxClock::currentMSecsSinceEpoch();
    const qint64 secs = CKxClock::currentSecsSinceEpoch();
    const QDateTime local = CKxClock::now();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_LE(before, epoch);
    EXPECT_LE(epoch, after);
    EXPECT_LE(before / 1000, secs);
    EXPECT_LE(secs, after / 1000);
    EXPECT_LE(before, local.toMSecsSinceEpoch());
    EXPECT_LE(local.toMSecsSinceEpoch(), after);
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(local.offsetFromUtc(),
        QDateTime::fromMSecsSinceEpoch(local.toMSecsSinceEpoch()).offsetFromUtc());
    EXPECT_EQ(local.offsetFromUtc(), QTimeZone("Europe/Berlin").offsetFromUtc(local.toUTC()));
}
