/*
 * Reads city and province out of the first entry of a reply's "data" array.
 */
#include "session/records/CUserPhoneAreaParam.h"

#include "session/json/KxJsonRead.h"

CUserPhoneAreaParam::CUserPhoneAreaParam() = default;
CUserPhoneAreaParam::CUserPhoneAreaParam(const CUserPhoneAreaParam &other) = default;
CUserPhoneAreaParam &CUserPhoneAreaParam::operator=(const CUserPhoneAreaParam &other) = default;
CUserPhoneAreaParam::~CUserPhoneAreaParam() = default;

bool CUserPhoneAreaParam::getFromJson(const Json::Value &value)
{
    try {
        const Json::Value &data = kxjson::member(value, "data");
        // A reply with another code or without entries still returns true and leaves both fields
        // as they were, so true does not mean that an area was found.
        if (kxjson::integer(value, "code") == 1 && data.isArray() && data.size() > 0) {
            // Both texts are read before either field changes; an exception on the second cannot
            // pair a new city with an old province.
            const std::string city = kxjson::text(data[0], "city");
            const std::string province = kxjson::text(data[0], "province");
            m_strCity = city;
            m_strProvince = province;
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void CUserPhoneAreaParam::toJson(Json::Value &) {}
