#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <QString>

// Content of a remote-help signal. The signals that open a session for the viewer (a help
// request, the acceptance of a control request) also carry the sharing side's one-session
// password; "password" is written only when there is one.
class KXCORE2_EXPORT CVNCControlInfo : public CIMCmdBaseParam
{
public:
    CVNCControlInfo();
    CVNCControlInfo(const CVNCControlInfo &other);
    CVNCControlInfo &operator=(const CVNCControlInfo &other);
    ~CVNCControlInfo() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    QString getSessionId() const { return m_strSessionId; }
    void setSessionId(const QString &id) { m_strSessionId = id; }
    QString getIP() const { return m_strIP; }
    void setIP(const QString &ip) { m_strIP = ip; }
    QString getPassword() const { return m_strPassword; }
    void setPassword(const QString &password) { m_strPassword = password; }

private:
    QString m_strSessionId;
    QString m_strIP;
    QString m_strPassword;
};

// Content of a remote-help signal that goes through the repeater.
class KXCORE2_EXPORT CVNCRepeaterInfo : public CIMCmdBaseParam
{
public:
    CVNCRepeaterInfo();
    CVNCRepeaterInfo(const CVNCRepeaterInfo &other);
    CVNCRepeaterInfo &operator=(const CVNCRepeaterInfo &other);
    ~CVNCRepeaterInfo() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    QString getSessionId() const { return m_strSessionId; }
    void setSessionId(const QString &id) { m_strSessionId = id; }
    QString getRepeaterIP() const { return m_strRepeaterIP; }
    void setRepeaterIP(const QString &ip) { m_strRepeaterIP = ip; }
    QString getConnectId() const { return m_strConnectId; }
    void setConnectId(const QString &id) { m_strConnectId = id; }

private:
    QString m_strSessionId;
    QString m_strRepeaterIP;
    QString m_strConnectId;
};
