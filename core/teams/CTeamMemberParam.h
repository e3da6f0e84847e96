/*
 * Describes one person's place in a team: account, app key, nick name, role, status and two times.
 * getFromJson fills the account and its app key as separate texts; mergeAppkey then combines them
 * in the account itself, so it has to come after both are set. Until a read or a setter changes
 * it, a member has the ordinary role and normal status.
 */
#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"
#include "session/json/KxJsonNumber32.h"

#include <json/json.h>

#include <cstdint>
#include <string>

// A member of a team.
class KXCORE2_EXPORT CTeamMemberParam : public CIMCmdBaseParam
{
public:
    // The fixed int32_t type lets a role hold numbers beyond the three named ones, so a switch
    // over it needs a default case.
    enum TEAM_MEMBER_ROLE : int32_t { ROLE_OWNER = 1, ROLE_MANAGER = 2, ROLE_MEMBER = 3 };
    enum TEAM_MEMBER_STATUS : int32_t { STATUS_NORMAL = 1 };

    CTeamMemberParam();
    CTeamMemberParam(const CTeamMemberParam &other);
    CTeamMemberParam &operator=(const CTeamMemberParam &other);
    ~CTeamMemberParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    // Qualifies the account with its app key when that is another tenant's.
    void mergeAppkey();

    std::string getTeamId() const { return m_strTeamId; }
    void setTeamId(const std::string &v) { m_strTeamId = v; }
    std::string getAccount() const { return m_strAccount; }
    void setAccount(const std::string &v) { m_strAccount = v; }
    std::string getAccountApp() const { return m_strAccountApp; }
    void setAccountApp(const std::string &v) { m_strAccountApp = v; }
    std::string getNickName() const { return m_strNickName; }
    void setNickName(const std::string &v) { m_strNickName = v; }
    // Times are signed here, while CTeamParam hands out unsigned ones; an int32_t ends at
    // 2147483647.
    int32_t getJoinTime() const { return m_nJoinTime.asSigned(); }
    void setJoinTime(int32_t v) { m_nJoinTime = kxjson::Number32::fromSigned(v); }
    int32_t getUpdateTime() const { return m_nUpdateTime.asSigned(); }
    void setUpdateTime(int32_t v) { m_nUpdateTime = kxjson::Number32::fromSigned(v); }
    TEAM_MEMBER_ROLE getRole() const { return m_nRole; }
    void setRole(TEAM_MEMBER_ROLE v) { m_nRole = v; }
    TEAM_MEMBER_STATUS getStatus() const { return m_nStatus; }
    void setStatus(TEAM_MEMBER_STATUS v) { m_nStatus = v; }

private:
    std::string m_strTeamId;
    std::string m_strAccount;
    std::string m_strAccountApp;
    std::string m_strNickName;
    // Remembers whether the number was read as signed or unsigned, so that toJson can write it
    // back the same way.
    kxjson::Number32 m_nJoinTime;
    kxjson::Number32 m_nUpdateTime;
    TEAM_MEMBER_ROLE m_nRole = ROLE_MEMBER;
    TEAM_MEMBER_STATUS m_nStatus = STATUS_NORMAL;
};
