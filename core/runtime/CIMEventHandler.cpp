#include "runtime/CIMEventHandler.h"

#include "runtime/CIMEventBus.h"

CIMEventHandler::CIMEventHandler() = default;

// A copy starts without subscriptions of its own.
CIMEventHandler::CIMEventHandler(const CIMEventHandler &other) = default;

CIMEventHandler &CIMEventHandler::operator=(const CIMEventHandler &other) = default;

CIMEventHandler::~CIMEventHandler()
{
    // No bus (never made, or already released at shutdown): nothing to leave.
    if (CIMEventBus *bus = CIMEventBus::instanceIfCreated())
        bus->removeHandler(this);
}

void CIMEventHandler::subscribeEvent(int type)
{
    CIMEventBus::GetInstance()->subscribeEvent(this, type);
}
