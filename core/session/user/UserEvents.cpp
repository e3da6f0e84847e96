/*
 * Ties each user event class to its number, which the base class receives at construction. The
 * constructors take no arguments, so a result is built in steps: create the event, set its fields
 * and error code, and only then post it, since a subscriber reads them from the event.
 */
#include "session/user/UserEvents.h"

CIMUserPortraitUploadedEvent::CIMUserPortraitUploadedEvent()
    : CIMBaseEvent(IMEVENT_USER_PORTRAIT_UPLOADED)
{
}
CIMUserPortraitUploadedEvent::~CIMUserPortraitUploadedEvent() = default;

CIMUserPortraitFetchedEvent::CIMUserPortraitFetchedEvent()
    : CIMBaseEvent(IMEVENT_USER_PORTRAIT_FETCHED)
{
}
CIMUserPortraitFetchedEvent::~CIMUserPortraitFetchedEvent() = default;

CIMUserInfoFetchedEvent::CIMUserInfoFetchedEvent()
    : CIMBaseEvent(IMEVENT_USER_INFO_FETCHED)
{
}
CIMUserInfoFetchedEvent::~CIMUserInfoFetchedEvent() = default;

CIMUserExtInfoFetchedEvent::CIMUserExtInfoFetchedEvent()
    : CIMBaseEvent(IMEVENT_USER_EXT_INFO_FETCHED)
{
}
CIMUserExtInfoFetchedEvent::~CIMUserExtInfoFetchedEvent() = default;

CIMUserSignUpdatedEvent::CIMUserSignUpdatedEvent()
    : CIMBaseEvent(IMEVENT_USER_SIGN_UPDATED)
{
}
CIMUserSignUpdatedEvent::~CIMUserSignUpdatedEvent() = default;

CIMUserOnlineStatusFetchedEvent::CIMUserOnlineStatusFetchedEvent()
    : CIMBaseEvent(IMEVENT_USER_ONLINE_STATUS_FETCHED)
{
}
CIMUserOnlineStatusFetchedEvent::~CIMUserOnlineStatusFetchedEvent() = default;

// Has no fields of its own: the number and what the base class holds are the whole message.
CIMUserMAMLoginEvent::CIMUserMAMLoginEvent()
    : CIMBaseEvent(IMEVENT_USER_MAM_LOGIN)
{
}
CIMUserMAMLoginEvent::~CIMUserMAMLoginEvent() = default;

CIMPhoneAreaGotEvent::CIMPhoneAreaGotEvent()
    : CIMBaseEvent(IMEVENT_PHONE_AREA_GOT)
{
}
CIMPhoneAreaGotEvent::~CIMPhoneAreaGotEvent() = default;

CIMInputStatusEvent::CIMInputStatusEvent()
    : CIMBaseEvent(IMEVENT_INPUT_STATUS)
{
}
CIMInputStatusEvent::~CIMInputStatusEvent() = default;

CIMLoginHrefGotEvent::CIMLoginHrefGotEvent()
    : CIMBaseEvent(IMEVENT_LOGIN_HREF_GOT)
{
}
CIMLoginHrefGotEvent::~CIMLoginHrefGotEvent() = default;

// The one event here numbered outside 400 to 409, so a check on that range misses it.
CIMCacheChangedEvent::CIMCacheChangedEvent()
    : CIMBaseEvent(IMEVENT_CACHE_CHANGED)
{
}
CIMCacheChangedEvent::~CIMCacheChangedEvent() = default;
