#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"
#include "session/json/KxJsonNumber32.h"

#include <json/json.h>

#include <cstdint>
#include <string>

// One bulletin (announcement) of a team.
class KXCORE2_EXPORT CBulletinParam : public CIMCmdBaseParam
{
public:
    CBulletinParam();
    CBulletinParam(const CBulletinParam &other);
    CBulletinParam &operator=(const CBulletinParam &other);
    ~CBulletinParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    int32_t getBulletinId() const { return m_nBulletinId; }
    void setBulletinId(int32_t v) { m_nBulletinId = v; }
    std::string getTeamAccount() const { return m_strTeamAccount; }
    void setTeamAccount(const std::string &v) { m_strTeamAccount = v; }
    std::string getUserAccount() const { return m_strUserAccount; }
    void setUserAccount(const std::string &v) { m_strUserAccount = v; }
    std::string getSubject() const { return m_strSubject; }
    void setSubject(const std::string &v) { m_strSubject = v; }
    std::string getContent() const { return m_strContent; }
    void setContent(const std::string &v) { m_strContent = v; }
    std::string getTag() const { return m_strTag; }
    void setTag(const std::string &v) { m_strTag = v; }
    int32_t getStatus() const { return m_nStatus; }
    void setStatus(int32_t v) { m_nStatus = v; }
    uint32_t getCreateAt() const { return m_nCreateAt; }
    void setCreateAt(uint32_t v) { m_nCreateAt = v; }
    uint32_t getUpdateAt() const { return m_nUpdateAt; }
    void setUpdateAt(uint32_t v) { m_nUpdateAt = v; }

private:
    template <typename F> void fields(F &f);

    int32_t m_nBulletinId = 0;
    std::string m_strTeamAccount;
    std::string m_strUserAccount;
    std::string m_strSubject;
    std::string m_strContent;
    std::string m_strTag;
    int32_t m_nStatus = 1;
    kxjson::Number32 m_nCreateAt;
    kxjson::Number32 m_nUpdateAt;
};
