/*
 * Pairs a full team record with the account and app behind the change, and moves both through JSON
 * as one object.
 */
#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"
#include "teams/CTeamParam.h"

#include <string>

// A team update: who changed it and the team as it is now.
class KXCORE2_EXPORT CUpdateTeamParam : public CIMCmdBaseParam
{
public:
    CUpdateTeamParam();
    CUpdateTeamParam(const CUpdateTeamParam &other);
    CUpdateTeamParam &operator=(const CUpdateTeamParam &other);
    ~CUpdateTeamParam() override;

    // On false the object may be partly filled, so it must not be used as a complete update.
    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getFrom() const { return m_strFrom; }
    void setFrom(const std::string &v) { m_strFrom = v; }
    std::string getFromApp() const { return m_strFromApp; }
    void setFromApp(const std::string &v) { m_strFromApp = v; }
    // A reference into the update: editing the team through it changes what toJson writes.
    CTeamParam &getTeaminfo() { return m_team; }
    void setTeamInfo(const CTeamParam &team) { m_team = team; }

private:
    std::string m_strFrom;
    std::string m_strFromApp;
    CTeamParam m_team;
};
