#pragma once

#include <QMutex>
#include <QWaitCondition>

// An event that lets one waiter through each time it is set, and is clear again after that.
class CAutoResetEvent
{
public:
    void Set();
    void Reset();
    // True when the event was set within timeoutMs (-1: without limit); it is clear again then.
    bool Wait(int timeoutMs = -1);
    bool IsSet() const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_condition;
    bool m_set = false;
};
