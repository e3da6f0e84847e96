/*
 * Names the JSON fields of the team commands. A fields template binds keys to members once, and
 * TEAMJSON_FIELDS_IO builds the class's getFromJson and toJson on it, so both directions share the
 * same keys. Where a command extends another, it first runs the fields of its base and then adds
 * its own. Classes with no field list here just get their constructors, assignment and destructor.
 * The templates defined here can be instantiated in this file alone, so a class defined elsewhere
 * can inherit the JSON methods but not call these fields.
 */
#include "teams/TeamCommandParams.h"

#include "teams/TeamJsonFields.h"

CTeamActionParam::CTeamActionParam() = default;
CTeamActionParam::CTeamActionParam(const CTeamActionParam &other) = default;
CTeamActionParam &CTeamActionParam::operator=(const CTeamActionParam &other) = default;
CTeamActionParam::~CTeamActionParam() = default;

// The field list itself has to come with the headers: ShareFileParams.cpp instantiates it too,
// which needs its body in view.
TEAMJSON_FIELDS_IO(CTeamActionParam)

CTeamTargetParam::CTeamTargetParam() = default;
CTeamTargetParam::CTeamTargetParam(const CTeamTargetParam &other) = default;
CTeamTargetParam &CTeamTargetParam::operator=(const CTeamTargetParam &other) = default;
CTeamTargetParam::~CTeamTargetParam() = default;

// Adds one other user to the common team fields; CRejectTeamApplyParam and CTransferTeamParam
// build on this list.
template <typename F> void CTeamTargetParam::fields(F &f)
{
    CTeamActionParam::fields(f);
    f.text("to", m_strTo);
    f.text("toApp", m_strToApp);
}

TEAMJSON_FIELDS_IO(CTeamTargetParam)

CTeamAccountsParam::CTeamAccountsParam() = default;
CTeamAccountsParam::CTeamAccountsParam(const CTeamAccountsParam &other) = default;
CTeamAccountsParam &CTeamAccountsParam::operator=(const CTeamAccountsParam &other) = default;
CTeamAccountsParam::~CTeamAccountsParam() = default;

template <typename F> void CTeamAccountsParam::fields(F &f)
{
    CTeamActionParam::fields(f);
    // Accounts and app keys go out as two separate arrays; this method does not tie an entry of
    // one to an entry of the other.
    f.texts("accounts", m_listAccounts);
    f.texts("account_appkeys", m_listAccountAppkeys);
}

TEAMJSON_FIELDS_IO(CTeamAccountsParam)

CTeamPagedParam::CTeamPagedParam() = default;
CTeamPagedParam::CTeamPagedParam(const CTeamPagedParam &other) = default;
CTeamPagedParam &CTeamPagedParam::operator=(const CTeamPagedParam &other) = default;
CTeamPagedParam::~CTeamPagedParam() = default;

// CShareFileGetListParam has no field list of its own and is read and written through this one.
template <typename F> void CTeamPagedParam::fields(F &f)
{
    CTeamActionParam::fields(f);
    // The page object lists its own keys with the same f, so team and page are handled in one
    // pass.
    m_page.fields(f);
}

TEAMJSON_FIELDS_IO(CTeamPagedParam)

CCreateTeamParam::CCreateTeamParam() = default;
CCreateTeamParam::CCreateTeamParam(const CCreateTeamParam &other) = default;
CCreateTeamParam &CCreateTeamParam::operator=(const CCreateTeamParam &other) = default;
CCreateTeamParam::~CCreateTeamParam() = default;

// CTeamActionParam::fields is not called: creation carries just these four keys, and the data of
// the new team sits in the nested record.
template <typename F> void CCreateTeamParam::fields(F &f)
{
    f.record("team", m_team);
    f.texts("accounts", m_listAccounts);
    f.texts("account_appkeys", m_listAccountAppkeys);
    f.text("ps", m_strPs);
}

TEAMJSON_FIELDS_IO(CCreateTeamParam)

CApplyTeamParam::CApplyTeamParam() = default;
CApplyTeamParam::CApplyTeamParam(const CApplyTeamParam &other) = default;
CApplyTeamParam &CApplyTeamParam::operator=(const CApplyTeamParam &other) = default;
CApplyTeamParam::~CApplyTeamParam() = default;

template <typename F> void CApplyTeamParam::fields(F &f)
{
    CTeamActionParam::fields(f);
    f.text("ps", m_strPs);
}

TEAMJSON_FIELDS_IO(CApplyTeamParam)

CPassTeamApplyParam::CPassTeamApplyParam() = default;
CPassTeamApplyParam::CPassTeamApplyParam(const CPassTeamApplyParam &other) = default;
CPassTeamApplyParam &CPassTeamApplyParam::operator=(const CPassTeamApplyParam &other) = default;
CPassTeamApplyParam::~CPassTeamApplyParam() = default;

