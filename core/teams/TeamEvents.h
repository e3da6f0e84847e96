/*
 * Carries news about teams, members, portraits, bulletins and shared files from the handlers to
 * the listeners, one class for each number from 100 to 131 except 124. The classes on CIMBaseEvent
 * tell how an operation ended; those on CIMEvent report changes in the team model, notices about
 * teams, and search results. Many name what changed by id and leave the listener to read the data
 * elsewhere. Since the bus takes the event over when it is posted, the fields have to be filled
 * before that.
 */
#pragma once

#include "runtime/CIMBaseEvent.h"
#include "runtime/CIMEvent.h"
#include "runtime/IMEventField.h"
#include "runtime/KxCore2Global.h"
#include "teams/CTeamParam.h"
#include "teams/TeamReplyBodies.h"

#include <QString>

#include <cstdint>
#include <list>
#include <string>

// The team events. Each sets its number in its default constructor; copies copy every field. A
// handler creates one with new, fills it and posts it; the bus owns it from then on. Texts are
// UTF-8. Those on CIMBaseEvent carry an error code, 0 for success.

// 100: the create_team reply; error code 0 or 200.
class KXCORE2_EXPORT CIMGroupCreateEvent : public CIMBaseEvent
{
public:
    // With the copy operations defaulted and the destructor declared, there are no implicit move
    // operations, so std::move on an event copies its strings and lists. This is true of the other
    // classes here too.
    CIMGroupCreateEvent();
    CIMGroupCreateEvent(const CIMGroupCreateEvent &other) = default;
    CIMGroupCreateEvent &operator=(const CIMGroupCreateEvent &other) = default;
    ~CIMGroupCreateEvent() override;

    // The team's id is called GroupId here, but TeamID in the events numbered 111 to 121, so code
    // shared between the two sets has to allow for both names.
    KX_EVENT_FIELD(std::string, GroupId);
    KX_EVENT_FIELD(std::string, GroupName);
    // The name is an argument of KX_EVENT_FIELD and so part of the interface: a change of spelling
    // here has to be made where the field is set and read as well.
    KX_EVENT_FIELD(bool, IsDisscussion);
};

// 101: the update_team and apply_team replies; error code 0 or 200.
class KXCORE2_EXPORT CIMGroupUpdateEvent : public CIMBaseEvent
{
public:
    // Answers two commands, and no field says which, so a listener that must tell an update from
    // an application to join has to know it from its own request.
    CIMGroupUpdateEvent();
    CIMGroupUpdateEvent(const CIMGroupUpdateEvent &other) = default;
    CIMGroupUpdateEvent &operator=(const CIMGroupUpdateEvent &other) = default;
    ~CIMGroupUpdateEvent() override;

    KX_EVENT_FIELD(std::string, GroupId);
    KX_EVENT_FIELD(std::string, GroupName);
    KX_EVENT_FIELD(bool, IsDisscussion);
};

// 102: a team entered the team model, or the user was added to a team.
class KXCORE2_EXPORT CIMGroupDBGroupAddedEvent : public CIMEvent
{
public:
    // Two causes share this number, so it does not prove that the user has just joined; 114 is the
    // notice for that. A listener that handles both should cope with hearing of the same team
    // twice.
    CIMGroupDBGroupAddedEvent();
    CIMGroupDBGroupAddedEvent(const CIMGroupDBGroupAddedEvent &other) = default;
    CIMGroupDBGroupAddedEvent &operator=(const CIMGroupDBGroupAddedEvent &other) = default;
    ~CIMGroupDBGroupAddedEvent() override;

    KX_EVENT_FIELD(std::string, GroupId);
    KX_EVENT_FIELD(bool, IsDisscussion);
};

// 103: a team left the team model.
class KXCORE2_EXPORT CIMGroupDBGroupRemovedEvent : public CIMEvent
{
public:
    CIMGroupDBGroupRemovedEvent();
    CIMGroupDBGroupRemovedEvent(const CIMGroupDBGroupRemovedEvent &other) = default;
    CIMGroupDBGroupRemovedEvent &operator=(const CIMGroupDBGroupRemovedEvent &other) = default;
    ~CIMGroupDBGroupRemovedEvent() override;

