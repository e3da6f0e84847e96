#pragma once

#include "platform/window/WindowTypes.h"

#include <functional>

// Fine-grained timers for controls that step while the mouse is held or animate by frame:
// a callback after a delay, once or periodically, always on the UI thread, so that what it
// touches needs no lock. Killing a timer is immediate: its callback does not run afterwards,
// also when it was due already. Tests install a source on a clock of their own
// (KxWindowLayer::setMediaTimers). UI thread only.
class IMediaTimers
{
public:
    using Callback = std::function<void()>;
    virtual ~IMediaTimers() = default;
    // A new timer's id (never 0), or 0 when none can be made.
    virtual UINT setEvent(UINT delay, bool periodic, Callback callback) = 0;
    // False when no such timer runs.
    virtual bool killEvent(UINT id) = 0;
};
