/*
 * Keeps a flag under a mutex: a Set() made before anyone waits is remembered, and several in a row
 * count as one.
 */
#include "updater/app/CAutoResetEvent.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

void CAutoResetEvent::Set()
{
    QMutexLocker lock(&m_mutex);
    m_set = true;
    m_condition.wakeOne();
}

void CAutoResetEvent::Reset()
{
    QMutexLocker lock(&m_mutex);
    m_set = false;
}

bool CAutoResetEvent::Wait(int timeoutMs)
{
    QMutexLocker lock(&m_mutex);
    const QDeadlineTimer deadline(
        timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs));
    // The loop absorbs spurious wake-ups, and the fixed deadline keeps them from lengthening the
    // wait.
    while (!m_set) {
        if (!m_condition.wait(&m_mutex, deadline))
            break;
    }
    const bool set = m_set;
    m_set = false;
    return set;
}

bool CAutoResetEvent::IsSet() const
{
    QMutexLocker lock(&m_mutex);
    return m_set;
}
