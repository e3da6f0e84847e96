#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <string>

class CSystemSettings;

// Data of the login command: {"login":{...}}.
class KXCORE2_EXPORT CIMCmdLoginParam : public CIMCmdBaseParam
{
public:
    CIMCmdLoginParam();
    CIMCmdLoginParam(const std::string &account, const std::string &token,
                     const std::string &appKey);
    CIMCmdLoginParam(const CIMCmdLoginParam &other);
    CIMCmdLoginParam &operator=(const CIMCmdLoginParam &other);
    ~CIMCmdLoginParam() override;

    void toJson(Json::Value &value) override;

    std::string getAccount() const { return m_strAccount; }
    void setAccount(const std::string &account) { m_strAccount = account; }
    std::string getToken() const { return m_strToken; }
    void setToken(const std::string &token) { m_strToken = token; }
    std::string getAppKey() const { return m_strAppKey; }
    void setAppKey(const std::string &appKey) { m_strAppKey = appKey; }

    // The settings whose application version and stored access token are written (read when
    // the text is built, not when the param is made). Not owned; null writes empty texts.
    CSystemSettings *getSystemSettings() const { return m_pSettings; }
    void setSystemSettings(CSystemSettings *settings) { m_pSettings = settings; }
    // Facts of the machine: OS name and version, device id and name from the utilities.
    void fillDeviceFacts();
    // Empty writes "Windows".
    std::string getOSName() const { return m_strOSName; }
    void setOSName(const std::string &name) { m_strOSName = name; }
    std::string getOSVersion() const { return m_strOSVersion; }
    void setOSVersion(const std::string &version) { m_strOSVersion = version; }
    std::string getDeviceId() const { return m_strDeviceId; }
    void setDeviceId(const std::string &id) { m_strDeviceId = id; }
    std::string getDeviceName() const { return m_strDeviceName; }
    void setDeviceName(const std::string &name) { m_strDeviceName = name; }

private:
    std::string m_strAccount;
    std::string m_strToken;
    std::string m_strAppKey;
    std::string m_strOSName;
    std::string m_strOSVersion;
    std::string m_strDeviceId;
    std::string m_strDeviceName;
    CSystemSettings *m_pSettings;
};