CRejectTeamApplyParam::CRejectTeamApplyParam() = default;
CRejectTeamApplyParam::CRejectTeamApplyParam(const CRejectTeamApplyParam &other) = default;
CRejectTeamApplyParam &CRejectTeamApplyParam::operator=(const CRejectTeamApplyParam &other)
    = default;
CRejectTeamApplyParam::~CRejectTeamApplyParam() = default;

// Builds on the target fields, so a rejection holds the common team keys, then to and toApp, then
// ps.
template <typename F> void CRejectTeamApplyParam::fields(F &f)
{
    CTeamTargetParam::fields(f);
    f.text("ps", m_strPs);
}

TEAMJSON_FIELDS_IO(CRejectTeamApplyParam)

CAddTeamMemberParam::CAddTeamMemberParam() = default;
CAddTeamMemberParam::CAddTeamMemberParam(const CAddTeamMemberParam &other) = default;
CAddTeamMemberParam &CAddTeamMemberParam::operator=(const CAddTeamMemberParam &other) = default;
CAddTeamMemberParam::~CAddTeamMemberParam() = default;

// CTeamAccountsParam::fields already runs the one of CTeamActionParam; calling that here as well
// would visit the team keys twice.
template <typename F> void CAddTeamMemberParam::fields(F &f)
{
    CTeamAccountsParam::fields(f);
    f.text("ps", m_strPs);
}

TEAMJSON_FIELDS_IO(CAddTeamMemberParam)

CRemoveTeamMemberParam::CRemoveTeamMemberParam() = default;
CRemoveTeamMemberParam::CRemoveTeamMemberParam(const CRemoveTeamMemberParam &other) = default;
CRemoveTeamMemberParam &CRemoveTeamMemberParam::operator=(const CRemoveTeamMemberParam &other)
    = default;
CRemoveTeamMemberParam::~CRemoveTeamMemberParam() = default;

CAcceptTeamInviteParam::CAcceptTeamInviteParam() = default;
CAcceptTeamInviteParam::CAcceptTeamInviteParam(const CAcceptTeamInviteParam &other) = default;
CAcceptTeamInviteParam &CAcceptTeamInviteParam::operator=(const CAcceptTeamInviteParam &other)
    = default;
CAcceptTeamInviteParam::~CAcceptTeamInviteParam() = default;

CLeaveTeamParam::CLeaveTeamParam() = default;
CLeaveTeamParam::CLeaveTeamParam(const CLeaveTeamParam &other) = default;
CLeaveTeamParam &CLeaveTeamParam::operator=(const CLeaveTeamParam &other) = default;
CLeaveTeamParam::~CLeaveTeamParam() = default;

CGetTeamInfoParam::CGetTeamInfoParam() = default;
CGetTeamInfoParam::CGetTeamInfoParam(const CGetTeamInfoParam &other) = default;
CGetTeamInfoParam &CGetTeamInfoParam::operator=(const CGetTeamInfoParam &other) = default;
CGetTeamInfoParam::~CGetTeamInfoParam() = default;

// Lists id and from itself instead of calling CTeamActionParam::fields, so no other key is read or
// written.
template <typename F> void CGetTeamInfoParam::fields(F &f)
{
    f.text("id", m_strTeamId);
    f.text("from", m_strFrom);
}

TEAMJSON_FIELDS_IO(CGetTeamInfoParam)

CGetMyTeamListParam::CGetMyTeamListParam() = default;
CGetMyTeamListParam::CGetMyTeamListParam(const CGetMyTeamListParam &other) = default;
CGetMyTeamListParam &CGetMyTeamListParam::operator=(const CGetMyTeamListParam &other) = default;
CGetMyTeamListParam::~CGetMyTeamListParam() = default;

// No team is named: the request goes by app_key and the user in from.
template <typename F> void CGetMyTeamListParam::fields(F &f)
{
    f.text("app_key", m_strAppKey);
    f.text("from", m_strFrom);
}

TEAMJSON_FIELDS_IO(CGetMyTeamListParam)

CGetTeamMembersParam::CGetTeamMembersParam() = default;
CGetTeamMembersParam::CGetTeamMembersParam(const CGetTeamMembersParam &other) = default;
CGetTeamMembersParam &CGetTeamMembersParam::operator=(const CGetTeamMembersParam &other) = default;
CGetTeamMembersParam::~CGetTeamMembersParam() = default;

template <typename F> void CGetTeamMembersParam::fields(F &f)
{
    CTeamActionParam::fields(f);
    // Plain text that is passed on as it was set; nothing here parses it as a time.
    f.text("timetag", m_strTimeTag);
}

