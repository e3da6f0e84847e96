#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <string>

// Area of a phone number, read from the whole reply of the user service.
class KXCORE2_EXPORT CUserPhoneAreaParam : public CIMCmdBaseParam
{
public:
    CUserPhoneAreaParam();
    CUserPhoneAreaParam(const CUserPhoneAreaParam &other);
    CUserPhoneAreaParam &operator=(const CUserPhoneAreaParam &other);
    ~CUserPhoneAreaParam() override;

    bool getFromJson(const Json::Value &value) override;
    // Never sent: writes nothing.
    void toJson(Json::Value &value) override;

    std::string getCity() const { return m_strCity; }
    void setCity(const std::string &city) { m_strCity = city; }
    std::string getProvince() const { return m_strProvince; }
    void setProvince(const std::string &province) { m_strProvince = province; }

private:
    std::string m_strCity;
    std::string m_strProvince;
};
