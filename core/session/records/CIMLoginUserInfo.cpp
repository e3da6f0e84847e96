/*
 * Reads the user's id, mobile number and email from the reply, turning an exception into false.
 */
#include "session/records/CIMLoginUserInfo.h"

#include "session/json/KxJsonRead.h"

CIMLoginUserInfo::CIMLoginUserInfo() = default;
CIMLoginUserInfo::CIMLoginUserInfo(const CIMLoginUserInfo &other) = default;
CIMLoginUserInfo &CIMLoginUserInfo::operator=(const CIMLoginUserInfo &other) = default;
CIMLoginUserInfo::~CIMLoginUserInfo() = default;

// Fields are assigned one by one: if reading "email" throws, the new id and mobile stay beside the
// old email.
bool CIMLoginUserInfo::getFromJson(const Json::Value &value)
{
    try {
        m_strUserID = kxjson::text(value, "username");
        m_strMobile = kxjson::text(value, "mobile");
        m_strEmail = kxjson::text(value, "email");
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
