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

// The event as its class, or null when it is of another class. A handler reaches an event's
// fields through it, never by the type number alone: one number may serve two classes (304 is
// a removed and a blocked contact).
template <class T> const T *eventAs(const CIMEvent *event)
{
    return dynamic_cast<const T *>(event);
}

template <class T> T *eventAs(CIMEvent *event)
{
    return dynamic_cast<T *>(event);
}
