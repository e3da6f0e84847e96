#pragma once

#include <cstdint>

// Numbers that travel in the "type" and "subType" of a message record. Only the numbers are
// fixed on the wire; every other value is carried through and ignored where it is not known.

// The message category, "type".
enum MESSAGE_TYPE : int32_t {
    MESSAGE_TYPE_CHAT = 1,
    MESSAGE_TYPE_TEAM_NOTIFY = 2,
    MESSAGE_TYPE_NOTIFY = 3,
    MESSAGE_TYPE_SERVICE_NO = 7,
    MESSAGE_TYPE_VNC = 9,
};

// Kinds of chat messages (category 1).
enum MESSAGE_CHAT_SUBTYPE : int32_t {
    CHAT_SUBTYPE_TEXT = 1,
    CHAT_SUBTYPE_SHARE = 2,
    CHAT_SUBTYPE_HONGBAO = 3,
    CHAT_SUBTYPE_LOCATION = 6,
    CHAT_SUBTYPE_FILE = 7,
    CHAT_SUBTYPE_IMAGE = 8,
    CHAT_SUBTYPE_AUDIO = 9,
    CHAT_SUBTYPE_MIXED = 11,
    CHAT_SUBTYPE_VIBRATE = 15,
    CHAT_SUBTYPE_TASKMNG = 16,
    // A task card whose own message type is not 0.
    CHAT_SUBTYPE_TASKMNG_TYPED = 17,
    CHAT_SUBTYPE_BULLETIN = 22,
};

// Kinds of normal notices (category 3).
enum MESSAGE_NOTIFY_SUBTYPE : int32_t {
    NOTIFY_SUBTYPE_READED = 1,
    NOTIFY_SUBTYPE_CANCEL = 2,
    NOTIFY_SUBTYPE_READED_MINE = 3,
    NOTIFY_SUBTYPE_OFFLINE_FILE_RECEIVED = 6,
    NOTIFY_SUBTYPE_ONLINE_FILE_FINISH = 100,
    NOTIFY_SUBTYPE_ONLINE_FILE_CANCEL = 101,
    NOTIFY_SUBTYPE_ONLINE_FILE_TO_OFFLINE = 102,
    NOTIFY_SUBTYPE_INPUT_STATUS = 103,
};

// Kinds of team notices (category 2).
enum MESSAGE_TEAM_SUBTYPE : int32_t {
    TEAM_SUBTYPE_INVITE = 1,
    TEAM_SUBTYPE_APPLY = 2,
    TEAM_SUBTYPE_REJECT = 3,
    TEAM_SUBTYPE_MEMBER_ADDED = 4,
    TEAM_SUBTYPE_MEMBER_LEAVE = 5,
    TEAM_SUBTYPE_TRANSFERED = 6,
    TEAM_SUBTYPE_MANAGER_ADDED = 7,
    TEAM_SUBTYPE_MANAGER_REMOVED = 8,
    TEAM_SUBTYPE_TEAM_UPDATED = 9,
    TEAM_SUBTYPE_MEMBER_UPDATED = 10,
    TEAM_SUBTYPE_DISMISSED = 11,
    TEAM_SUBTYPE_BULLETIN_ADDED = 13,
    TEAM_SUBTYPE_BULLETIN_REMOVED = 14,
    TEAM_SUBTYPE_SHAREFILE_ADDED = 15,
    TEAM_SUBTYPE_SHAREFILE_REMOVED = 16,
    TEAM_SUBTYPE_JOINED = 17,
    TEAM_SUBTYPE_LEAVED = 18,
    TEAM_SUBTYPE_INVITE_ACCEPT = 19,
};

// Remote-help signals (category 9).
enum MESSAGE_REMOTE_CONTROL_TYPE : int32_t {
    RC_REQUEST_CONTROL = 1,
    RC_REQUEST_HELP = 2,
    RC_ACCEPT_CONTROL = 3,
    RC_REJECT_CONTROL = 4,
    RC_ACCEPT_HELP = 5,
    RC_REJECT_HELP = 6,
    RC_STOP = 7,
    RC_START_CONTROL = 8,
    RC_PAUSE_CONTROL = 9,
    RC_RESTART_SERVER = 10,
    RC_UDP_HOLE_PUNCH = 11,
    RC_LINK_REPEATER = 12,
};

// The conversation kinds as the server names them in "scene".
namespace msgscene {
constexpr char P2P[] = "p2p";
constexpr char TEAM[] = "team_g";
constexpr char DISCUSSION[] = "team_d";
// The user's own other devices: the mobile as this side addresses it, this computer as the
// mobile addresses it.
constexpr char MY_MOBILE[] = "p2p_mobile";
constexpr char MY_PC[] = "p2p_pc";
} // namespace msgscene
