/*
 * Turns JSON text into parameter and response objects and back, and reads numbers leniently.
 * getFromJsonString parses the text and hands the tree to the subclass's getFromJson; toJsonString
 * goes the other way through toJson. The static number readers accept a JSON number or a text
 * holding one, and leave the output untouched when they return false.
 */
#include "CJsonParam.h"

#include "KxJsonRead.h"

#include <QByteArray>

#include <limits>
#include <memory>

namespace {

// Text that is no decimal 32-bit integer counts as 0, not as a failure: "12" gives 12, while "12a"
// and "3000000000" both give 0.
bool parseTextInt(const Json::Value &value, qlonglong &out)
{
    bool ok = false;
    const QByteArray text = QByteArray::fromStdString(value.asString());
    const int n = text.toInt(&ok, 10);
    out = ok ? n : 0;
    return true;
}

} // namespace

CJsonParam::CJsonParam() = default;
CJsonParam::CJsonParam(const CJsonParam &) = default;
CJsonParam &CJsonParam::operator=(const CJsonParam &) = default;
CJsonParam::~CJsonParam() = default;

// True means only that the text was valid JSON; the object may still be partly filled.
bool CJsonParam::getFromJsonString(const std::string &text)
{
    Json::Value value;
    if (!parseJson(text, value))
        return false;
    try {
        getFromJson(value);
    } catch (const std::exception &) {
        // The reader failed part way; its result is not reported here.
    }
    return true;
}

std::string CJsonParam::toJsonString()
{
    Json::Value value;
    toJson(value);
    return JsonObjToString(value);
}

std::string CJsonParam::JsonObjToString(Json::Value value)
{
    static const Json::StreamWriterBuilder builder = [] {
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        b["emitUTF8"] = true;
        return b;
    }();
    return Json::writeString(builder, value);
}

bool CJsonParam::parseJson(const std::string &text, Json::Value &out)
{
    static const Json::CharReaderBuilder builder = [] {
        Json::CharReaderBuilder b;
        b["allowComments"] = true;
        b["collectComments"] = false;
        return b;
    }();
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Parsed into a local and swapped out on success, so a failed parse leaves the caller's value
    // as it was.
    Json::Value value;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
        return false;
    out.swap(value);
    return true;
}

bool CJsonParam::getInt(Json::Value value, int &out)
{
    try {
        if (value.isNumeric()) {
            // Refuses fractions and values outside the int range: 1.5 and 3000000000 both return
            // false.
            if (!value.isInt())
                return false;
            out = value.asInt();
            return true;
        }
        if (value.isString()) {
            qlonglong n = 0;
            parseTextInt(value, n);
            out = static_cast<int>(n);
            return true;
        }
    } catch (const std::exception &) {
    }
    return false;
}

bool CJsonParam::getUnsignedInt(Json::Value value, unsigned int &out)
{
    int n = 0;
    if (!getInt(value, n))
        return false;
    // A negative number wraps, so -1 becomes 4294967295, while a number above 2147483647 has
    // already been refused by getInt.
    out = static_cast<unsigned int>(n);
    return true;
}

bool CJsonParam::getLong(Json::Value value, int32_t &out)
{
    try {
        if (value.isNumeric()) {
            if (!value.isInt64())
                return false;
            // Keeps the low 32 bits of a larger number: 4294967301, which is 2^32 + 5, becomes 5,
            // and 4294967295 becomes -1. The same digits sent as text go through parseTextInt and
            // give 0.
            out = static_cast<int32_t>(static_cast<uint32_t>(value.asInt64() & 0xFFFFFFFF));
            return true;
        }
        if (value.isString()) {
            qlonglong n = 0;
            parseTextInt(value, n);
            out = static_cast<int32_t>(n);
            return true;
        }
    } catch (const std::exception &) {
    }
    return false;
}

bool CJsonParam::getDouble(Json::Value value, double &out)
{
    try {
        if (value.isNumeric()) {
            out = value.asDouble();
            return true;
        }
        if (value.isString()) {
            bool ok = false;
            const double d = QByteArray::fromStdString(value.asString()).toDouble(&ok);
            out = ok ? d : 0.0;
            return true;
        }
    } catch (const std::exception &) {
    }
    return false;
}

CIMCmdBaseParam::CIMCmdBaseParam() = default;
CIMCmdBaseParam::CIMCmdBaseParam(const CIMCmdBaseParam &other) : CJsonParam(other) {}
CIMCmdBaseParam &CIMCmdBaseParam::operator=(const CIMCmdBaseParam &) { return *this; }
CIMCmdBaseParam::~CIMCmdBaseParam() = default;

bool CIMCmdBaseParam::getFromJson(const Json::Value &)
{
    return true;
}

CIMCmdBaseResponse::CIMCmdBaseResponse() = default;
CIMCmdBaseResponse::CIMCmdBaseResponse(const CIMCmdBaseResponse &) = default;
CIMCmdBaseResponse &CIMCmdBaseResponse::operator=(const CIMCmdBaseResponse &) = default;
CIMCmdBaseResponse::~CIMCmdBaseResponse() = default;

bool CIMCmdBaseResponse::getFromJson(const Json::Value &)
{
    return true;
}

CIMCmdErrResponse::CIMCmdErrResponse() : m_nCode(0) {}
CIMCmdErrResponse::CIMCmdErrResponse(const CIMCmdErrResponse &) = default;
CIMCmdErrResponse &CIMCmdErrResponse::operator=(const CIMCmdErrResponse &) = default;
CIMCmdErrResponse::~CIMCmdErrResponse() = default;

bool CIMCmdErrResponse::getFromJson(const Json::Value &value)
{
    try {
        // Assigned one after the other: if reading the message throws, the new code stays beside
        // the old message and the result is false.
        m_nCode = kxjson::integer(value, "code");
        m_strMsg = kxjson::text(value, "msg");
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
