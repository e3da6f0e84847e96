#include "runtime/CKxClock.h"

#include <QElapsedTimer>

#include <atomic>

IKxClock::~IKxClock() = default;

namespace {

class CSystemClock final : public IKxClock
{
public:
    CSystemClock() { m_timer.start(); }
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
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

void CKxClock::setInstance(IKxClock *clock)
{
    g_clock.store(clock, std::memory_order_release);
}
