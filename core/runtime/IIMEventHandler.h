#pragma once

#include "runtime/KxCore2Global.h"

class CIMEvent;

// What the bus calls with each event of a subscribed type, on the GUI thread. The handler
// must neither delete nor keep the event: the bus deletes it after the pass.
class KXCORE2_EXPORT IIMEventHandler
{
public:
    virtual void HandleEvent(CIMEvent *pEvent) = 0;

protected:
    // Not deleted through the interface; objects that want events derive from CIMEventHandler.
    ~IIMEventHandler() = default;
};
