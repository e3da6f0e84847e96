/*
 * Reads and writes the four texts of a team's link to a task-management item, all at the top level
 * of one JSON object.
 */
#include "teams/CUpdateTeamTaskmngParam.h"

#include "session/json/KxJsonRead.h"

CUpdateTeamTaskmngParam::CUpdateTeamTaskmngParam() = default;
CUpdateTeamTaskmngParam::CUpdateTeamTaskmngParam(const CUpdateTeamTaskmngParam &other) = default;
CUpdateTeamTaskmngParam &CUpdateTeamTaskmngParam::operator=(const CUpdateTeamTaskmngParam &other) = default;
CUpdateTeamTaskmngParam::~CUpdateTeamTaskmngParam() = default;

bool CUpdateTeamTaskmngParam::getFromJson(const Json::Value &value)
{
    // Caught here too, so that a malformed record cannot escape to a caller.
    try {
        m_strFrom = kxjson::text(value, "from");
        m_strFromApp = kxjson::text(value, "fApp");
        // The team id is under id in this record, whereas CTeamParam uses team_id.
        m_strTeamId = kxjson::text(value, "id");
        // If this read throws, the three texts before it have already been replaced.
        m_strTaskmngId = kxjson::text(value, "taskmng_id");
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void CUpdateTeamTaskmngParam::toJson(Json::Value &value)
{
    value["from"] = m_strFrom;
    value["fApp"] = m_strFromApp;
    value["id"] = m_strTeamId;
    value["taskmng_id"] = m_strTaskmngId;
}
