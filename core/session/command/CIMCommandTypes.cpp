/*
 * Translates a command type number into the module and method strings of its envelope by searching
 * one constant table. Both public lookups share findRow and turn a missing row into an empty
 * string. The table is never modified, so calls need no order, and the returned pointers refer to
 * string literals that callers must not free.
 */
#include "session/command/CIMCommandTypes.h"

namespace {

struct TypeRow
{
    int type;
    const char *sid;
    const char *cid;
};

// The spelling follows no single rule, so it can't be derived from the enumerator: 19 is
// "updatememberinfo", 208 is "refreshOnlineStatus". Type 301 has no row and gets two empty
// strings.
const TypeRow kRows[] = {
    {TCP_CMD_LOGIN, "auth", "login"},
    {TCP_CMD_CREATE_TEAM, "team", "create_team"},
    {TCP_CMD_UPDATE_TEAM, "team", "update_team"},
    {TCP_CMD_APPLY_TEAM, "team", "apply_team"},
    {TCP_CMD_PASS_TEAM_APPLY, "team", "pass_team_apply"},
    {TCP_CMD_REJECT_TEAM_APPLY, "team", "reject_team_apply"},
    {TCP_CMD_ADD_TEAM_MEMBERS, "team", "add_team_members"},
    {TCP_CMD_REMOVE_TEAM_MEMBERS, "team", "remove_team_members"},
    {TCP_CMD_ACCEPT_TEAM_INVITE, "team", "accept_team_invite"},
    {TCP_CMD_REJECT_TEAM_INVITE, "team", "reject_team_invite"},
    {TCP_CMD_LEAVE_TEAM, "team", "leave_team"},
    {TCP_CMD_GET_TEAM, "team", "get_team"},
    {TCP_CMD_GET_TEAMS, "team", "get_teams"},
    {TCP_CMD_GET_TEAM_MEMBERS, "team", "get_team_members"},
    {TCP_CMD_DISMISS_TEAM, "team", "dismiss_team"},
    {TCP_CMD_ADD_TEAM_MANAGERS, "team", "add_team_managers"},
    {TCP_CMD_REMOVE_TEAM_MANAGERS, "team", "remove_team_managers"},
    {TCP_CMD_TRANSFER_MANAGERS, "team", "transfer_managers"},
    {TCP_CMD_UPDATE_MEMBER_INFO, "team", "updatememberinfo"},
    {TCP_CMD_SEARCH_TEAMS, "team", "search_teams"},
    {TCP_CMD_UPDATE_TEAM_HEAD, "team", "update_team_head"},
    {TCP_CMD_UPDATE_TEAM_TASKMNG, "team", "update_team_taskmng"},
    {TCP_CMD_ADD_TEAM_BULLETIN, "team", "add_team_bulletin"},
    {TCP_CMD_UPDATE_TEAM_BULLETIN, "team", "update_team_bulletin"},
    {TCP_CMD_REMOVE_TEAM_BULLETIN, "team", "remove_team_bulletin"},
    {TCP_CMD_GET_TEAM_BULLETIN_LIST, "team", "get_team_bulletin_list"},
    {TCP_CMD_ADD_TEAM_SHAREFILE, "team", "add_team_sharefile"},
    {TCP_CMD_REMOVE_TEAM_SHAREFILE, "team", "remove_team_sharefile"},
    {TCP_CMD_GET_TEAM_SHAREFILE_LIST, "team", "get_team_sharefile_list"},
    {TCP_CMD_TEAM, "team", ""},
    {TCP_CMD_REFRESH_ONLINE_STATUS, "user", "refreshOnlineStatus"},
    {TCP_CMD_SET_CACHE, "user", "setCache"},
    {TCP_CMD_USER, "user", ""},
    {TCP_CMD_SEND_MSG, "talk", "sendMsg"},
    {TCP_CMD_SYNC_DONE, "sync", "syncDone"},
};

// Compares types instead of indexing, because the numbers have gaps (20, 23, 24, 50). With a
// duplicate type the earlier row would win.
const TypeRow *findRow(int type)
{
    for (const TypeRow &row : kRows)
        if (row.type == type)
            return &row;
    return nullptr;
}

} // namespace

const char *CIMCommandTypes::moduleName(int commandType)
{
    const TypeRow *row = findRow(commandType);
    return row ? row->sid : "";
}

const char *CIMCommandTypes::methodName(int commandType)
{
    const TypeRow *row = findRow(commandType);
    // An empty result doesn't prove the type unknown: 90 has module "team" but an empty method.
    return row ? row->cid : "";
}
