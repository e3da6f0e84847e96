#pragma once

#include "runtime/KxCore2Global.h"

#include <QDateTime>

// Source of wall-clock time stamps and of the high-resolution counter. Everything in the core
// that stamps, measures or compares times asks this clock, so tests can drive time by hand.
class KXCORE2_EXPORT IKxClock
{
public:
    virtual ~IKxClock();
    virtual QDateTime currentDateTime() const = 0;
    // Monotonic counter in nanoseconds; only differences are meaningful.
    virtual qint64 monotonicNs() const = 0;
};

class KXCORE2_EXPORT CKxClock
{
public:
    static IKxClock *instance();
    // Installs a clock (not owned); nullptr restores the system clock.
    static void setInstance(IKxClock *clock);

    static QDateTime now() { return instance()->currentDateTime(); }
    static qint64 currentMSecsSinceEpoch() { return now().toMSecsSinceEpoch(); }
    static qint64 currentSecsSinceEpoch() { return now().toSecsSinceEpoch(); }
    static qint64 monotonicNs() { return instance()->monotonicNs(); }
    static qint64 monotonicMs() { return monotonicNs() / 1000000; }
};
