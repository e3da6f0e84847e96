#include "store/messages/CRoamMsgItem.h"

#include "session/messages/MessageAppKeys.h"
#include "session/messages/MessageJson.h"
#include "store/messages/MessagesLog.h"

#include <exception>
#include <stdexcept>

namespace {

// Numbers of these answers take the library's conversion: a text or an out-of-range number
// makes the read fail, which the caller then discards.
int32_t libraryInt(const Json::Value &object, const char *key)
{
    return msgjson::member(object, key).asInt();
}

template <typename Read> bool guardedRead(const char *what, const Json::Value &value, Read read)
{
    try {
        if (!kxjson::readable(value))
            throw std::invalid_argument("not an object");
        read();
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcKxMessages) << "roaming answer:" << what << "does not read:" << e.what();
        return false;
    }
}

} // namespace

CRoamBaseResult::CRoamBaseResult() = default;
CRoamBaseResult::CRoamBaseResult(const CRoamBaseResult &other) = default;
CRoamBaseResult &CRoamBaseResult::operator=(const CRoamBaseResult &other) = default;
CRoamBaseResult::~CRoamBaseResult() = default;

bool CRoamBaseResult::getFromJson(const Json::Value &value)
{
    return guardedRead("result", value, [&] {
        m_nCode = libraryInt(value, "code");
        m_strMsg = kxjson::text(value, "msg");
    });
}

CRoamMsgCountsInfo::CRoamMsgCountsInfo() = default;
CRoamMsgCountsInfo::CRoamMsgCountsInfo(const CRoamMsgCountsInfo &other) = default;
CRoamMsgCountsInfo &CRoamMsgCountsInfo::operator=(const CRoamMsgCountsInfo &other) = default;
CRoamMsgCountsInfo::~CRoamMsgCountsInfo() = default;

bool CRoamMsgCountsInfo::getFromJson(const Json::Value &value)
{
    if (!m_result.getFromJson(value))
        return false;
    const Json::Value &data = msgjson::member(value, "data");
    return guardedRead("count", data, [&] { m_nCounts = libraryInt(data, "count"); });
}

CRoamMsgItem::CRoamMsgItem() = default;
CRoamMsgItem::CRoamMsgItem(const CRoamMsgItem &other) = default;
CRoamMsgItem &CRoamMsgItem::operator=(const CRoamMsgItem &other) = default;
CRoamMsgItem::~CRoamMsgItem() = default;

bool CRoamMsgItem::getFromJson(const Json::Value &value)
{
    return guardedRead("message", value, [&] {
        m_strId = kxjson::text(value, "_id");
        m_strAppKey = kxjson::text(value, "app_key");
        m_strFromAppKey = kxjson::text(value, "fApp");
        m_body = msgjson::member(value, "body");
        m_strFId = kxjson::text(value, "fId");
        m_strFName = kxjson::text(value, "fName");
        m_strPush = kxjson::text(value, "push");
        m_strRemoteExt = kxjson::text(value, "remoteExt");
        m_strSId = kxjson::text(value, "sId");
        m_strScene = kxjson::text(value, "scene");
        m_strSetting = kxjson::text(value, "setting");
        m_strSubType = kxjson::text(value, "subType");
        m_nTimestamp = libraryInt(value, "timestamp");
        m_strToId = kxjson::text(value, "toId");
        m_strType = kxjson::text(value, "type");
    });
}

void CRoamMsgItem::mergeAppkey()
{
    const std::string own = msgappkey::own();
    msgappkey::qualifyInPlace(m_strFId, m_strFromAppKey, own);
    msgappkey::qualifyInPlace(m_strToId, m_strAppKey, own);
}

CRoamMsgList::CRoamMsgList() = default;
CRoamMsgList::CRoamMsgList(const CRoamMsgList &other) = default;
CRoamMsgList &CRoamMsgList::operator=(const CRoamMsgList &other) = default;
CRoamMsgList::~CRoamMsgList() = default;

bool CRoamMsgList::getFromJson(const Json::Value &value)
{
    if (!m_result.getFromJson(value))
        return false;
    m_items.clear();
    const Json::Value &data = msgjson::member(value, "data");
    if (!data.isArray())
        return true;
    for (Json::ArrayIndex i = 0; i < data.size(); ++i) {
        CRoamMsgItem item;
        if (item.getFromJson(data[i]))
            m_items.push_back(item);
    }
    return true;
}
