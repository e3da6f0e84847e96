#pragma once

#include "runtime/KxCore2Global.h"

#include <json/json.h>

#include <cstdint>
#include <string>

// Base of every JSON record that is both written into commands and read from replies.
// Readers follow one convention: a member is fetched by name, a missing one reads as null
// (empty text, 0, false). Conversions that the JSON library refuses are caught inside the
// readers, which then return false and keep what they had stored; they never reach callers.
class KXCORE2_EXPORT CJsonParam
{
public:
    CJsonParam();
    CJsonParam(const CJsonParam &other);
    CJsonParam &operator=(const CJsonParam &other);
    virtual ~CJsonParam();

    virtual bool getFromJson(const Json::Value &value) = 0;
    virtual void toJson(Json::Value &value) = 0;

    // False when the text is not JSON (the record is then unchanged); otherwise true whatever
    // getFromJson answered.
    bool getFromJsonString(const std::string &text);
    std::string toJsonString();

    // Compact text: no white space, no trailing line feed, members in the library's order.
    static std::string JsonObjToString(Json::Value value);
    // Parses text (comments allowed); false when it is not JSON. A text the library refuses by
    // throwing (nested deeper than 1,000 levels) is not JSON either: nothing is thrown, and the
    // refusal is logged at warning, or with `refusal` given left there for the caller's line.
    static bool parseJson(
        const std::string &text, Json::Value &out, std::string *refusal = nullptr);

    // Lenient number readers. A number must be an integer in the signed 32-bit range; a text
    // is read as a base-10 integer (0 when it is not one); anything else gives false and
    // leaves out unchanged.
    static bool getInt(const Json::Value &value, int &out);
    static bool getUnsignedInt(const Json::Value &value, unsigned int &out);
    // Any integer in the signed 64-bit range, kept as its low 32 bits (a 32-bit long).
    static bool getLong(const Json::Value &value, int32_t &out);
    // Any number, or a text read as a floating-point number (0 when it is not one).
    static bool getDouble(const Json::Value &value, double &out);
};

// Base of the data record of every TCP command.
class KXCORE2_EXPORT CIMCmdBaseParam : public CJsonParam
{
public:
    CIMCmdBaseParam();
    CIMCmdBaseParam(const CIMCmdBaseParam &other);
    CIMCmdBaseParam &operator=(const CIMCmdBaseParam &other);
    ~CIMCmdBaseParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override = 0;
};

// Base of records that are only read from replies.
class KXCORE2_EXPORT CIMCmdBaseResponse
{
public:
    CIMCmdBaseResponse();
    CIMCmdBaseResponse(const CIMCmdBaseResponse &other);
    CIMCmdBaseResponse &operator=(const CIMCmdBaseResponse &other);
    // Virtual although nothing needs it yet: records are deleted through this base.
    virtual ~CIMCmdBaseResponse();

    virtual bool getFromJson(const Json::Value &value);
};

// The "err" object of a failed reply.
class KXCORE2_EXPORT CIMCmdErrResponse : public CIMCmdBaseResponse
{
public:
    CIMCmdErrResponse();
    CIMCmdErrResponse(const CIMCmdErrResponse &other);
    CIMCmdErrResponse &operator=(const CIMCmdErrResponse &other);
    ~CIMCmdErrResponse() override;

    bool getFromJson(const Json::Value &value) override;

    int getCode() const { return m_nCode; }
    void setCode(int code) { m_nCode = code; }
    std::string getMsg() const { return m_strMsg; }
    void setMsg(const std::string &msg) { m_strMsg = msg; }

private:
    int m_nCode;
    std::string m_strMsg;
};
