#pragma once

#include "platform/IIdleTime.h"

#include <atomic>

// Idle time set by the test.
class FakeIdleTime : public IIdleTime
{
public:
    explicit FakeIdleTime(qint64 idleMs = 0)
        : m_idleMs(idleMs)
    {
    }
    qint64 idleMs() const override { return m_idleMs.load(); }
    void setIdleMs(qint64 ms) { m_idleMs.store(ms); }
    void advanceMs(qint64 ms) { m_idleMs.fetch_add(ms); }
    // The user touched the keyboard.
    void input() { m_idleMs.store(0); }
    // As the application-input source: the idle time starts again; counted.
    void noteInput() override
    {
        input();
        m_notes.fetch_add(1);
    }
    int notedInputs() const { return m_notes.load(); }

private:
    std::atomic<qint64> m_idleMs;
    std::atomic<int> m_notes { 0 };
};
