#pragma once

#include "platform/window/IMediaTimers.h"

#include <QtGlobal>

#include <map>

// Media timers on a clock the test moves: Advance(ms) runs every callback that falls due on
// the way, in the order of their times (the same time in the order they were set); a periodic
// timer is timed again from when it ran.
class ManualMediaTimers : public IMediaTimers
{
public:
    UINT setEvent(UINT delay, bool periodic, Callback callback) override
    {
        if (!callback)
            return 0;
        const UINT id = ++m_next;
        Timer &timer = m_timers[id];
        timer.delay = delay;
        timer.periodic = periodic;
        timer.due = m_now + qMax<qint64>(delay, 0);
        timer.order = ++m_order;
        timer.callback = std::move(callback);
        return id;
    }
    bool killEvent(UINT id) override { return m_timers.erase(id) > 0; }

    // Moves the clock on; how many callbacks ran.
    int Advance(qint64 ms)
    {
        const qint64 end = m_now + ms;
        int ran = 0;
        for (;;) {
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
                if (it->second.due <= end
                    && (next == m_timers.end() || it->second.due < next->second.due
                        || (it->second.due == next->second.due
                            && it->second.order < next->second.order)))
                    next = it;
            }
            if (next == m_timers.end())
                break;
            m_now = next->second.due;
            Callback callback = next->second.callback;
            if (next->second.periodic) {
                next->second.due = m_now + qMax<qint64>(1, next->second.delay);
                next->second.order = ++m_order;
            } else {
                m_timers.erase(next);
            }
            ++ran;
            callback();
        }
        m_now = end;
        return ran;
    }
    qint64 Now() const { return m_now; }
    int Running() const { return int(m_timers.size()); }
    // The delay a running timer was set with; 0 when it does not run.
    UINT DelayOf(UINT id) const
    {
        const auto found = m_timers.find(id);
        return found == m_timers.end() ? 0 : found->second.delay;
    }

private:
    struct Timer
    {
        UINT delay = 0;
        bool periodic = false;
        qint64 due = 0;
        quint64 order = 0;
        Callback callback;
    };
    std::map<UINT, Timer> m_timers;
    qint64 m_now = 0;
    quint64 m_order = 0;
    UINT m_next = 0;
};
