#pragma once

#include "runtime/KxCore2Global.h"

#include <QDateTime>

// Source of wall-clock time stamps and of the high-resolution counter. Everything in the core
// that stamps, measures or compares times asks this clock, so tests can drive time by hand.
// The clock answers an instant (milliseconds since 1970, UTC); a local date and time is made
// from it only where a caller asks for one, since the local-time conversion reads the time
// zone and costs many times the instant itself.
class KXCORE2_EXPORT IKxClock
{
public:
    virtual ~IKxClock();
    virtual qint64 currentMSecsSinceEpoch() const = 0;
    // Monotonic counter in nanoseconds; only differences are meaningful.
    virtual qint64 monotonicNs() const = 0;
};

class KXCORE2_EXPORT CKxClock
{
public:
    static IKxClock *instance();
    // Installs a clock (not owned); nullptr restores the system clock.
    static void setInstance(IKxClock *clock);

    static qint64 currentMSecsSinceEpoch();
    static qint64 currentSecsSinceEpoch() { return currentMSecsSinceEpoch() / 1000; }
    // The current local date and time.
    static QDateTime now() { return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch()); }
    static qint64 monotonicNs() { return instance()->monotonicNs(); }
    static qint64 monotonicMs() { return monotonicNs() / 1000000; }
};
