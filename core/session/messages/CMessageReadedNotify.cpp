/*
 * Keeps a notice's message ids, conversation ids and app keys, with splitAppkey to run before
 * toJson and mergeAppkey after getFromJson so that keys travel apart from the ids.
 */
#include "session/messages/CMessageReadedNotify.h"

#include "session/messages/MessageAppKeys.h"
#include "session/messages/MessageJson.h"

namespace {

void readList(const Json::Value &value, const char *key, CMessageReadedNotify::IdList &out)
{
    // msgjson::texts appends, so without this a second read would add to the first.
    out.clear();
    msgjson::texts(value, key, out);
}

} // namespace

CMessageReadedNotify::CMessageReadedNotify() = default;
CMessageReadedNotify::CMessageReadedNotify(const CMessageReadedNotify &other) = default;
CMessageReadedNotify &CMessageReadedNotify::operator=(const CMessageReadedNotify &other) = default;
CMessageReadedNotify::~CMessageReadedNotify() = default;

bool CMessageReadedNotify::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    readList(value, "mids", m_msgIds);
    readList(value, "sids", m_sessionIds);
    readList(value, "appkeys", m_appKeys);
    return true;
}

void CMessageReadedNotify::toJson(Json::Value &value)
{
    value["mids"] = m_msgIds.empty() ? Json::Value() : msgjson::textArray(m_msgIds);
    if (!m_sessionIds.empty())
        value["sids"] = msgjson::textArray(m_sessionIds);
    if (!m_appKeys.empty())
        value["appkeys"] = msgjson::textArray(m_appKeys);
}

void CMessageReadedNotify::mergeAppkey()
{
    // Appends on each call and keeps m_appKeys, so a second call would qualify the same ids again.
    msgappkey::qualifyAll(m_sessionIds, m_appKeys, msgappkey::own());
}

void CMessageReadedNotify::splitAppkey()
{
    m_appKeys.clear();
    for (std::string &sessionId : m_sessionIds) {
        std::string keys;
        // The id is both input and output, which works because splitJoined copies it before
        // writing. An id without a bar stays whole and gets an empty key, which keeps both lists
        // equal in length, as qualifyAll requires.
        if (sessionId.find('|') != std::string::npos)
            msgappkey::splitJoined(sessionId, sessionId, keys);
        m_appKeys.push_back(keys);
    }
}
