#pragma once

#include "runtime/CIMBaseEvent.h"
#include "runtime/IMEventField.h"
#include "runtime/KxCore2Global.h"

#include <QString>

// The events of the roster handler (300-308), posted after the roster model has changed. Error
// code 0 is success, 2 a reply that was not JSON or carried no code, any other value the reply's
// code. Two classes share the number 304 (a removed and a blocked contact): a subscriber to 304
// tells them apart by the event's class (eventAs) before it reads a member.

// 300: the contact groups were fetched.
class KXCORE2_EXPORT CIMRosterGroupListFetechedEvent : public CIMBaseEvent
{
public:
    CIMRosterGroupListFetechedEvent();
    CIMRosterGroupListFetechedEvent(const CIMRosterGroupListFetechedEvent &other) = default;
    CIMRosterGroupListFetechedEvent &
    operator=(const CIMRosterGroupListFetechedEvent &other) = default;
    ~CIMRosterGroupListFetechedEvent() override;
};

// 301: one group's contacts were fetched.
class KXCORE2_EXPORT CIMRosterRosterListFetechedEvent : public CIMBaseEvent
{
public:
    CIMRosterRosterListFetechedEvent();
    CIMRosterRosterListFetechedEvent(const CIMRosterRosterListFetechedEvent &other) = default;
    CIMRosterRosterListFetechedEvent &
    operator=(const CIMRosterRosterListFetechedEvent &other) = default;
    ~CIMRosterRosterListFetechedEvent() override;
};

// 302: a contact was added to a group (move: it came from a deleted group).
class KXCORE2_EXPORT CIMRosterRosterAddedEvent : public CIMBaseEvent
{
public:
    CIMRosterRosterAddedEvent();
    CIMRosterRosterAddedEvent(const CIMRosterRosterAddedEvent &other) = default;
    CIMRosterRosterAddedEvent &operator=(const CIMRosterRosterAddedEvent &other) = default;
    ~CIMRosterRosterAddedEvent() override;

    KX_EVENT_FIELD(int, GroupId);
    KX_EVENT_FIELD(QString, RosterId);
    KX_EVENT_FIELD(bool, Move);
};

// 303: a contact moved to another group.
class KXCORE2_EXPORT CIMRosterRosterMovedEvent : public CIMBaseEvent
{
public:
    CIMRosterRosterMovedEvent();
    CIMRosterRosterMovedEvent(const CIMRosterRosterMovedEvent &other) = default;
    CIMRosterRosterMovedEvent &operator=(const CIMRosterRosterMovedEvent &other) = default;
    ~CIMRosterRosterMovedEvent() override;

    KX_EVENT_FIELD(int, OldGroupId);
    KX_EVENT_FIELD(int, GroupId);
    KX_EVENT_FIELD(QString, RosterId);
};

// 304: a contact was removed.
class KXCORE2_EXPORT CIMRosterRosterRemovedEvent : public CIMBaseEvent
{
public:
    CIMRosterRosterRemovedEvent();
    CIMRosterRosterRemovedEvent(const CIMRosterRosterRemovedEvent &other) = default;
    CIMRosterRosterRemovedEvent &operator=(const CIMRosterRosterRemovedEvent &other) = default;
    ~CIMRosterRosterRemovedEvent() override;

    KX_EVENT_FIELD(QString, RosterId);
    KX_EVENT_FIELD(int, GroupId);
};

// 304 as well: a contact was blocked.
class KXCORE2_EXPORT CIMRosterRosterBlackedEvent : public CIMBaseEvent
{
public:
    CIMRosterRosterBlackedEvent();
    CIMRosterRosterBlackedEvent(const CIMRosterRosterBlackedEvent &other) = default;
    CIMRosterRosterBlackedEvent &operator=(const CIMRosterRosterBlackedEvent &other) = default;
    ~CIMRosterRosterBlackedEvent() override;

    KX_EVENT_FIELD(QString, RosterId);
};

// 306: a contact group was created (edit: the caller's flag).
class KXCORE2_EXPORT CIMRosterGroupAddedEvent : public CIMBaseEvent
{
public:
    CIMRosterGroupAddedEvent();
    CIMRosterGroupAddedEvent(const CIMRosterGroupAddedEvent &other) = default;
    CIMRosterGroupAddedEvent &operator=(const CIMRosterGroupAddedEvent &other) = default;
    ~CIMRosterGroupAddedEvent() override;

    KX_EVENT_FIELD(int, GroupId);
    KX_EVENT_FIELD(QString, GroupName);
    KX_EVENT_FIELD(bool, Edit);
};

// 307: a contact group was deleted.
class KXCORE2_EXPORT CIMRosterGroupRemovedEvent : public CIMBaseEvent
{
public:
    CIMRosterGroupRemovedEvent();
    CIMRosterGroupRemovedEvent(const CIMRosterGroupRemovedEvent &other) = default;
    CIMRosterGroupRemovedEvent &operator=(const CIMRosterGroupRemovedEvent &other) = default;
    ~CIMRosterGroupRemovedEvent() override;

    KX_EVENT_FIELD(int, GroupId);
};

// 308: a contact group got a new name.
class KXCORE2_EXPORT CIMRosterGroupRenamedEvent : public CIMBaseEvent
{
public:
    CIMRosterGroupRenamedEvent();
    CIMRosterGroupRenamedEvent(const CIMRosterGroupRenamedEvent &other) = default;
    CIMRosterGroupRenamedEvent &operator=(const CIMRosterGroupRenamedEvent &other) = default;
    ~CIMRosterGroupRenamedEvent() override;

    KX_EVENT_FIELD(int, GroupId);
    KX_EVENT_FIELD(QString, GroupName);
};
