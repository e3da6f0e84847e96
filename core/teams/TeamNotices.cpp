/*
 * Turns the bodies of team notices into records and back, from one list of JSON keys per record.
 * TEAMJSON_FIELDS_IO makes both directions out of a record's fields template: getFromJson runs it
 * with a FieldReader, toJson with a FieldWriter. A derived record first runs its base's list on
 * the same walker, so the keys of all levels sit side by side in one object. Records that add no
 * keys inherit both functions. CMessageTeamInfo uses no list and passes the whole value to its
 * team.
 */
#include "teams/TeamNotices.h"

#include "teams/TeamJsonFields.h"

CMessageTeamNotice::CMessageTeamNotice() = default;
CMessageTeamNotice::CMessageTeamNotice(const CMessageTeamNotice &other) = default;
CMessageTeamNotice &CMessageTeamNotice::operator=(const CMessageTeamNotice &other) = default;
CMessageTeamNotice::~CMessageTeamNotice() = default;

template <typename F> void CMessageTeamNotice::fields(F &f)
{
    f.text("team_id", m_strTeamId);
    f.text("from", m_strFrom);
    f.text("fApp", m_strFromApp);
}

// A null value passes the check in readFields, and each key then reads as missing. An array or a
// plain string gives false and leaves the record as it was.
TEAMJSON_FIELDS_IO(CMessageTeamNotice)

CMessageTeamNamedNotice::CMessageTeamNamedNotice() = default;
CMessageTeamNamedNotice::CMessageTeamNamedNotice(const CMessageTeamNamedNotice &other) = default;
CMessageTeamNamedNotice &CMessageTeamNamedNotice::operator=(const CMessageTeamNamedNotice &other)
    = default;
CMessageTeamNamedNotice::~CMessageTeamNamedNotice() = default;

template <typename F> void CMessageTeamNamedNotice::fields(F &f)
{
    // The class name is needed here: this fields hides the base's, so a bare call would recurse
    // without end. The base's strings are private and are reached through its own list.
    CMessageTeamNotice::fields(f);
    f.text("teamname", m_strTeamName);
}

TEAMJSON_FIELDS_IO(CMessageTeamNamedNotice)

CMessageTeamInvite::CMessageTeamInvite() = default;
CMessageTeamInvite::CMessageTeamInvite(const CMessageTeamInvite &other) = default;
CMessageTeamInvite &CMessageTeamInvite::operator=(const CMessageTeamInvite &other) = default;
CMessageTeamInvite::~CMessageTeamInvite() = default;

CMessageTeamApply::CMessageTeamApply() = default;
CMessageTeamApply::CMessageTeamApply(const CMessageTeamApply &other) = default;
CMessageTeamApply &CMessageTeamApply::operator=(const CMessageTeamApply &other) = default;
CMessageTeamApply::~CMessageTeamApply() = default;

CMessageTeamAdd::CMessageTeamAdd() = default;
CMessageTeamAdd::CMessageTeamAdd(const CMessageTeamAdd &other) = default;
CMessageTeamAdd &CMessageTeamAdd::operator=(const CMessageTeamAdd &other) = default;
CMessageTeamAdd::~CMessageTeamAdd() = default;

CMessageTeamDismissed::CMessageTeamDismissed() = default;
CMessageTeamDismissed::CMessageTeamDismissed(const CMessageTeamDismissed &other) = default;
CMessageTeamDismissed &CMessageTeamDismissed::operator=(const CMessageTeamDismissed &other)
    = default;
CMessageTeamDismissed::~CMessageTeamDismissed() = default;

CMessageTeamLeave::CMessageTeamLeave() = default;
CMessageTeamLeave::CMessageTeamLeave(const CMessageTeamLeave &other) = default;
CMessageTeamLeave &CMessageTeamLeave::operator=(const CMessageTeamLeave &other) = default;
CMessageTeamLeave::~CMessageTeamLeave() = default;

template <typename F> void CMessageTeamLeave::fields(F &f)
{
    CMessageTeamNamedNotice::fields(f);
    f.number("reason", m_nReason);
}

// fields is not virtual, so a record with a key of its own needs its own pair of functions. The
// inherited pair would walk the named notice's list and skip "reason".
TEAMJSON_FIELDS_IO(CMessageTeamLeave)

CMessageTeamOperatedNotice::CMessageTeamOperatedNotice() = default;
CMessageTeamOperatedNotice::CMessageTeamOperatedNotice(const CMessageTeamOperatedNotice &other)
    = default;
