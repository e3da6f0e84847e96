/*
 * Keeps one QTimer for each pair of window and id and passes its timeouts to the window's
 * PumpTimer. The connection holds a bare window pointer, so killAll has to run before the window
 * object goes; CWnd::DestroyWindow does that.
 */
#include "platform/window/CWindowTimers.h"

#include "platform/window/CWnd.h"

#include <QTimer>

CWindowTimers::~CWindowTimers()
{
    for (auto &entry : m_timers)
        delete entry.second;
}

void CWindowTimers::setTimer(CWnd *window, UINT_PTR id, UINT elapse)
{
    if (!window)
        return;
    QTimer *&timer = m_timers[{ window, id }];
    if (!timer) {
        timer = new QTimer;
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [window, id] { window->PumpTimer(id); });
    }
    // A running timer of the same pair starts over with the new interval. The cap keeps large
    // values from turning negative as an int.
    timer->start(int(qMin<UINT>(elapse, 0x7FFFFFFF)));
}

bool CWindowTimers::killTimer(CWnd *window, UINT_PTR id)
{
    const auto it = m_timers.find({ window, id });
    if (it == m_timers.end())
        return false;
    // A timer killed from its own timeout is deleted once that returns.
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
    return true;
}

void CWindowTimers::killAll(CWnd *window)
{
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->first.first == window) {
            it->second->stop();
            it->second->deleteLater();
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}
