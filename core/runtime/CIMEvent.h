#pragma once

#include "runtime/IMEventType.h"
#include "runtime/KxCore2Global.h"

// The base of every event: its type number. Events are created with new, posted to the bus,
// which owns them from then on and deletes them through this base after delivery.
class KXCORE2_EXPORT CIMEvent
{
public:
    CIMEvent() = default;
    explicit CIMEvent(IMEVENT_TYPE type)
        : m_nEventType(type)
    {
    }
    CIMEvent(const CIMEvent &other) = default;
    CIMEvent &operator=(const CIMEvent &other) = default;
    virtual ~CIMEvent();

    IMEVENT_TYPE GetEventType() const { return static_cast<IMEVENT_TYPE>(m_nEventType); }

private:
    int32_t m_nEventType = IMEVENT_NONE;
};
