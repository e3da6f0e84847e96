/*
 * Gives a newly built role event the type IMEVENT_ROLE.
 */
#include "directory/org/CIMRoleEvent.h"

CIMRoleEvent::CIMRoleEvent()
    : CIMBaseEvent(IMEVENT_ROLE)
{
}

CIMRoleEvent::~CIMRoleEvent() = default;