    KX_EVENT_FIELD(std::string, GroupId);
    // Travels with the id so that a listener can pick the right list without looking up a team
    // that has already left the model.
    KX_EVENT_FIELD(bool, IsDisscussion);
};

// 104: a team record changed in the team model (not posted so far).
class KXCORE2_EXPORT CIMGroupDBGroupUpdatedEvent : public CIMEvent
{
public:
    // Holds the id and the flag but no changed values, so a listener would read the record again.
    CIMGroupDBGroupUpdatedEvent();
    CIMGroupDBGroupUpdatedEvent(const CIMGroupDBGroupUpdatedEvent &other) = default;
    CIMGroupDBGroupUpdatedEvent &operator=(const CIMGroupDBGroupUpdatedEvent &other) = default;
    ~CIMGroupDBGroupUpdatedEvent() override;

    KX_EVENT_FIELD(std::string, GroupId);
    KX_EVENT_FIELD(bool, IsDisscussion);
};

// 105: a member entered the team model.
class KXCORE2_EXPORT CIMGroupDBGroupMemberAddedEvent : public CIMEvent
{
public:
    CIMGroupDBGroupMemberAddedEvent();
    CIMGroupDBGroupMemberAddedEvent(const CIMGroupDBGroupMemberAddedEvent &other) = default;
    CIMGroupDBGroupMemberAddedEvent &operator=(const CIMGroupDBGroupMemberAddedEvent &other)
        = default;
    ~CIMGroupDBGroupMemberAddedEvent() override;

    KX_EVENT_FIELD(std::string, GroupId);
    // GroupId and UserId name the record together. A user can belong to several teams, so a search
    // by UserId alone could hit a row of another team.
    KX_EVENT_FIELD(std::string, UserId);
    KX_EVENT_FIELD(bool, IsDisscussion);
};

// 106: a member left the team model.
class KXCORE2_EXPORT CIMGroupDBGroupMemberRemovedEvent : public CIMEvent
{
public:
    // The record is already out of the model, so a listener finds its own row by the two ids and
    // should not count on a lookup.
    CIMGroupDBGroupMemberRemovedEvent();
    CIMGroupDBGroupMemberRemovedEvent(const CIMGroupDBGroupMemberRemovedEvent &other) = default;
    CIMGroupDBGroupMemberRemovedEvent &operator=(const CIMGroupDBGroupMemberRemovedEvent &other)
        = default;
    ~CIMGroupDBGroupMemberRemovedEvent() override;

    KX_EVENT_FIELD(std::string, GroupId);
    KX_EVENT_FIELD(std::string, UserId);
    KX_EVENT_FIELD(bool, IsDisscussion);
};

// 107: a member record changed in the team model (not posted so far).
class KXCORE2_EXPORT CIMGroupDBGroupMemberUpdatedEvent : public CIMEvent
{
public:
    // Has the same fields as 105 and 106; the event number alone tells a change from an arrival or
    // a removal.
    CIMGroupDBGroupMemberUpdatedEvent();
    CIMGroupDBGroupMemberUpdatedEvent(const CIMGroupDBGroupMemberUpdatedEvent &other) = default;
    CIMGroupDBGroupMemberUpdatedEvent &operator=(const CIMGroupDBGroupMemberUpdatedEvent &other)
        = default;
    ~CIMGroupDBGroupMemberUpdatedEvent() override;

    KX_EVENT_FIELD(std::string, GroupId);
    KX_EVENT_FIELD(std::string, UserId);
    KX_EVENT_FIELD(bool, IsDisscussion);
};

// 108: the signed-in user's team list was fetched and stored.
class KXCORE2_EXPORT CIMGroupDBGroupFetchedEvent : public CIMEvent
{
public:
    // Has no fields: it signals that the list is ready, and the listener reads the stored list as
    // a whole, not one team.
    CIMGroupDBGroupFetchedEvent();
    CIMGroupDBGroupFetchedEvent(const CIMGroupDBGroupFetchedEvent &other) = default;
    CIMGroupDBGroupFetchedEvent &operator=(const CIMGroupDBGroupFetchedEvent &other) = default;
    ~CIMGroupDBGroupFetchedEvent() override;
};

