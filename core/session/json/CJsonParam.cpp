#include "session/json/CJsonParam.h"

#include "session/json/JsonLog.h"
#include "session/json/KxJsonRead.h"

#include <QByteArray>

#include <memory>

namespace {

// A text read as a base-10 integer of a 32-bit long; 0 when it is not one.
int textToInt(const Json::Value &value)
{
    bool ok = false;
    const int n = QByteArray::fromStdString(value.asString()).toInt(&ok, 10);
    return ok ? n : 0;
}

// The shared rule of the lenient integer readers: a number in range, or any text.
template <typename InRange, typename TakeNumber, typename TakeText>
bool readLenientInteger(const Json::Value &value, InRange inRange, TakeNumber takeNumber,
                        TakeText takeText)
{
    try {
        if (value.isNumeric()) {
            if (!inRange(value))
                return false;
            takeNumber(value);
            return true;
        }
        if (value.isString()) {
            takeText(textToInt(value));
            return true;
        }
    } catch (const std::exception &) {
    }
    return false;
}

std::unique_ptr<Json::CharReader> newReader()
{
    Json::CharReaderBuilder b;
    b["allowComments"] = true;
    b["collectComments"] = false;
    return std::unique_ptr<Json::CharReader>(b.newCharReader());
}

// One reader per thread, made at its first parse: a reader starts each parse afresh, and
// making one for every text cost as much as reading a short message. The pointer is plain, so
// that it can still be asked for once the thread's objects are gone (a parse from a static's
// destructor at exit); then there is none and the caller makes its own.
thread_local Json::CharReader *t_reader = nullptr;
thread_local bool t_readerGone = false;

struct ThreadReaderOwner
{
    ~ThreadReaderOwner()
    {
        delete t_reader;
        t_reader = nullptr;
        t_readerGone = true;
    }
};
thread_local ThreadReaderOwner t_readerOwner;

Json::CharReader *threadReader()
{
    if (!t_reader && !t_readerGone) {
        t_reader = newReader().release();
        // Touched here so that the owner is made, and later ends, on this thread.
        (void)&t_readerOwner;
    }
    return t_reader;
}

} // namespace

CJsonParam::CJsonParam() = default;
CJsonParam::CJsonParam(const CJsonParam &) = default;
CJsonParam &CJsonParam::operator=(const CJsonParam &) = default;
CJsonParam::~CJsonParam() = default;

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

bool CJsonParam::parseJson(const std::string &text, Json::Value &out, std::string *refusal)
{
    std::unique_ptr<Json::CharReader> own;
    Json::CharReader *reader = threadReader();
    if (!reader) {
        own = newReader();
        reader = own.get();
    }
    Json::Value value;
    std::string errors;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
            return false;
    } catch (const std::exception &e) {
        // The library throws past its nesting bound (1,000 levels): such a text is no JSON of
        // ours, and an exception must not reach the event loop. The thread's reader starts anew.
        if (reader == t_reader) {
            delete t_reader;
            t_reader = nullptr;
        }
        if (refusal)
            *refusal = e.what();
        else
            qCWarning(lcKxJson, "a JSON text of %zu bytes refused: %s", text.size(), e.what());
        return false;
    }
    out.swap(value);
    return true;
}

bool CJsonParam::getInt(const Json::Value &value, int &out)
{
    return readLenientInteger(
        value, [](const Json::Value &v) { return v.isInt(); },
        [&out](const Json::Value &v) { out = v.asInt(); }, [&out](int n) { out = n; });
}

bool CJsonParam::getUnsignedInt(const Json::Value &value, unsigned int &out)
{
    int n = 0;
    if (!getInt(value, n))
        return false;
    out = static_cast<unsigned int>(n);
    return true;
}

bool CJsonParam::getLong(const Json::Value &value, int32_t &out)
{
    return readLenientInteger(
        value, [](const Json::Value &v) { return v.isInt64(); },
        [&out](const Json::Value &v) {
            out = static_cast<int32_t>(static_cast<uint32_t>(v.asInt64() & 0xFFFFFFFF));
        },
        [&out](int n) { out = n; });
}

bool CJsonParam::getDouble(const Json::Value &value, double &out)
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
        m_nCode = kxjson::integer(value, "code");
        m_strMsg = kxjson::text(value, "msg");
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