CMessageTeamOperatedNotice &CMessageTeamOperatedNotice::operator=(
    const CMessageTeamOperatedNotice &other)
    = default;
CMessageTeamOperatedNotice::~CMessageTeamOperatedNotice() = default;

template <typename F> void CMessageTeamOperatedNotice::fields(F &f)
{
    CMessageTeamNamedNotice::fields(f);
    // The operator's app key is not in the list, so a read leaves it as it was and a trip through
    // JSON into a new record drops it.
    f.text("operator", m_strOperator);
}

TEAMJSON_FIELDS_IO(CMessageTeamOperatedNotice)

CMessageTeamReject::CMessageTeamReject() = default;
CMessageTeamReject::CMessageTeamReject(const CMessageTeamReject &other) = default;
CMessageTeamReject &CMessageTeamReject::operator=(const CMessageTeamReject &other) = default;
CMessageTeamReject::~CMessageTeamReject() = default;

CMessageTeamInviteAccept::CMessageTeamInviteAccept() = default;
CMessageTeamInviteAccept::CMessageTeamInviteAccept(const CMessageTeamInviteAccept &other) = default;
CMessageTeamInviteAccept &CMessageTeamInviteAccept::operator=(const CMessageTeamInviteAccept &other)
    = default;
CMessageTeamInviteAccept::~CMessageTeamInviteAccept() = default;

CMessageTeamTransfered::CMessageTeamTransfered() = default;
CMessageTeamTransfered::CMessageTeamTransfered(const CMessageTeamTransfered &other) = default;
CMessageTeamTransfered &CMessageTeamTransfered::operator=(const CMessageTeamTransfered &other)
    = default;
CMessageTeamTransfered::~CMessageTeamTransfered() = default;

template <typename F> void CMessageTeamTransfered::fields(F &f)
{
    CMessageTeamNotice::fields(f);
    f.text("to", m_strTo);
    f.text("toApp", m_strToApp);
}

TEAMJSON_FIELDS_IO(CMessageTeamTransfered)

CMessageTeamManagerAdded::CMessageTeamManagerAdded() = default;
CMessageTeamManagerAdded::CMessageTeamManagerAdded(const CMessageTeamManagerAdded &other) = default;
CMessageTeamManagerAdded &CMessageTeamManagerAdded::operator=(const CMessageTeamManagerAdded &other)
    = default;
CMessageTeamManagerAdded::~CMessageTeamManagerAdded() = default;

template <typename F> void CMessageTeamManagerAdded::fields(F &f)
{
    CMessageTeamNotice::fields(f);
    // Accounts and app keys pair up by position. An element that is not a string still takes its
    // place, so ["a", {}, "c"] gives three entries and "c" stays third. The lengths are not
    // compared: if one key is missing, its list is empty while the other is filled.
    f.texts("accounts", m_listAccounts);
    f.texts("account_appkeys", m_listAccountAppkeys);
}

TEAMJSON_FIELDS_IO(CMessageTeamManagerAdded)

CMessageTeamUpdated::CMessageTeamUpdated() = default;
CMessageTeamUpdated::CMessageTeamUpdated(const CMessageTeamUpdated &other) = default;
CMessageTeamUpdated &CMessageTeamUpdated::operator=(const CMessageTeamUpdated &other) = default;
CMessageTeamUpdated::~CMessageTeamUpdated() = default;

template <typename F> void CMessageTeamUpdated::fields(F &f)
{
    f.text("timetag", m_strTimeTag);
    // The team's own result is dropped, so an object without "teaminfo" still reads as true; the
    // team is then handed null.
    f.record("teaminfo", m_team);
}

TEAMJSON_FIELDS_IO(CMessageTeamUpdated)

CMessageTeamInfo::CMessageTeamInfo(const CTeamParam &team)
    : m_team(team)
{
}
CMessageTeamInfo::CMessageTeamInfo(const CMessageTeamInfo &other) = default;
CMessageTeamInfo &CMessageTeamInfo::operator=(const CMessageTeamInfo &other) = default;
CMessageTeamInfo::~CMessageTeamInfo() = default;

// The result is true whatever the team made of the value, so it tells a caller nothing about the
// body.
bool CMessageTeamInfo::getFromJson(const Json::Value &value)
{
    m_team.getFromJson(value);
    return true;
}

void CMessageTeamInfo::toJson(Json::Value &value)
{
    // The team writes straight into the caller's value, with no "teaminfo" level as in
    // CMessageTeamUpdated.
    m_team.toJson(value);
}
