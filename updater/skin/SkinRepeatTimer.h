#pragma once

#include "platform/window/WindowTypes.h"

#include <functional>

// The press-and-hold repeat of the kit's sliders and scroll bars: the first tick after the
// system's keyboard delay, then one every 100 ms until stopped. Runs on the UI thread's timers;
// the destructor stops it.
class SkinRepeatTimer
{
public:
    explicit SkinRepeatTimer(std::function<void()> tick);
    ~SkinRepeatTimer();
    SkinRepeatTimer(const SkinRepeatTimer &) = delete;
    SkinRepeatTimer &operator=(const SkinRepeatTimer &) = delete;

    void start();
    void stop();
    // 0 stopped, 1 waiting out the keyboard delay, 2 repeating.
    int stage() const { return m_stage; }

private:
    void fire();

    std::function<void()> m_tick;
    UINT m_timer = 0;
    int m_stage = 0;
};
