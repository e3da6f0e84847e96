/*
 * Routes time queries to an installed clock or, when there is none, to a system clock made on
 * first use.
 */
#include "runtime/CKxClock.h"

#include <QElapsedTimer>

#include <atomic>

IKxClock::~IKxClock() = default;

namespace {

class CSystemClock final : public IKxClock
{
public:
    // Started at construction, so monotonicNs() counts from the first use of this clock.
    CSystemClock() { m_timer.start(); }
    qint64 currentMSecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
    qint64 monotonicNs() const override { return m_timer.nsecsElapsed(); }

private:
    QElapsedTimer m_timer;
};

CSystemClock &systemClock()
{
    static CSystemClock clock;
    return clock;
}

std::atomic<IKxClock *> g_clock{nullptr};

} // namespace

IKxClock *CKxClock::instance()
{
    IKxClock *clock = g_clock.load(std::memory_order_acquire);
    return clock ? clock : &systemClock();
}

// The caller keeps the clock alive while it is installed; release here pairs with the acquire
// loads of the readers.
void CKxClock::setInstance(IKxClock *clock)
{
    g_clock.store(clock, std::memory_order_release);
}

qint64 CKxClock::currentMSecsSinceEpoch()
{
    // The system clock without the virtual call: this is every time stamp's path.
    IKxClock *clock = g_clock.load(std::memory_order_acquire);
    return clock ? clock->currentMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}