// 109: a team's member list is current in the team model.
class KXCORE2_EXPORT CIMGroupDBGroupMemberFetchedEvent : public CIMEvent
{
public:
    CIMGroupDBGroupMemberFetchedEvent();
    CIMGroupDBGroupMemberFetchedEvent(const CIMGroupDBGroupMemberFetchedEvent &other) = default;
    CIMGroupDBGroupMemberFetchedEvent &operator=(const CIMGroupDBGroupMemberFetchedEvent &other)
        = default;
    ~CIMGroupDBGroupMemberFetchedEvent() override;

    // Names the one team whose list is ready. With several lists being fetched, a window compares
    // this with the team it shows and ignores the others.
    KX_EVENT_FIELD(std::string, GroupId);
};

// 110: the search_teams reply.
class KXCORE2_EXPORT CIMGroupSearchResultEvent : public CIMEvent
{
public:
    CIMGroupSearchResultEvent();
    CIMGroupSearchResultEvent(const CIMGroupSearchResultEvent &other) = default;
    CIMGroupSearchResultEvent &operator=(const CIMGroupSearchResultEvent &other) = default;
    ~CIMGroupSearchResultEvent() override;

    // Brings the found teams themselves where the model events bring ids, so copying the event
    // copies the list and its entries. As the class is on CIMEvent there is no error code, and an
    // empty list does not say why nothing was found.
    KX_EVENT_FIELD(std::list<CTeamParam>, Teams);
};

// 111: an invitation into a team (read by windows, not posted so far).
class KXCORE2_EXPORT CIMGroupInviteEvent : public CIMEvent
{
public:
    CIMGroupInviteEvent();
    CIMGroupInviteEvent(const CIMGroupInviteEvent &other) = default;
    CIMGroupInviteEvent &operator=(const CIMGroupInviteEvent &other) = default;
    ~CIMGroupInviteEvent() override;

    KX_EVENT_FIELD(std::string, TeamID);
    KX_EVENT_FIELD(std::string, From);
    // Lets a window name the team even if it is not in the invited user's local model yet.
    KX_EVENT_FIELD(std::string, TeamName);
};

// 112: a request to join a team (read by windows, not posted so far).
class KXCORE2_EXPORT CIMGroupRequestEvent : public CIMEvent
{
public:
    CIMGroupRequestEvent();
    CIMGroupRequestEvent(const CIMGroupRequestEvent &other) = default;
    CIMGroupRequestEvent &operator=(const CIMGroupRequestEvent &other) = default;
    ~CIMGroupRequestEvent() override;

    KX_EVENT_FIELD(std::string, TeamID);
    // The user who asks to join. No team name comes along, so a window finds it by TeamID.
    KX_EVENT_FIELD(std::string, From);
};

// 113: an invitation was rejected (not posted so far).
class KXCORE2_EXPORT CIMGroupInviteRejectEvent : public CIMEvent
{
public:
    CIMGroupInviteRejectEvent();
    CIMGroupInviteRejectEvent(const CIMGroupInviteRejectEvent &other) = default;
    CIMGroupInviteRejectEvent &operator=(const CIMGroupInviteRejectEvent &other) = default;
    ~CIMGroupInviteRejectEvent() override;

    KX_EVENT_FIELD(std::string, TeamID);
    KX_EVENT_FIELD(std::string, From);
    KX_EVENT_FIELD(std::string, TeamName);
    // The user who refused, kept apart from From; do not show From as the one who said no.
    KX_EVENT_FIELD(std::string, Rejector);
};

