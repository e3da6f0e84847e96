/*
 * Reads and writes a team update as the sender's account and app beside a nested team object.
 */
#include "teams/CUpdateTeamParam.h"

#include "session/json/KxJsonRead.h"

CUpdateTeamParam::CUpdateTeamParam() = default;
CUpdateTeamParam::CUpdateTeamParam(const CUpdateTeamParam &other) = default;
CUpdateTeamParam &CUpdateTeamParam::operator=(const CUpdateTeamParam &other) = default;
CUpdateTeamParam::~CUpdateTeamParam() = default;

bool CUpdateTeamParam::getFromJson(const Json::Value &value)
{
    try {
        m_strFrom = kxjson::text(value, "from");
        m_strFromApp = kxjson::text(value, "fApp");
        // The result is the nested team's: a refused team gives false although the two sender
        // texts are already replaced.
        return m_team.getFromJson(value["team"]);
    } catch (const std::exception &) {
        return false;
    }
}

void CUpdateTeamParam::toJson(Json::Value &value)
{
    // CTeamParam::toJson fills the object it is given, so the team needs one of its own.
    Json::Value team(Json::objectValue);
    m_team.toJson(team);
    value["team"] = team;
    value["from"] = m_strFrom;
    value["fApp"] = m_strFromApp;
}
