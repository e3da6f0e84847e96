/*
 * Moves the contents of remote-help signals between JSON and QString fields, in a direct and a
 * repeater form. Both readers use one conversion helper and turn a std::exception into false.
 * Fields read before the exception keep their new values, so a record can be a mixture of old and
 * new after false.
 */
#include "session/records/CVNCControlInfo.h"

#include "session/json/KxJsonRead.h"

namespace {

// fromStdString decodes the bytes as UTF-8, so text beyond ASCII survives; toStdString in the
// writers is the reverse.
QString utf8(const Json::Value &object, const char *key)
{
    return QString::fromStdString(kxjson::text(object, key));
}

} // namespace

CVNCControlInfo::CVNCControlInfo() = default;
CVNCControlInfo::CVNCControlInfo(const CVNCControlInfo &other) = default;
CVNCControlInfo &CVNCControlInfo::operator=(const CVNCControlInfo &other) = default;
CVNCControlInfo::~CVNCControlInfo() = default;

bool CVNCControlInfo::getFromJson(const Json::Value &value)
{
    try {
        m_strSessionId = utf8(value, "sessionid");
        m_strIP = utf8(value, "ip");
        m_strPassword = utf8(value, "password");
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void CVNCControlInfo::toJson(Json::Value &value)
{
    value["sessionid"] = m_strSessionId.toStdString();
    value["ip"] = m_strIP.toStdString();
    // Without a password the key is not touched: none is added, and one already in the value stays
    // there.
    if (!m_strPassword.isEmpty())
        value["password"] = m_strPassword.toStdString();
}

CVNCRepeaterInfo::CVNCRepeaterInfo() = default;
CVNCRepeaterInfo::CVNCRepeaterInfo(const CVNCRepeaterInfo &other) = default;
CVNCRepeaterInfo &CVNCRepeaterInfo::operator=(const CVNCRepeaterInfo &other) = default;
CVNCRepeaterInfo::~CVNCRepeaterInfo() = default;

bool CVNCRepeaterInfo::getFromJson(const Json::Value &value)
{
    try {
        m_strSessionId = utf8(value, "sessionid");
        m_strRepeaterIP = utf8(value, "repeaterip");
        m_strConnectId = utf8(value, "connectid");
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void CVNCRepeaterInfo::toJson(Json::Value &value)
{
    value["sessionid"] = m_strSessionId.toStdString();
    value["repeaterip"] = m_strRepeaterIP.toStdString();
    value["connectid"] = m_strConnectId.toStdString();
}
