/*
 * Gives each directory event its type, which the constructor passes to CIMBaseEvent. The payload
 * is left at its defaults, an empty text or list and a null asker id, so whoever sends an event
 * has to fill it through the setters first.
 */
#include "directory/types/CIMOrgEvents.h"

CIMOrgRefreshEvent::CIMOrgRefreshEvent()
    : CIMBaseEvent(IMEVENT_ORG_REFRESH)
{
}

// Defaulted here and not in the header, so the destructor, a virtual one, has its single
// definition in this source file; the same holds for the other events.
CIMOrgRefreshEvent::~CIMOrgRefreshEvent() = default;

CIMOrgSaveDbDoneEvent::CIMOrgSaveDbDoneEvent()
    : CIMBaseEvent(IMEVENT_ORG_SAVE_DB_DONE)
{
}

CIMOrgSaveDbDoneEvent::~CIMOrgSaveDbDoneEvent() = default;

CIMOrgGetUserListEvent::CIMOrgGetUserListEvent()
    : CIMBaseEvent(IMEVENT_ORG_GET_USER_LIST)
{
}

CIMOrgGetUserListEvent::~CIMOrgGetUserListEvent() = default;

CIMOrgGetUserInfoEvent::CIMOrgGetUserInfoEvent()
    : CIMBaseEvent(IMEVENT_ORG_GET_USER_INFO)
{
}

CIMOrgGetUserInfoEvent::~CIMOrgGetUserInfoEvent() = default;

CIMOrgGetDeptListEvent::CIMOrgGetDeptListEvent()
    : CIMBaseEvent(IMEVENT_ORG_GET_DEPT_LIST)
{
}

CIMOrgGetDeptListEvent::~CIMOrgGetDeptListEvent() = default;

CIMOrgGetDeptInfoEvent::CIMOrgGetDeptInfoEvent()
    : CIMBaseEvent(IMEVENT_ORG_GET_DEPT_INFO)
{
}

CIMOrgGetDeptInfoEvent::~CIMOrgGetDeptInfoEvent() = default;

CIMOrgGetAllUserListEvent::CIMOrgGetAllUserListEvent()
    : CIMBaseEvent(IMEVENT_ORG_GET_ALL_USER_LIST)
{
}

CIMOrgGetAllUserListEvent::~CIMOrgGetAllUserListEvent() = default;

CIMOrgRoleGetUsersEvent::CIMOrgRoleGetUsersEvent()
    : CIMBaseEvent(IMEVENT_ORG_ROLE_GET_USERS)
{
}

CIMOrgRoleGetUsersEvent::~CIMOrgRoleGetUsersEvent() = default;
