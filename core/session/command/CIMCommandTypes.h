#pragma once

#include "runtime/KxCore2Global.h"

// TCP command types: each selects the envelope's "sid" module and "cid" method.
enum TCP_COMMAND_TYPE {
    TCP_CMD_LOGIN = 1,
    TCP_CMD_CREATE_TEAM = 2,
    TCP_CMD_UPDATE_TEAM = 3,
    TCP_CMD_APPLY_TEAM = 4,
    TCP_CMD_PASS_TEAM_APPLY = 5,
    TCP_CMD_REJECT_TEAM_APPLY = 6,
    TCP_CMD_ADD_TEAM_MEMBERS = 7,
    TCP_CMD_REMOVE_TEAM_MEMBERS = 8,
    TCP_CMD_ACCEPT_TEAM_INVITE = 9,
    TCP_CMD_REJECT_TEAM_INVITE = 10,
    TCP_CMD_LEAVE_TEAM = 11,
    TCP_CMD_GET_TEAM = 12,
    TCP_CMD_GET_TEAMS = 13,
    TCP_CMD_GET_TEAM_MEMBERS = 14,
    TCP_CMD_DISMISS_TEAM = 15,
    TCP_CMD_ADD_TEAM_MANAGERS = 16,
    TCP_CMD_REMOVE_TEAM_MANAGERS = 17,
    TCP_CMD_TRANSFER_MANAGERS = 18,
    TCP_CMD_UPDATE_MEMBER_INFO = 19,
    TCP_CMD_SEARCH_TEAMS = 20,
    TCP_CMD_UPDATE_TEAM_HEAD = 23,
    TCP_CMD_UPDATE_TEAM_TASKMNG = 24,
    TCP_CMD_ADD_TEAM_BULLETIN = 50,
    TCP_CMD_UPDATE_TEAM_BULLETIN = 51,
    TCP_CMD_REMOVE_TEAM_BULLETIN = 52,
    TCP_CMD_GET_TEAM_BULLETIN_LIST = 53,
    TCP_CMD_ADD_TEAM_SHAREFILE = 70,
    TCP_CMD_REMOVE_TEAM_SHAREFILE = 71,
    TCP_CMD_GET_TEAM_SHAREFILE_LIST = 72,
    TCP_CMD_TEAM = 90,
    TCP_CMD_REFRESH_ONLINE_STATUS = 208,
    TCP_CMD_SET_CACHE = 209,
    TCP_CMD_USER = 210,
    TCP_CMD_SEND_MSG = 300,
    TCP_CMD_MSG_RECEIPT = 301,
    TCP_CMD_SYNC_DONE = 400,
};

// "sid" and "cid" of a command type; unknown types give empty texts (never null).
class KXCORE2_EXPORT CIMCommandTypes
{
public:
    static const char *moduleName(int commandType);
    static const char *methodName(int commandType);
    // Type 301 carries a whole envelope of its own instead of being wrapped.
    static bool isOwnEnvelope(int commandType) { return commandType == TCP_CMD_MSG_RECEIPT; }
};
