#pragma once

#include "controls/KxControlsTime.h"

#include <QList>
#include <QPointer>

#include <algorithm>

// The widget library's time driven by hand: now() moves only by advance(), and the timers fire
// in due order as it passes them. Installed for its lifetime; it outlives the views it serves.
class FakeControlsTime : public IKxControlsTime
{
public:
    class Timer : public CKxSingleShotTimer
    {
    public:
        Timer(FakeControlsTime *time, QObject *parent)
            : CKxSingleShotTimer(parent)
            , m_time(time)
        {
        }
        void start(int milliseconds) override
        {
            m_active = true;
            m_interval = milliseconds;
            m_dueMs = m_time->m_nowMs + milliseconds;
            ++m_starts;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }

        int interval() const { return m_interval; }
        qint64 dueMs() const { return m_dueMs; }
        int starts() const { return m_starts; }

    private:
        friend class FakeControlsTime;
        FakeControlsTime *m_time;
        bool m_active = false;
        int m_interval = 0;
        qint64 m_dueMs = 0;
        int m_starts = 0;
    };

    FakeControlsTime()
        : m_start(QDate(2026, 1, 2), QTime(10, 0, 0))
    {
        m_previous = KxControls::setTimeSource(this);
    }
    ~FakeControlsTime() override { KxControls::setTimeSource(m_previous); }
    FakeControlsTime(const FakeControlsTime &) = delete;
    FakeControlsTime &operator=(const FakeControlsTime &) = delete;

    QDateTime now() const override { return m_start.addMSecs(m_nowMs); }
    CKxSingleShotTimer *createSingleShotTimer(QObject *parent) override
    {
        auto *timer = new Timer(this, parent);
        m_timers.append(timer);
        return timer;
    }

    qint64 nowMs() const { return m_nowMs; }
    // Moves the time on by ms, firing every timer that falls due on the way, each at its due
    // time (a timer started by another starts from then). advance(0) fires those due now.
    void advance(qint64 ms)
    {
        const qint64 target = m_nowMs + ms;
        while (Timer *next = nextDue(target)) {
            m_nowMs = std::max(m_nowMs, next->m_dueMs);
            next->m_active = false;
            emit next->timeout();
        }
        m_nowMs = target;
    }
    // The timers made so far that still exist.
    QList<Timer *> timers() const
    {
        QList<Timer *> alive;
        for (const QPointer<Timer> &t : m_timers)
            if (t)
                alive.append(t);
        return alive;
    }

private:
    Timer *nextDue(qint64 limit) const
    {
        Timer *best = nullptr;
        for (const QPointer<Timer> &t : m_timers)
            if (t && t->m_active && t->m_dueMs <= limit && (!best || t->m_dueMs < best->m_dueMs))
                best = t;
        return best;
    }

    QDateTime m_start;
    qint64 m_nowMs = 0;
    QList<QPointer<Timer>> m_timers;
    IKxControlsTime *m_previous = nullptr;
};
