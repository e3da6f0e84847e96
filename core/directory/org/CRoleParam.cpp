/*
 * Fills the role reply and its roles from parsed JSON. CRoleListParam reads the message and the
 * code, then hands each element of the data array to a CRoleParam, which takes its texts through
 * readText. A failure further down comes back as a false result, while whatever could be read
 * stays in the objects.
 */
#include "directory/org/CRoleParam.h"

namespace {

// A scalar in its text form; false (out unchanged) for an object or an array.
bool readText(const Json::Value &object, const char *key, std::string &out)
{
    const Json::Value &v = object[key];
    // A missing key reads as null here, so an absent text becomes empty and still counts as read.
    if (v.isNull()) {
        out.clear();
        return true;
    }
    if (v.isObject() || v.isArray())
        return false;
    try {
        out = v.asString();
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

} // namespace

CRoleParam::CRoleParam() = default;
CRoleParam::CRoleParam(const CRoleParam &other) = default;
CRoleParam &CRoleParam::operator=(const CRoleParam &other) = default;
CRoleParam::~CRoleParam() = default;

bool CRoleParam::getFromJson(const Json::Value &value)
{
    if (!value.isObject())
        return false;
    // The chain stops at the first failure, so the texts after it keep their earlier values. The
    // parameter hides the member of the same name, hence this->value.
    return readText(value, "appKey", appKey) && readText(value, "code", code)
        && readText(value, "createTime", createTime) && readText(value, "id", id)
        && readText(value, "roleCode", roleCode) && readText(value, "updateTime", updateTime)
        && readText(value, "value", this->value);
}

void CRoleParam::toJson(Json::Value &value)
{
    value["appKey"] = appKey;
    value["code"] = code;
    value["createTime"] = createTime;
    value["id"] = id;
    value["roleCode"] = roleCode;
    value["updateTime"] = updateTime;
    value["value"] = this->value;
}

CRoleListParam::CRoleListParam() = default;
CRoleListParam::CRoleListParam(const CRoleListParam &other) = default;
CRoleListParam &CRoleListParam::operator=(const CRoleListParam &other) = default;
CRoleListParam::~CRoleListParam() = default;

bool CRoleListParam::getFromJson(const Json::Value &value)
{
    if (!value.isObject())
        return false;
    bool ok = readText(value, "msg", msg);
    int readCode = 0;
    // A missing code becomes 0, which is not success; an unreadable one leaves the member as it
    // was.
    if (value["code"].isNull() || getInt(value["code"], readCode))
        code = readCode;
    else
        ok = false;
    roles.clear();
    const Json::Value &data = value["data"];
    // A reply without data is valid and has no roles; data of another kind, such as an object,
    // gives false.
    if (!data.isArray())
        return ok && data.isNull();
    for (Json::ArrayIndex i = 0; i < data.size(); ++i) {
        CRoleParam role;
        const bool read = role.getFromJson(data[i]);
        // A damaged role is kept too: three elements with a bad second one give three roles and
        // false.
        roles.push_back(role);
        if (!read)
            ok = false;
    }
    return ok;
}

void CRoleListParam::toJson(Json::Value &value)
{
    Q_UNUSED(value);
}
