/*
 * Holds three texts about the signed-in user, filled from JSON or by the setters. They start empty
 * and are stored without any check of their format.
 */
#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <string>

// The user of a successful login ("userInfo" of the reply).
class KXCORE2_EXPORT CIMLoginUserInfo : public CIMCmdBaseResponse
{
public:
    CIMLoginUserInfo();
    CIMLoginUserInfo(const CIMLoginUserInfo &other);
    CIMLoginUserInfo &operator=(const CIMLoginUserInfo &other);
    ~CIMLoginUserInfo() override;

    // False when a read throws; check it before using the texts, since some may be new and others
    // old.
    bool getFromJson(const Json::Value &value) override;

    std::string getUserID() const { return m_strUserID; }
    void setUserID(const std::string &id) { m_strUserID = id; }
    std::string getMobile() const { return m_strMobile; }
    void setMobile(std::string mobile) { m_strMobile = mobile; }
    std::string getEmail() const { return m_strEmail; }
    void setEmail(std::string email) { m_strEmail = email; }

private:
    // Comes from the key "username", although the field is called an id.
    std::string m_strUserID;
    std::string m_strMobile;
    std::string m_strEmail;
};