// 114: the signed-in user was added to a team.
class KXCORE2_EXPORT CIMGroupMemberAddedEvent : public CIMEvent
{
public:
    // Has no member id because it concerns the signed-in user; 105 reports members entering the
    // model and names them by UserId.
    CIMGroupMemberAddedEvent();
    CIMGroupMemberAddedEvent(const CIMGroupMemberAddedEvent &other) = default;
    CIMGroupMemberAddedEvent &operator=(const CIMGroupMemberAddedEvent &other) = default;
    ~CIMGroupMemberAddedEvent() override;

    KX_EVENT_FIELD(std::string, TeamID);
    KX_EVENT_FIELD(std::string, From);
    KX_EVENT_FIELD(std::string, TeamName);
};

// 115: the signed-in user was removed from a team; reason 1 means removed by a manager.
class KXCORE2_EXPORT CIMGroupMemberRemovedEvent : public CIMEvent
{
public:
    CIMGroupMemberRemovedEvent();
    CIMGroupMemberRemovedEvent(const CIMGroupMemberRemovedEvent &other) = default;
    CIMGroupMemberRemovedEvent &operator=(const CIMGroupMemberRemovedEvent &other) = default;
    ~CIMGroupMemberRemovedEvent() override;

    KX_EVENT_FIELD(std::string, TeamID);
    KX_EVENT_FIELD(std::string, From);
    KX_EVENT_FIELD(std::string, TeamName);
    // The one value given a meaning here is 1, so a listener needs a general branch for other
    // numbers, with a text that does not blame a manager.
    KX_EVENT_FIELD(int32_t, Reason);
};

// 116: ownership passed.
class KXCORE2_EXPORT CIMGroupTransferedEvent : public CIMEvent
{
public:
    CIMGroupTransferedEvent();
    CIMGroupTransferedEvent(const CIMGroupTransferedEvent &other) = default;
    CIMGroupTransferedEvent &operator=(const CIMGroupTransferedEvent &other) = default;
    ~CIMGroupTransferedEvent() override;

    // Both owners are given, so a listener can compare the signed-in user with each: a match with
    // OldOwner means the owner's rights are lost, a match with NewOwner that they are gained, and
    // no match calls for a refresh at most.
    KX_EVENT_FIELD(std::string, TeamID);
    KX_EVENT_FIELD(std::string, OldOwner);
    KX_EVENT_FIELD(std::string, NewOwner);
};

// 117: managers were added.
class KXCORE2_EXPORT CIMGroupManagerAddedEvent : public CIMEvent
{
public:
    CIMGroupManagerAddedEvent();
    CIMGroupManagerAddedEvent(const CIMGroupManagerAddedEvent &other) = default;
    CIMGroupManagerAddedEvent &operator=(const CIMGroupManagerAddedEvent &other) = default;
    ~CIMGroupManagerAddedEvent() override;

    KX_EVENT_FIELD(std::string, TeamID);
    // One event can name several users, as "add_team_managers" takes a list, so loop over it and
    // do not read just the first entry.
    KX_EVENT_FIELD(std::list<std::string>, Managers);
};

// 118: managers were removed.
class KXCORE2_EXPORT CIMGroupManagerRemovedEvent : public CIMEvent
{
public:
    CIMGroupManagerRemovedEvent();
    CIMGroupManagerRemovedEvent(const CIMGroupManagerRemovedEvent &other) = default;
    CIMGroupManagerRemovedEvent &operator=(const CIMGroupManagerRemovedEvent &other) = default;
    ~CIMGroupManagerRemovedEvent() override;

    KX_EVENT_FIELD(std::string, TeamID);
    // Same fields as 117, so the class alone says that rights were withdrawn, not granted. Losing
    // them is not leaving the team; 106 and 115 are for that.
    KX_EVENT_FIELD(std::list<std::string>, Managers);
};

// 119: a team's data changed.
class KXCORE2_EXPORT CIMGroupInfoChangedEvent : public CIMEvent
{
public:
    CIMGroupInfoChangedEvent();
    CIMGroupInfoChangedEvent(const CIMGroupInfoChangedEvent &other) = default;
    CIMGroupInfoChangedEvent &operator=(const CIMGroupInfoChangedEvent &other) = default;
    ~CIMGroupInfoChangedEvent() override;

