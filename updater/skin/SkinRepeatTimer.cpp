/*
 * Calls a function repeatedly through media timers in two stages, one longer first wait and then a
 * short fixed period.
 */
#include "updater/skin/SkinRepeatTimer.h"

#include "platform/window/KxWindowLayer.h"

SkinRepeatTimer::SkinRepeatTimer(std::function<void()> tick)
    : m_tick(std::move(tick))
{
}

SkinRepeatTimer::~SkinRepeatTimer()
{
    stop();
}

void SkinRepeatTimer::start()
{
    stop();
    // A keyboard delay setting of 1 gives a first wait of 1 * 250 + 250 = 500 ms.
    const int delay = KxWindowLayer::systemValues()->keyboardDelay();
    m_timer
        = KxWindowLayer::mediaTimers()->setEvent(UINT(delay * 250 + 250), true, [this] { fire(); });
    m_stage = 1;
}

void SkinRepeatTimer::stop()
{
    if (m_timer)
        KxWindowLayer::mediaTimers()->killEvent(m_timer);
    m_timer = 0;
    m_stage = 0;
}

void SkinRepeatTimer::fire()
{
    if (m_stage == 0)
        return;
    if (m_stage == 1) {
        KxWindowLayer::mediaTimers()->killEvent(m_timer);
        m_timer = KxWindowLayer::mediaTimers()->setEvent(100, true, [this] { fire(); });
        m_stage = 2;
    }
    // The tick comes last, so that a stop() called from it kills the timer now running.
    m_tick();
}
