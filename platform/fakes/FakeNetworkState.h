/*
 * Answers the network question with a flag the test sets, and counts the questions; both are
 * atomic, so another thread may ask meanwhile.
 */
#pragma once

#include "platform/INetworkState.h"

#include <atomic>

class FakeNetworkState : public INetworkState
{
public:
    explicit FakeNetworkState(bool alive = true)
        : m_alive(alive)
    {
    }
    bool isNetworkAlive() const override
    {
        ++m_asked;
        return m_alive.load();
    }
    void setAlive(bool alive) { m_alive.store(alive); }
    int timesAsked() const { return m_asked.load(); }

private:
    std::atomic<bool> m_alive;
    mutable std::atomic<int> m_asked { 0 };
};
