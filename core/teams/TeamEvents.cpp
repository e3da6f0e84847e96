/*
 * Gives each team event class its number by handing one IMEVENT_GROUP_ constant to the base
 * constructor; the bodies stay empty, and the fields are left to the code that creates the event.
 * The base is CIMBaseEvent for results with an error code and CIMEvent for the others, and it must
 * match the class declaration. Constants and classes are paired by hand, so a wrong constant still
 * compiles, and a receiver that picks the type by number would then cast to the wrong class.
 */
#include "teams/TeamEvents.h"

// The number goes through the initialiser list, as the base is built before the body runs. Copies
// do not pass through here: the defaulted copy constructor copies the base part from the source.
CIMGroupCreateEvent::CIMGroupCreateEvent()
    : CIMBaseEvent(IMEVENT_GROUP_CREATE)
{
}
// Defaulted here and not in the class, which makes the destructor an ordinary function of this
// library. Under the Itanium C++ ABI, used by GCC and Clang, it is also the key function, the
// first non-inline virtual of its class: the vtable is emitted beside it, and dropping the
// definition gives link errors. The same holds for the destructors below.
CIMGroupCreateEvent::~CIMGroupCreateEvent() = default;

CIMGroupUpdateEvent::CIMGroupUpdateEvent()
    : CIMBaseEvent(IMEVENT_GROUP_UPDATE)
{
}
CIMGroupUpdateEvent::~CIMGroupUpdateEvent() = default;

// From here to CIMGroupDismissedEvent the base is CIMEvent, so these events bring no error code.
CIMGroupDBGroupAddedEvent::CIMGroupDBGroupAddedEvent()
    : CIMEvent(IMEVENT_GROUP_DB_GROUP_ADDED)
{
}
CIMGroupDBGroupAddedEvent::~CIMGroupDBGroupAddedEvent() = default;

CIMGroupDBGroupRemovedEvent::CIMGroupDBGroupRemovedEvent()
    : CIMEvent(IMEVENT_GROUP_DB_GROUP_REMOVED)
{
}
CIMGroupDBGroupRemovedEvent::~CIMGroupDBGroupRemovedEvent() = default;

CIMGroupDBGroupUpdatedEvent::CIMGroupDBGroupUpdatedEvent()
    : CIMEvent(IMEVENT_GROUP_DB_GROUP_UPDATED)
{
}
CIMGroupDBGroupUpdatedEvent::~CIMGroupDBGroupUpdatedEvent() = default;

CIMGroupDBGroupMemberAddedEvent::CIMGroupDBGroupMemberAddedEvent()
    : CIMEvent(IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED)
{
}
CIMGroupDBGroupMemberAddedEvent::~CIMGroupDBGroupMemberAddedEvent() = default;

CIMGroupDBGroupMemberRemovedEvent::CIMGroupDBGroupMemberRemovedEvent()
    : CIMEvent(IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED)
{
}
CIMGroupDBGroupMemberRemovedEvent::~CIMGroupDBGroupMemberRemovedEvent() = default;

CIMGroupDBGroupMemberUpdatedEvent::CIMGroupDBGroupMemberUpdatedEvent()
    : CIMEvent(IMEVENT_GROUP_DB_GROUP_MEMBER_UPDATED)
{
}
CIMGroupDBGroupMemberUpdatedEvent::~CIMGroupDBGroupMemberUpdatedEvent() = default;

CIMGroupDBGroupFetchedEvent::CIMGroupDBGroupFetchedEvent()
    : CIMEvent(IMEVENT_GROUP_DB_GROUP_FETCHED)
{
}
CIMGroupDBGroupFetchedEvent::~CIMGroupDBGroupFetchedEvent() = default;

CIMGroupDBGroupMemberFetchedEvent::CIMGroupDBGroupMemberFetchedEvent()
    : CIMEvent(IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED)
{
}
CIMGroupDBGroupMemberFetchedEvent::~CIMGroupDBGroupMemberFetchedEvent() = default;

CIMGroupSearchResultEvent::CIMGroupSearchResultEvent()
    : CIMEvent(IMEVENT_GROUP_SEARCH_RESULT)
{
}
CIMGroupSearchResultEvent::~CIMGroupSearchResultEvent() = default;

CIMGroupInviteEvent::CIMGroupInviteEvent()
    : CIMEvent(IMEVENT_GROUP_INVITE)
{
}
CIMGroupInviteEvent::~CIMGroupInviteEvent() = default;

CIMGroupRequestEvent::CIMGroupRequestEvent()
    : CIMEvent(IMEVENT_GROUP_REQUEST)
{
}
CIMGroupRequestEvent::~CIMGroupRequestEvent() = default;

CIMGroupInviteRejectEvent::CIMGroupInviteRejectEvent()
    : CIMEvent(IMEVENT_GROUP_INVITE_REJECT)
{
}
CIMGroupInviteRejectEvent::~CIMGroupInviteRejectEvent() = default;

