/*
 * Builds the event that reports an ended session; unless told otherwise it carries the reason
 * EVENT_DISCONNECT_KICKED and is not marked as reconnecting.
 */
#include "session/command/CIMDisconnectEvent.h"

CIMDisconnectEvent::CIMDisconnectEvent()
    : CIMDisconnectEvent(EVENT_DISCONNECT_KICKED)
{
}

CIMDisconnectEvent::CIMDisconnectEvent(int disconnectType)
    : CIMBaseEvent(IMEVENT_DISCONNECT)
    , m_bIsReconnecting(false)
    , m_nDisconnectType(disconnectType)
{
}

CIMDisconnectEvent::CIMDisconnectEvent(const CIMDisconnectEvent &other) = default;
CIMDisconnectEvent &CIMDisconnectEvent::operator=(const CIMDisconnectEvent &other) = default;
CIMDisconnectEvent::~CIMDisconnectEvent() = default;
