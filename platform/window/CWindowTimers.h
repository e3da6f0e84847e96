/*
 * Maps a window and timer id to the QTimer it owns, so two windows can use the same id without
 * clashing.
 */
#pragma once

#include "platform/window/IWindowTimers.h"

#include <map>
#include <utility>

class QTimer;

// Window timers on QTimer.
class CWindowTimers : public IWindowTimers
{
public:
    ~CWindowTimers() override;
    void setTimer(CWnd *window, UINT_PTR id, UINT elapse) override;
    bool killTimer(CWnd *window, UINT_PTR id) override;
    void killAll(CWnd *window) override;

private:
    std::map<std::pair<CWnd *, UINT_PTR>, QTimer *> m_timers;
};
