#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"
#include "session/records/CIMLoginUserInfo.h"
#include "session/records/CIMUserPrivileges.h"

#include <string>

class CSystemSettings;

// The "data" of a successful login reply. Reading it stores the servers it names in the
// installation settings and the privileges in the signed-in account, whether or not the login
// is accepted afterwards.
class KXCORE2_EXPORT CIMCmdLoginResponse : public CIMCmdBaseResponse
{
public:
    CIMCmdLoginResponse();
    CIMCmdLoginResponse(const CIMCmdLoginResponse &other);
    CIMCmdLoginResponse &operator=(const CIMCmdLoginResponse &other);
    ~CIMCmdLoginResponse() override;

    // False on a member of unexpected type; what was stored before it stays stored.
    bool getFromJson(const Json::Value &value) override;

    CIMLoginUserInfo &getUserInfo() { return m_userInfo; }
    std::string getAccessToken() const { return m_strAccessToken; }
    void setAccessToken(const std::string &token) { m_strAccessToken = token; }
    std::string getSecretKey() const { return m_strSecretKey; }
    void setSecretKey(const std::string &key) { m_strSecretKey = key; }

    // Where the reading stores what it finds (not owned). Without settings the server
    // addresses are skipped; without a privileges target the record's own copy is filled.
    void setSystemSettings(CSystemSettings *settings) { m_pSettings = settings; }
    void setPrivilegesTarget(CIMUserPrivileges *privileges) { m_pPrivileges = privileges; }
    CIMUserPrivileges &getPrivileges() { return m_pPrivileges ? *m_pPrivileges : m_privileges; }

private:
    void readServers(const Json::Value &servers);

    CIMLoginUserInfo m_userInfo;
    std::string m_strAccessToken;
    std::string m_strSecretKey;
    CIMUserPrivileges m_privileges;
    CSystemSettings *m_pSettings;
    CIMUserPrivileges *m_pPrivileges;
};
