/*
 * Gives each roster event its number by passing a constant to the CIMBaseEvent constructor, so an
 * event carries its number from the start and the defaulted copies take it along with the base
 * part. No constructor here sets a group or contact field, so the code that posts an event has to
 * fill them before posting.
 */
#include "session/user/RosterEvents.h"

CIMRosterGroupListFetechedEvent::CIMRosterGroupListFetechedEvent()
    : CIMBaseEvent(IMEVENT_ROSTER_GROUP_LIST_FETECHED)
{
}
CIMRosterGroupListFetechedEvent::~CIMRosterGroupListFetechedEvent() = default;

CIMRosterRosterListFetechedEvent::CIMRosterRosterListFetechedEvent()
    : CIMBaseEvent(IMEVENT_ROSTER_ROSTER_LIST_FETECHED)
{
}
CIMRosterRosterListFetechedEvent::~CIMRosterRosterListFetechedEvent() = default;

CIMRosterRosterAddedEvent::CIMRosterRosterAddedEvent()
    : CIMBaseEvent(IMEVENT_ROSTER_ROSTER_ADDED)
{
}
CIMRosterRosterAddedEvent::~CIMRosterRosterAddedEvent() = default;

CIMRosterRosterMovedEvent::CIMRosterRosterMovedEvent()
    : CIMBaseEvent(IMEVENT_ROSTER_ROSTER_MOVED)
{
}
CIMRosterRosterMovedEvent::~CIMRosterRosterMovedEvent() = default;

CIMRosterRosterRemovedEvent::CIMRosterRosterRemovedEvent()
    : CIMBaseEvent(IMEVENT_ROSTER_ROSTER_REMOVED)
{
}
CIMRosterRosterRemovedEvent::~CIMRosterRosterRemovedEvent() = default;

// This constant and the one for a removed contact both stand for 304, so a switch on the event
// number cannot have a case for each.
CIMRosterRosterBlackedEvent::CIMRosterRosterBlackedEvent()
    : CIMBaseEvent(IMEVENT_ROSTER_ROSTER_BLACKED)
{
}
CIMRosterRosterBlackedEvent::~CIMRosterRosterBlackedEvent() = default;

CIMRosterGroupAddedEvent::CIMRosterGroupAddedEvent()
    : CIMBaseEvent(IMEVENT_ROSTER_GROUP_ADDED)
{
}
CIMRosterGroupAddedEvent::~CIMRosterGroupAddedEvent() = default;

CIMRosterGroupRemovedEvent::CIMRosterGroupRemovedEvent()
    : CIMBaseEvent(IMEVENT_ROSTER_GROUP_REMOVED)
{
}
CIMRosterGroupRemovedEvent::~CIMRosterGroupRemovedEvent() = default;

CIMRosterGroupRenamedEvent::CIMRosterGroupRenamedEvent()
    : CIMBaseEvent(IMEVENT_ROSTER_GROUP_RENAMED)
{
}
CIMRosterGroupRenamedEvent::~CIMRosterGroupRenamedEvent() = default;
