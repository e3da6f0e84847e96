/*
 * Runs callbacks from Qt timers under numeric ids. setEvent arms an entry and keeps it in the map,
 * the timeout looks it up through a weak pointer and calls it, and killEvent drops it.
 */
#include "platform/window/CMediaTimers.h"

#include <QTimer>

struct CMediaTimers::Entry
{
    ~Entry()
    {
        // An entry may go from inside its own timer's signal.
        if (timer) {
            timer->stop();
            timer.release()->deleteLater();
        }
    }
    std::unique_ptr<QTimer> timer;
    Callback callback;
};

CMediaTimers::CMediaTimers() = default;

CMediaTimers::~CMediaTimers() = default;

UINT CMediaTimers::setEvent(UINT delay, bool periodic, Callback callback)
{
    if (!callback)
        return 0;
    // Zero is the failure result, so when the counter wraps from 0xFFFFFFFF to 0 it steps on to 1.
    if (++m_next == 0)
        ++m_next;
    const UINT id = m_next;
    auto entry = std::make_shared<Entry>();
    entry->timer = std::make_unique<QTimer>();
    entry->timer->setTimerType(Qt::PreciseTimer);
    entry->timer->setSingleShot(!periodic);
    entry->timer->setInterval(int(delay));
    entry->callback = std::move(callback);
    std::weak_ptr<Entry> weak = entry;
    QObject::connect(entry->timer.get(), &QTimer::timeout, [this, id, weak, periodic] {
        // Held while it runs: the callback may kill its own timer.
        const std::shared_ptr<Entry> alive = weak.lock();
        if (!alive)
            return;
        // A one-shot leaves the map before its callback runs, so killEvent on its id from inside
        // the callback returns false.
        if (!periodic)
            m_timers.erase(id);
        alive->callback();
    });
    entry->timer->start();
    m_timers[id] = std::move(entry);
    return id;
}

bool CMediaTimers::killEvent(UINT id)
{
    const auto found = m_timers.find(id);
    if (found == m_timers.end())
        return false;
    m_timers.erase(found);
    return true;
}