    // Says that something changed but not what, so a listener reads the team again and refreshes
    // what it shows of it.
    KX_EVENT_FIELD(std::string, TeamID);
};

// 120: a member's data changed.
class KXCORE2_EXPORT CIMGroupMemberInfoChangedEvent : public CIMEvent
{
public:
    CIMGroupMemberInfoChangedEvent();
    CIMGroupMemberInfoChangedEvent(const CIMGroupMemberInfoChangedEvent &other) = default;
    CIMGroupMemberInfoChangedEvent &operator=(const CIMGroupMemberInfoChangedEvent &other)
        = default;
    ~CIMGroupMemberInfoChangedEvent() override;

    KX_EVENT_FIELD(std::string, TeamID);
    // Together with TeamID this names the record, as a member's data belongs to one team. The same
    // kind of id is called UserId in 105 to 107.
    KX_EVENT_FIELD(std::string, MemberID);
};

// 121: a team was dismissed.
class KXCORE2_EXPORT CIMGroupDismissedEvent : public CIMEvent
{
public:
    CIMGroupDismissedEvent();
    CIMGroupDismissedEvent(const CIMGroupDismissedEvent &other) = default;
    CIMGroupDismissedEvent &operator=(const CIMGroupDismissedEvent &other) = default;
    ~CIMGroupDismissedEvent() override;

    KX_EVENT_FIELD(std::string, TeamID);
    // Sent along so that a message can still name the team when its record is no longer at hand.
    KX_EVENT_FIELD(std::string, TeamName);
};

// 122: a team portrait upload finished.
class KXCORE2_EXPORT CIMGroupPortraitUploadedEvent : public CIMBaseEvent
{
public:
    CIMGroupPortraitUploadedEvent();
    CIMGroupPortraitUploadedEvent(const CIMGroupPortraitUploadedEvent &other) = default;
    CIMGroupPortraitUploadedEvent &operator=(const CIMGroupPortraitUploadedEvent &other) = default;
    ~CIMGroupPortraitUploadedEvent() override;

    // The two portrait events hold QString where the others hold std::string. To match this with
    // an id from another event, convert the UTF-8 text with QString::fromUtf8; a Latin-1
    // conversion would garble non-ASCII characters.
    KX_EVENT_FIELD(QString, GroupId);
    KX_EVENT_FIELD(QString, PortraitPath);
    KX_EVENT_FIELD(QString, PortraitURL);
};

// 123: a team portrait download finished.
class KXCORE2_EXPORT CIMGroupPortraitFetchedEvent : public CIMBaseEvent
{
public:
    // Finished does not mean succeeded: look at the error code before loading a picture from the
    // path.
    CIMGroupPortraitFetchedEvent();
    CIMGroupPortraitFetchedEvent(const CIMGroupPortraitFetchedEvent &other) = default;
    CIMGroupPortraitFetchedEvent &operator=(const CIMGroupPortraitFetchedEvent &other) = default;
    ~CIMGroupPortraitFetchedEvent() override;

    KX_EVENT_FIELD(QString, GroupId);
    KX_EVENT_FIELD(QString, PortraiPath);
};

// 125: a bulletin was published; error code 0 or 200.
class KXCORE2_EXPORT CIMGroupBulletinAddedEvent : public CIMBaseEvent
{
public:
    CIMGroupBulletinAddedEvent();
    CIMGroupBulletinAddedEvent(const CIMGroupBulletinAddedEvent &other) = default;
    CIMGroupBulletinAddedEvent &operator=(const CIMGroupBulletinAddedEvent &other) = default;
    ~CIMGroupBulletinAddedEvent() override;

    KX_EVENT_FIELD(std::string, GroupId);
    // Of the four bulletin events this is the one that carries the bulletin, so a listener can
    // show it without fetching the list.
    KX_EVENT_FIELD(CMessageBulletin, Bulletin);
};

