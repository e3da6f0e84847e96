/*
 * Carries the single timestamp of an offline message request to and from JSON.
 */
#include "session/messages/CSyncOffineMsgParam.h"

#include "session/messages/MessageJson.h"

CSyncOffineMsgParam::CSyncOffineMsgParam() = default;
CSyncOffineMsgParam::CSyncOffineMsgParam(const CSyncOffineMsgParam &other) = default;
CSyncOffineMsgParam &CSyncOffineMsgParam::operator=(const CSyncOffineMsgParam &other) = default;
CSyncOffineMsgParam::~CSyncOffineMsgParam() = default;

bool CSyncOffineMsgParam::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    unsigned int timestamp = m_nTimestamp;
    // The field changes only when the conversion reports success; otherwise the earlier timestamp
    // stays and the read still returns true.
    if (CJsonParam::getUnsignedInt(msgjson::member(value, "timestamp"), timestamp))
        m_nTimestamp = timestamp;
    return true;
}

void CSyncOffineMsgParam::toJson(Json::Value &value)
{
    value["timestamp"] = m_nTimestamp;
}