TEAMJSON_FIELDS_IO(CGetTeamMembersParam)

CDismissTeamParam::CDismissTeamParam() = default;
CDismissTeamParam::CDismissTeamParam(const CDismissTeamParam &other) = default;
CDismissTeamParam &CDismissTeamParam::operator=(const CDismissTeamParam &other) = default;
CDismissTeamParam::~CDismissTeamParam() = default;

CAddTeamManagerParam::CAddTeamManagerParam() = default;
CAddTeamManagerParam::CAddTeamManagerParam(const CAddTeamManagerParam &other) = default;
CAddTeamManagerParam &CAddTeamManagerParam::operator=(const CAddTeamManagerParam &other) = default;
CAddTeamManagerParam::~CAddTeamManagerParam() = default;

CTransferTeamParam::CTransferTeamParam() = default;
CTransferTeamParam::CTransferTeamParam(const CTransferTeamParam &other) = default;
CTransferTeamParam &CTransferTeamParam::operator=(const CTransferTeamParam &other) = default;
CTransferTeamParam::~CTransferTeamParam() = default;

template <typename F> void CTransferTeamParam::fields(F &f)
{
    CTeamTargetParam::fields(f);
    // Goes beside to and toApp from the target list, as a boolean and not as text.
    f.boolean("leave", m_bLeave);
}

TEAMJSON_FIELDS_IO(CTransferTeamParam)

CUpdateTeamMemberInfo::CUpdateTeamMemberInfo() = default;
CUpdateTeamMemberInfo::CUpdateTeamMemberInfo(const CUpdateTeamMemberInfo &other) = default;
CUpdateTeamMemberInfo &CUpdateTeamMemberInfo::operator=(const CUpdateTeamMemberInfo &other)
    = default;
CUpdateTeamMemberInfo::~CUpdateTeamMemberInfo() = default;

// id names the team, while the member's data is a nested record that does its own reading and
// writing.
template <typename F> void CUpdateTeamMemberInfo::fields(F &f)
{
    f.text("id", m_strTeamId);
    f.record("memberinfo", m_member);
}

TEAMJSON_FIELDS_IO(CUpdateTeamMemberInfo)

CSearchTeamParam::CSearchTeamParam() = default;
CSearchTeamParam::CSearchTeamParam(const CSearchTeamParam &other) = default;
CSearchTeamParam &CSearchTeamParam::operator=(const CSearchTeamParam &other) = default;
CSearchTeamParam::~CSearchTeamParam() = default;

// A search can be read on top of criteria it already holds. If app_key arrives as a number, the
// held text stays, whereas a type that does not arrive as a string still replaces the held one.
template <typename F> void CSearchTeamParam::fields(F &f)
{
    // Only texts that come as strings replace what the search holds; type and id always do.
    f.stringOnly("app_key", m_strAppKey);
    f.text("type", m_strType);
    f.text("id", m_strTeamId);
    f.stringOnly("name", m_strName);
    f.stringOnly("desc", m_strDesc);
    f.stringOnly("owner", m_strOwner);
    // Each range is two separate bounds, one ending in _to and one in _from; they are carried as
    // given and not compared here.
    f.integer("membercount_to", m_nMemberCountTo);
    f.integer("membercount_from", m_nMemberCountFrom);
    f.integer("level_to", m_nLevelTo);
    f.integer("level_from", m_nLevelFrom);
    f.integer("createdate_from", m_nCreateDateFrom);
    f.integer("createdate_to", m_nCreateDateTo);
    // The page number goes through pageIndex while the page size is a plain integer, so the two
    // calls are not interchangeable.
    f.pageIndex("pageno", m_nPageIndex);
    f.integer("pagesize", m_nPageSize);
    f.texts("orderby", m_listOrderBy);
}

TEAMJSON_FIELDS_IO(CSearchTeamParam)

CUpdateTeamHeadParam::CUpdateTeamHeadParam() = default;
CUpdateTeamHeadParam::CUpdateTeamHeadParam(const CUpdateTeamHeadParam &other) = default;
CUpdateTeamHeadParam &CUpdateTeamHeadParam::operator=(const CUpdateTeamHeadParam &other) = default;
CUpdateTeamHeadParam::~CUpdateTeamHeadParam() = default;

template <typename F> void CUpdateTeamHeadParam::fields(F &f)
{
    CTeamActionParam::fields(f);
    // The same key as in CTeamParam, but beside the command's own fields and not inside a team
    // object.
    f.text("headinfo", m_strHeadInfo);
}

TEAMJSON_FIELDS_IO(CUpdateTeamHeadParam)