// 126: a bulletin was changed; error code 0 or 200.
class KXCORE2_EXPORT CIMGroupBulletinUpdatedEvent : public CIMBaseEvent
{
public:
    CIMGroupBulletinUpdatedEvent();
    CIMGroupBulletinUpdatedEvent(const CIMGroupBulletinUpdatedEvent &other) = default;
    CIMGroupBulletinUpdatedEvent &operator=(const CIMGroupBulletinUpdatedEvent &other) = default;
    ~CIMGroupBulletinUpdatedEvent() override;

    // Names the team but not the bulletin, so a listener refreshes the team's bulletins as a
    // whole.
    KX_EVENT_FIELD(std::string, GroupId);
};

// 127: a bulletin was removed; error code 0 or 200.
class KXCORE2_EXPORT CIMGroupBulletinRemovedEvent : public CIMBaseEvent
{
public:
    CIMGroupBulletinRemovedEvent();
    CIMGroupBulletinRemovedEvent(const CIMGroupBulletinRemovedEvent &other) = default;
    CIMGroupBulletinRemovedEvent &operator=(const CIMGroupBulletinRemovedEvent &other) = default;
    ~CIMGroupBulletinRemovedEvent() override;

    // The removed bulletin is not identified, so a single row cannot be dropped on the strength of
    // this event; the list has to be read again.
    KX_EVENT_FIELD(std::string, GroupId);
};

// 128: a team's bulletin list was fetched; error code 0 or 200.
class KXCORE2_EXPORT CIMGroupBulletinGetListEvent : public CIMBaseEvent
{
public:
    CIMGroupBulletinGetListEvent();
    CIMGroupBulletinGetListEvent(const CIMGroupBulletinGetListEvent &other) = default;
    CIMGroupBulletinGetListEvent &operator=(const CIMGroupBulletinGetListEvent &other) = default;
    ~CIMGroupBulletinGetListEvent() override;

    // The fetched bulletins are not in the event. It tells which team's list to read, once the
    // error code has been checked.
    KX_EVENT_FIELD(std::string, GroupId);
};

// 129: a shared file was added.
class KXCORE2_EXPORT CIMGroupShareFileAddedEvent : public CIMBaseEvent
{
public:
    CIMGroupShareFileAddedEvent();
    CIMGroupShareFileAddedEvent(const CIMGroupShareFileAddedEvent &other) = default;
    CIMGroupShareFileAddedEvent &operator=(const CIMGroupShareFileAddedEvent &other) = default;
    ~CIMGroupShareFileAddedEvent() override;

    // Gives the team alone, unlike 130, which lists the files concerned; a listener has to refresh
    // the file list to find the new entry.
    KX_EVENT_FIELD(std::string, GroupId);
};

// 130: shared files were removed.
class KXCORE2_EXPORT CIMGroupShareFileRemovedEvent : public CIMBaseEvent
{
public:
    CIMGroupShareFileRemovedEvent();
    CIMGroupShareFileRemovedEvent(const CIMGroupShareFileRemovedEvent &other) = default;
    CIMGroupShareFileRemovedEvent &operator=(const CIMGroupShareFileRemovedEvent &other) = default;
    ~CIMGroupShareFileRemovedEvent() override;

    KX_EVENT_FIELD(std::string, GroupId);
    // Several files can go in one event. The entries are 32-bit integers, not texts like the team
    // and user ids, so compare them as numbers and remove each match from the list shown.
    KX_EVENT_FIELD(std::list<int32_t>, ShareFiles);
};

// 131: a team's shared-file list was fetched.
class KXCORE2_EXPORT CIMGroupShareFileGetListEvent : public CIMBaseEvent
{
public:
    CIMGroupShareFileGetListEvent();
    CIMGroupShareFileGetListEvent(const CIMGroupShareFileGetListEvent &other) = default;
    CIMGroupShareFileGetListEvent &operator=(const CIMGroupShareFileGetListEvent &other) = default;
    ~CIMGroupShareFileGetListEvent() override;

    // As with the bulletin list, the files themselves are not here; use the id to see whether the
    // fetched list is the one on display.
    KX_EVENT_FIELD(std::string, GroupId);
};
