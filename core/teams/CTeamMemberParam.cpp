/*
 * Reads and writes one team member as a flat JSON object and can fold the member's app key into
 * the account.
 */
#include "teams/CTeamMemberParam.h"

#include "models/CIMJid.h"
#include "teams/TeamJson.h"

#include <QString>

CTeamMemberParam::CTeamMemberParam() = default;
CTeamMemberParam::CTeamMemberParam(const CTeamMemberParam &other) = default;
CTeamMemberParam &CTeamMemberParam::operator=(const CTeamMemberParam &other) = default;
CTeamMemberParam::~CTeamMemberParam() = default;

bool CTeamMemberParam::getFromJson(const Json::Value &value)
{
    // Checked before the first assignment, so a refused value leaves the member as it was.
    if (!teamjson::readable(value))
        return false;
    // Texts are assigned outright, so one held from an earlier read does not survive a successful
    // new one.
    m_strTeamId = teamjson::text(value, "team_id");
    m_strAccount = teamjson::text(value, "account");
    m_strAccountApp = teamjson::text(value, "accountApp");
    m_strNickName = teamjson::text(value, "nick_in_team");
    teamjson::integer(value, "joined_at", m_nJoinTime);
    teamjson::integer(value, "updated_at", m_nUpdateTime);
    teamjson::integer(value, "role", m_nRole);
    teamjson::integer(value, "status", m_nStatus);
    return true;
}

void CTeamMemberParam::toJson(Json::Value &value)
{
    value["team_id"] = m_strTeamId;
    value["account"] = m_strAccount;
    value["accountApp"] = m_strAccountApp;
    value["nick_in_team"] = m_strNickName;
    // As read, signed or unsigned.
    value["joined_at"] = m_nJoinTime.json();
    value["updated_at"] = m_nUpdateTime.json();
    // The enums go out as plain numbers: ROLE_MANAGER is written as 2.
    value["role"] = static_cast<Json::Int>(m_nRole);
    value["status"] = static_cast<Json::Int>(m_nStatus);
}

void CTeamMemberParam::mergeAppkey()
{
    // Overwrites the account while m_strAccountApp keeps its value; a later toJson writes the
    // merged account.
    m_strAccount = CIMJid::mergeUserId(QString::fromStdString(m_strAccount),
                                          QString::fromStdString(m_strAccountApp))
                       .toStdString();
}