// Easily confused with IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED, which is for member records entering
// the team model; this one tells the signed-in user of having been added.
CIMGroupMemberAddedEvent::CIMGroupMemberAddedEvent()
    : CIMEvent(IMEVENT_GROUP_MEMBER_ADDED)
{
}
CIMGroupMemberAddedEvent::~CIMGroupMemberAddedEvent() = default;

CIMGroupMemberRemovedEvent::CIMGroupMemberRemovedEvent()
    : CIMEvent(IMEVENT_GROUP_MEMBER_REMOVED)
{
}
CIMGroupMemberRemovedEvent::~CIMGroupMemberRemovedEvent() = default;

CIMGroupTransferedEvent::CIMGroupTransferedEvent()
    : CIMEvent(IMEVENT_GROUP_TRANSFERED)
{
}
CIMGroupTransferedEvent::~CIMGroupTransferedEvent() = default;

CIMGroupManagerAddedEvent::CIMGroupManagerAddedEvent()
    : CIMEvent(IMEVENT_GROUP_MANAGER_ADDED)
{
}
CIMGroupManagerAddedEvent::~CIMGroupManagerAddedEvent() = default;

CIMGroupManagerRemovedEvent::CIMGroupManagerRemovedEvent()
    : CIMEvent(IMEVENT_GROUP_MANAGER_REMOVED)
{
}
CIMGroupManagerRemovedEvent::~CIMGroupManagerRemovedEvent() = default;

CIMGroupInfoChangedEvent::CIMGroupInfoChangedEvent()
    : CIMEvent(IMEVENT_GROUP_INFO_CHANGED)
{
}
CIMGroupInfoChangedEvent::~CIMGroupInfoChangedEvent() = default;

// For the data of one member; a change to the team's own data has IMEVENT_GROUP_INFO_CHANGED.
CIMGroupMemberInfoChangedEvent::CIMGroupMemberInfoChangedEvent()
    : CIMEvent(IMEVENT_GROUP_MEMBER_INFO_CHANGED)
{
}
CIMGroupMemberInfoChangedEvent::~CIMGroupMemberInfoChangedEvent() = default;

CIMGroupDismissedEvent::CIMGroupDismissedEvent()
    : CIMEvent(IMEVENT_GROUP_DISMISSED)
{
}
CIMGroupDismissedEvent::~CIMGroupDismissedEvent() = default;

// From here on the base is CIMBaseEvent again: the portrait, bulletin and shared-file events
// report how an operation ended.
CIMGroupPortraitUploadedEvent::CIMGroupPortraitUploadedEvent()
    : CIMBaseEvent(IMEVENT_GROUP_PORTRAIT_UPLOADED)
{
}
CIMGroupPortraitUploadedEvent::~CIMGroupPortraitUploadedEvent() = default;

CIMGroupPortraitFetchedEvent::CIMGroupPortraitFetchedEvent()
    : CIMBaseEvent(IMEVENT_GROUP_PORTRAIT_FETCHED)
{
}
CIMGroupPortraitFetchedEvent::~CIMGroupPortraitFetchedEvent() = default;

CIMGroupBulletinAddedEvent::CIMGroupBulletinAddedEvent()
    : CIMBaseEvent(IMEVENT_GROUP_BULLETIN_ADDED)
{
}
CIMGroupBulletinAddedEvent::~CIMGroupBulletinAddedEvent() = default;

CIMGroupBulletinUpdatedEvent::CIMGroupBulletinUpdatedEvent()
    : CIMBaseEvent(IMEVENT_GROUP_BULLETIN_UPDATED)
{
}
CIMGroupBulletinUpdatedEvent::~CIMGroupBulletinUpdatedEvent() = default;

CIMGroupBulletinRemovedEvent::CIMGroupBulletinRemovedEvent()
    : CIMBaseEvent(IMEVENT_GROUP_BULLETIN_REMOVED)
{
}
CIMGroupBulletinRemovedEvent::~CIMGroupBulletinRemovedEvent() = default;

CIMGroupBulletinGetListEvent::CIMGroupBulletinGetListEvent()
    : CIMBaseEvent(IMEVENT_GROUP_BULLETIN_GET_LIST)
{
}
CIMGroupBulletinGetListEvent::~CIMGroupBulletinGetListEvent() = default;

CIMGroupShareFileAddedEvent::CIMGroupShareFileAddedEvent()
    : CIMBaseEvent(IMEVENT_GROUP_SHARE_FILE_ADDED)
{
}
CIMGroupShareFileAddedEvent::~CIMGroupShareFileAddedEvent() = default;

CIMGroupShareFileRemovedEvent::CIMGroupShareFileRemovedEvent()
    : CIMBaseEvent(IMEVENT_GROUP_SHARE_FILE_REMOVED)
{
}
CIMGroupShareFileRemovedEvent::~CIMGroupShareFileRemovedEvent() = default;

CIMGroupShareFileGetListEvent::CIMGroupShareFileGetListEvent()
    : CIMBaseEvent(IMEVENT_GROUP_SHARE_FILE_GET_LIST)
{
}
CIMGroupShareFileGetListEvent::~CIMGroupShareFileGetListEvent() = default;
