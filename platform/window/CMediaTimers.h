#pragma once

#include "platform/window/IMediaTimers.h"

#include <map>
#include <memory>

class QTimer;

// The media timers on Qt's precise timers of the UI thread's event loop.
class CMediaTimers : public IMediaTimers
{
public:
    CMediaTimers();
    ~CMediaTimers() override;
    UINT setEvent(UINT delay, bool periodic, Callback callback) override;
    bool killEvent(UINT id) override;

private:
    struct Entry;
    std::map<UINT, std::shared_ptr<Entry>> m_timers;
    UINT m_next = 0;
};
