#pragma once

#include <cstdint>

// The one table of event type numbers. Each event class sets its own number in its default
// constructor; nothing else picks a number. Enumerator names follow the class names: the
// leading "CIM" (or "C") and the trailing "Event" dropped, the rest in upper case with words
// joined by '_' (CIMLoginResultEvent -> IMEVENT_LOGIN_RESULT; "VCard" stays one word).
// Numbers not listed (among them 305, 1206, 1207 and 1214) are unused; 304 serves two classes.
enum IMEVENT_TYPE : int32_t {
    IMEVENT_NONE = 0, // a default-constructed base event
    // CIMCmdErrorEvent: A command failed; carries command id and type, error code and text, user
    // parameter
    IMEVENT_CMD_ERROR = 1,
    // CIMAlertCmdErrorEvent: A command's reply carried an error that is shown to the user
    IMEVENT_ALERT_CMD_ERROR = 2,
    // CIMLoginResultEvent: Login result (0 success; 1 server unreachable; 2 account refused; other
    // codes with the server's text)
    IMEVENT_LOGIN_RESULT = 50,
    // CIMDisconnectEvent: The session was lost or ended; carries an EVENT_DISCONNECT_TYPE reason
    IMEVENT_DISCONNECT = 51,
    // CIMGroupCreateEvent: A team was created (reply)
    IMEVENT_GROUP_CREATE = 100,
    // CIMGroupUpdateEvent: A team was updated (reply)
    IMEVENT_GROUP_UPDATE = 101,
    // CIMGroupDBGroupAddedEvent: A team was added to the local team store
    IMEVENT_GROUP_DB_GROUP_ADDED = 102,
    // CIMGroupDBGroupRemovedEvent: A team was removed from the local team store
    IMEVENT_GROUP_DB_GROUP_REMOVED = 103,
    // CIMGroupDBGroupUpdatedEvent: A team record changed in the store
    IMEVENT_GROUP_DB_GROUP_UPDATED = 104,
    // CIMGroupDBGroupMemberAddedEvent: A member was added in the store
    IMEVENT_GROUP_DB_GROUP_MEMBER_ADDED = 105,
    // CIMGroupDBGroupMemberRemovedEvent: A member was removed from the store
    IMEVENT_GROUP_DB_GROUP_MEMBER_REMOVED = 106,
    // CIMGroupDBGroupMemberUpdatedEvent: A member record changed in the store
    IMEVENT_GROUP_DB_GROUP_MEMBER_UPDATED = 107,
    // CIMGroupDBGroupFetchedEvent: The user's team list was fetched and stored
    IMEVENT_GROUP_DB_GROUP_FETCHED = 108,
    // CIMGroupDBGroupMemberFetchedEvent: A team's member list was fetched and stored
    IMEVENT_GROUP_DB_GROUP_MEMBER_FETCHED = 109,
    IMEVENT_GROUP_SEARCH_RESULT = 110,              // CIMGroupSearchResultEvent: Team search result
    // CIMGroupInviteEvent: Invitation to a team (team id, name, inviter)
    IMEVENT_GROUP_INVITE = 111,
    IMEVENT_GROUP_REQUEST = 112,                    // CIMGroupRequestEvent: Request to join a team
    // CIMGroupInviteRejectEvent: An invitation was rejected
    IMEVENT_GROUP_INVITE_REJECT = 113,
    // CIMGroupMemberAddedEvent: Members were added (team notice)
    IMEVENT_GROUP_MEMBER_ADDED = 114,
    // CIMGroupMemberRemovedEvent: A member was removed or left (team notice)
    IMEVENT_GROUP_MEMBER_REMOVED = 115,
    // CIMGroupTransferedEvent: Team ownership was transferred
    IMEVENT_GROUP_TRANSFERED = 116,
    // CIMGroupManagerAddedEvent: Managers were added
    IMEVENT_GROUP_MANAGER_ADDED = 117,
    // CIMGroupManagerRemovedEvent: Managers were removed
    IMEVENT_GROUP_MANAGER_REMOVED = 118,
    // CIMGroupInfoChangedEvent: Team information changed
    IMEVENT_GROUP_INFO_CHANGED = 119,
    // CIMGroupMemberInfoChangedEvent: A member's information changed
    IMEVENT_GROUP_MEMBER_INFO_CHANGED = 120,
    IMEVENT_GROUP_DISMISSED = 121,                  // CIMGroupDismissedEvent: A team was dismissed
    // CIMGroupPortraitUploadedEvent: A team portrait was uploaded
    IMEVENT_GROUP_PORTRAIT_UPLOADED = 122,
    // CIMGroupPortraitFetchedEvent: A team portrait was downloaded
    IMEVENT_GROUP_PORTRAIT_FETCHED = 123,
    // CIMCacheChangedEvent: The settings cache (mute, push, invitation options) changed after a
    // "setCache" notice
    IMEVENT_CACHE_CHANGED = 124,
    // CIMGroupBulletinAddedEvent: A bulletin was added
    IMEVENT_GROUP_BULLETIN_ADDED = 125,
    // CIMGroupBulletinUpdatedEvent: A bulletin was updated
    IMEVENT_GROUP_BULLETIN_UPDATED = 126,
    // CIMGroupBulletinRemovedEvent: A bulletin was removed
    IMEVENT_GROUP_BULLETIN_REMOVED = 127,
    // CIMGroupBulletinGetListEvent: A team's bulletin list was fetched
    IMEVENT_GROUP_BULLETIN_GET_LIST = 128,
    // CIMGroupShareFileAddedEvent: A shared file was added to a team
    IMEVENT_GROUP_SHARE_FILE_ADDED = 129,
    // CIMGroupShareFileRemovedEvent: A shared file was removed
    IMEVENT_GROUP_SHARE_FILE_REMOVED = 130,
    // CIMGroupShareFileGetListEvent: A team's shared-file list was fetched
    IMEVENT_GROUP_SHARE_FILE_GET_LIST = 131,
    // CIMOrgRefreshEvent: The organisation download finished (posted before the users are
    // committed)
    IMEVENT_ORG_REFRESH = 200,
    // CIMOrgSaveDbDoneEvent: Organisation data was saved to the local directory database
    IMEVENT_ORG_SAVE_DB_DONE = 201,
    // CIMOrgGetUserListEvent: Answer: the users of a department
    IMEVENT_ORG_GET_USER_LIST = 202,
    // CIMOrgGetUserInfoEvent: Answer: one organisation user (also a search answer)
    IMEVENT_ORG_GET_USER_INFO = 203,
    // CIMOrgGetDeptListEvent: Answer: a department list
    IMEVENT_ORG_GET_DEPT_LIST = 204,
    // CIMOrgGetDeptInfoEvent: Answer: one department
    IMEVENT_ORG_GET_DEPT_INFO = 205,
    // CIMOrgGetAllUserListEvent: Answer: all users under a department
    IMEVENT_ORG_GET_ALL_USER_LIST = 206,
    IMEVENT_VCARD = 207,                           // CIMVCardEvent: Users' cards fetched or updated
    // CIMOrgRoleGetUsersEvent: Answer: the users of the user's access roles
    IMEVENT_ORG_ROLE_GET_USERS = 208,
    // CIMRosterGroupListFetechedEvent: Contact groups fetched
    IMEVENT_ROSTER_GROUP_LIST_FETECHED = 300,
    // CIMRosterRosterListFetechedEvent: Contacts fetched
    IMEVENT_ROSTER_ROSTER_LIST_FETECHED = 301,
    // CIMRosterRosterAddedEvent: A contact was added
    IMEVENT_ROSTER_ROSTER_ADDED = 302,
    // CIMRosterRosterMovedEvent: A contact moved to another group
    IMEVENT_ROSTER_ROSTER_MOVED = 303,
    // CIMRosterRosterRemovedEvent: A contact was removed
    IMEVENT_ROSTER_ROSTER_REMOVED = 304,
    // CIMRosterRosterBlackedEvent: A contact was blocked (same number as the row above)
    IMEVENT_ROSTER_ROSTER_BLACKED = 304,
    // CIMRosterGroupAddedEvent: A contact group was added
    IMEVENT_ROSTER_GROUP_ADDED = 306,
    // CIMRosterGroupRemovedEvent: A contact group was deleted
    IMEVENT_ROSTER_GROUP_REMOVED = 307,
    // CIMRosterGroupRenamedEvent: A contact group got a new name
    IMEVENT_ROSTER_GROUP_RENAMED = 308,
    // CIMUserPortraitUploadedEvent: The user's own head photo was uploaded
    IMEVENT_USER_PORTRAIT_UPLOADED = 400,
    // CIMUserPortraitFetchedEvent: A head photo was downloaded
    IMEVENT_USER_PORTRAIT_FETCHED = 401,
    // CIMUserInfoFetchedEvent: A user profile was fetched
    IMEVENT_USER_INFO_FETCHED = 402,
    // CIMUserExtInfoFetchedEvent: An extended profile was fetched
    IMEVENT_USER_EXT_INFO_FETCHED = 403,
    // CIMUserSignUpdatedEvent: The signature was updated
    IMEVENT_USER_SIGN_UPDATED = 404,
    // CIMUserOnlineStatusFetchedEvent: A presence list was received
    IMEVENT_USER_ONLINE_STATUS_FETCHED = 405,
    // CIMUserMAMLoginEvent: Result of the app-management login
    IMEVENT_USER_MAM_LOGIN = 406,
    // CIMPhoneAreaGotEvent: The area of a phone number was received
    IMEVENT_PHONE_AREA_GOT = 407,
    // CIMInputStatusEvent: A peer's typing state changed
    IMEVENT_INPUT_STATUS = 408,
    // CIMLoginHrefGotEvent: The login page link was received
    IMEVENT_LOGIN_HREF_GOT = 409,
    // CIMFavoriteListFetechedEvent: A page of favourites was fetched
    IMEVENT_FAVORITE_LIST_FETECHED = 450,
    // CIMFavoriteItemAddedEvent: A favourite was added
    IMEVENT_FAVORITE_ITEM_ADDED = 451,
    // CIMFavoriteItemRemovedEvent: A favourite was removed
    IMEVENT_FAVORITE_ITEM_REMOVED = 452,
    IMEVENT_ZEV = 500,                              // CIMZevEvent: Portal event
    IMEVENT_SEARCH_RESULT = 600,                    // CIMSearchResultEvent: Local search results
    // CIMNewMessageGotEvent: A message arrived (chat, file notice, team notice, service-number
    // push, remote-help message)
    IMEVENT_NEW_MESSAGE_GOT = 700,
    // CIMNewMessageSentEvent: A message was sent and acknowledged
    IMEVENT_NEW_MESSAGE_SENT = 701,
    // CIMMessageFileSentEvent: A file message was sent
    IMEVENT_MESSAGE_FILE_SENT = 702,
    // CIMMessageFileDownloadedEvent: A file of a message was downloaded
    IMEVENT_MESSAGE_FILE_DOWNLOADED = 703,
    IMEVENT_VIBRATE_GOT = 704,                      // CIMVibrateGotEvent: A vibrate (nudge) arrived
    // CIMMessageReadedEvent: The peer read the user's messages
    IMEVENT_MESSAGE_READED = 705,
    // CIMMessageReadedMineEvent: Messages were read on the user's other device
    IMEVENT_MESSAGE_READED_MINE = 706,
    // CIMMessageCanceledEvent: A message was recalled
    IMEVENT_MESSAGE_CANCELED = 707,
    // CIMRoamMsgCountsEvent: Server-side history: message counts
    IMEVENT_ROAM_MSG_COUNTS = 708,
    // CIMRoamMsgListGotEvent: Server-side history: a page of messages
    IMEVENT_ROAM_MSG_LIST_GOT = 709,
    // CIMFileTaskIDChangedEvent: A file-transfer task got a new id (old id, new id)
    IMEVENT_FILE_TASK_ID_CHANGED = 710,
    // CIMVNCEvent: A remote-help signal (carries one CVNCControlInfo)
    IMEVENT_VNC = 800,
    // CAppTaskmngTaskCreatedEvent: Creating a task team failed (error code; group id)
    IMEVENT_APP_TASKMNG_TASK_CREATED = 1000,
    // CIMRoleEvent: The user's access roles were received
    IMEVENT_ROLE = 1100,
    // CIMSNAllListFetechedEvent: The list of all service numbers was fetched
    IMEVENT_SN_ALL_LIST_FETECHED = 1200,
    // CIMSNMyListGot: The user's service numbers were fetched
    IMEVENT_SN_MY_LIST_GOT = 1201,
    // CIMSNInfoGotEvent: A service number's detail was fetched
    IMEVENT_SN_INFO_GOT = 1202,
    // CIMSNSubEvent: A service number was subscribed
    IMEVENT_SN_SUB = 1203,
    // CIMSNCustomerMenuGotEvent: A service number's custom menu was fetched
    IMEVENT_SN_CUSTOMER_MENU_GOT = 1204,
    // CIMSNUnReadedListGotEvent: The unread pushed messages were fetched
    IMEVENT_SN_UN_READED_LIST_GOT = 1205,
    // CIMSNUnSubEvent: A service number was unsubscribed
    IMEVENT_SN_UN_SUB = 1208,
    // CIMSNSearchByKeywordEvent: Service-number search result
    IMEVENT_SN_SEARCH_BY_KEYWORD = 1209,
    // CIMSNHisGotEvent: A service number's push history was fetched
    IMEVENT_SN_HIS_GOT = 1210,
    // CIMSNAutoReplyGotEvent: A service number's automatic reply was fetched
    IMEVENT_SN_AUTO_REPLY_GOT = 1211,
    // CIMSNKeywordReplyGotEvent: A keyword reply was fetched
    IMEVENT_SN_KEYWORD_REPLY_GOT = 1212,
    // CIMSNImageTextGotEvent: An image-text article was fetched
    IMEVENT_SN_IMAGE_TEXT_GOT = 1213,
    // CIMSNIconGotEvent: A service number's icon was fetched
    IMEVENT_SN_ICON_GOT = 1215,
};

// The message events that wait in the bus until the core is ready (the user's team list has
// arrived and, the first time, the directory has been fetched); every other event overtakes them.
inline bool IMEventWaitsForCore(int32_t type)
{
    switch (type) {
    case IMEVENT_NEW_MESSAGE_GOT:
    case IMEVENT_MESSAGE_FILE_DOWNLOADED:
    case IMEVENT_VIBRATE_GOT:
    case IMEVENT_MESSAGE_READED:
    case IMEVENT_MESSAGE_READED_MINE:
    case IMEVENT_MESSAGE_CANCELED:
        return true;
    default:
        return false;
    }
}
