#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <list>
#include <string>

// One access role of the role reply: seven texts under the JSON keys of the same names.
class KXCORE2_EXPORT CRoleParam : public CIMCmdBaseParam
{
public:
    CRoleParam();
    CRoleParam(const CRoleParam &other);
    CRoleParam &operator=(const CRoleParam &other);
    ~CRoleParam() override;

    // Each key as text (numbers and booleans in their text form); false at the first key that
    // is no text, keeping the keys read before it.
    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string appKey;
    std::string code;
    std::string createTime;
    std::string id;
    std::string roleCode;
    std::string updateTime;
    std::string value;
};

// The reply of the role request: "code" (1 is success), "msg" and the roles of "data".
class KXCORE2_EXPORT CRoleListParam : public CIMCmdBaseParam
{
public:
    CRoleListParam();
    CRoleListParam(const CRoleListParam &other);
    CRoleListParam &operator=(const CRoleListParam &other);
    ~CRoleListParam() override;

    bool getFromJson(const Json::Value &value) override;
    // The reply is only read.
    void toJson(Json::Value &value) override;

    std::list<CRoleParam> roles;
    std::string msg;
    int code = 0;
};
