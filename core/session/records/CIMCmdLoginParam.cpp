/*
 * Collects what the login command sends and writes it as one "login" object. The caller sets the
 * account data, optionally the settings, and the device facts, then calls toJson(), which reads
 * the settings at that moment. The settings object must therefore outlive the last toJson() call,
 * also for copies, which share the pointer.
 */
#include "session/records/CIMCmdLoginParam.h"

#include "runtime/CSystemSettings.h"
#include "runtime/CUtil.h"

CIMCmdLoginParam::CIMCmdLoginParam() : m_pSettings(nullptr) {}

CIMCmdLoginParam::CIMCmdLoginParam(const std::string &account, const std::string &token,
                                   const std::string &appKey)
    : m_strAccount(account), m_strToken(token), m_strAppKey(appKey), m_pSettings(nullptr)
{
}

CIMCmdLoginParam::CIMCmdLoginParam(const CIMCmdLoginParam &other) = default;
CIMCmdLoginParam &CIMCmdLoginParam::operator=(const CIMCmdLoginParam &other) = default;
CIMCmdLoginParam::~CIMCmdLoginParam() = default;

// Overwrites all four device fields, so a value set by hand must be set after this call to
// survive.
void CIMCmdLoginParam::fillDeviceFacts()
{
    m_strOSName = CUtil::GetOSName().toStdString();
    m_strOSVersion = CUtil::GetOSVersion().toStdString();
    m_strDeviceId = CUtil::getDeviceID().toStdString();
    m_strDeviceName = CUtil::getDeviceName().toStdString();
}

void CIMCmdLoginParam::toJson(Json::Value &value)
{
    Json::Value login(Json::objectValue);
    // The fallback is also used in "osVersion": an empty name with version "10" gives "Windows"
    // and "Windows 10". The stored field stays empty.
    const std::string os = m_strOSName.empty() ? std::string("Windows") : m_strOSName;
    login["os"] = os;
    login["osVersion"] = os + " " + m_strOSVersion;
    login["sdkVersion"] = 100100100;
    login["protocolVersion"] = 10000;
    login["appKey"] = m_strAppKey;
    login["appVersion"] = m_pSettings ? m_pSettings->getAppVersion().toStdString() : std::string();
    login["browser"] = "";
    login["session"] = "";
    login["deviceId"] = m_strDeviceId;
    login["deviceName"] = m_strDeviceName;
    login["account"] = m_strAccount;
    login["token"] = m_strToken;
    login["accessToken"] =
        m_pSettings ? m_pSettings->getMapAccessToken().toStdString() : std::string();
    // Replaces an earlier "login" member; other members of the value are left alone.
    value["login"] = login;
}
