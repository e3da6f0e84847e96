#pragma once

#include "platform/window/WindowTypes.h"

class CWnd;

// Where the windows' timers come from. A window's timer, once set, gives the window WM_TIMER
// with its id through the window's message pump every interval until it is killed; setting an id
// that runs restarts it with the new interval. Tests install a source that runs on a clock of
// their own (KxWindowLayer::setWindowTimers). UI thread only.
class IWindowTimers
{
public:
    virtual ~IWindowTimers() = default;
    virtual void setTimer(CWnd *window, UINT_PTR id, UINT elapse) = 0;
    // False when the window had no timer of that id.
    virtual bool killTimer(CWnd *window, UINT_PTR id) = 0;
    // Every timer of the window (it is being destroyed).
    virtual void killAll(CWnd *window) = 0;
};
