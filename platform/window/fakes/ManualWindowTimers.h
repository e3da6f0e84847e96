#pragma once

#include "platform/window/CWnd.h"
#include "platform/window/IWindowTimers.h"

#include <QtGlobal>

#include <map>
#include <utility>

// Window timers on a clock the test moves: Advance(ms) fires every timer that falls due on the
// way, in the order of their times (the same time in the order they were set), each through its
// window's message pump, and times a running timer again from when it fired.
class ManualWindowTimers : public IWindowTimers
{
public:
    struct Timer
    {
        UINT elapse = 0;
        qint64 due = 0;
        quint64 order = 0;
    };

    void setTimer(CWnd *window, UINT_PTR id, UINT elapse) override
    {
        Timer &timer = m_timers[{ window, id }];
        timer.elapse = elapse;
        timer.due = m_now + qMax<qint64>(1, elapse);
        timer.order = ++m_order;
    }
    bool killTimer(CWnd *window, UINT_PTR id) override { return m_timers.erase({ window, id }) > 0; }
    void killAll(CWnd *window) override
    {
        for (auto it = m_timers.begin(); it != m_timers.end();)
            it = it->first.first == window ? m_timers.erase(it) : std::next(it);
    }

    // Moves the clock on, firing what falls due; returns how many timers fired.
    int Advance(qint64 ms)
    {
        const qint64 end = m_now + ms;
        int fired = 0;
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
            const auto key = next->first;
            next->second.due = m_now + qMax<qint64>(1, next->second.elapse);
            next->second.order = ++m_order;
            ++fired;
            key.first->PumpTimer(key.second);
        }
        m_now = end;
        return fired;
    }

    qint64 Now() const { return m_now; }
    bool IsRunning(CWnd *window, UINT_PTR id) const { return m_timers.count({ window, id }) > 0; }
    // The interval of a running timer, 0 when it does not run.
    UINT Interval(CWnd *window, UINT_PTR id) const
    {
        const auto it = m_timers.find({ window, id });
        return it == m_timers.end() ? 0 : it->second.elapse;
    }
    // How long until the timer fires, -1 when it does not run.
    qint64 Remaining(CWnd *window, UINT_PTR id) const
    {
        const auto it = m_timers.find({ window, id });
        return it == m_timers.end() ? -1 : it->second.due - m_now;
    }
    size_t Count() const { return m_timers.size(); }

private:
    std::map<std::pair<CWnd *, UINT_PTR>, Timer> m_timers;
    qint64 m_now = 0;
    quint64 m_order = 0;
};
