#pragma once

#include "runtime/IIMEventHandler.h"

// Base of the objects that want events: subscribe in the constructor, and the destructor takes
// the object off the bus for every type at once.
class KXCORE2_EXPORT CIMEventHandler : public IIMEventHandler
{
public:
    CIMEventHandler();
    CIMEventHandler(const CIMEventHandler &other);
    CIMEventHandler &operator=(const CIMEventHandler &other);
    virtual ~CIMEventHandler();

    void HandleEvent(CIMEvent *pEvent) override = 0;

    // GUI thread only.
    void subscribeEvent(int type);
};
