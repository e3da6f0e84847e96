#include "session/messages/CMessageParam.h"

#include "models/CIMJid.h"
#include "session/messages/MessageAppKeys.h"
#include "session/messages/MessageJson.h"

namespace {

void readIdList(const Json::Value &value, const char *key, CMessageParam::IdList &out)
{
    out.clear();
    msgjson::texts(value, key, out);
}

void writeIdList(Json::Value &value, const char *key, const CMessageParam::IdList &ids)
{
    if (!ids.empty())
        value[key] = msgjson::textArray(ids);
}

void readLenient(const Json::Value &value, const char *key, int32_t &out)
{
    int n = out;
    if (CJsonParam::getInt(msgjson::member(value, key), n))
        out = n;
}

// Splits each id at its first "@" into the bare id and its key. When no key is set the key
// list stays empty, so that it is not written.
void splitIdList(CMessageParam::IdList &ids, CMessageParam::IdList &keys)
{
    keys.clear();
    bool anyKey = false;
    for (std::string &id : ids) {
        std::string bare, key;
        CIMJid::splitUserId(id, bare, key);
        id = bare;
        anyKey = anyKey || !key.empty();
        keys.push_back(key);
    }
    if (!anyKey)
        keys.clear();
}

} // namespace

CMessageParam::CMessageParam() = default;
CMessageParam::CMessageParam(const CMessageParam &other) = default;
CMessageParam &CMessageParam::operator=(const CMessageParam &other) = default;
CMessageParam::~CMessageParam() = default;

bool CMessageParam::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    m_strMsgID = kxjson::text(value, "mid");
    m_strScene = kxjson::text(value, "scene");
    m_strFrom = kxjson::text(value, "fId");
    m_strFromNick = kxjson::text(value, "fName");
    m_strTo = kxjson::text(value, "toId");
    m_strPush = kxjson::text(value, "push");
    m_content = msgjson::member(value, "body");
    readLenient(value, "timestamp", m_nTime);
    readLenient(value, "timestamp_u", m_nTimeU);
    readLenient(value, "type", m_nType);
    readLenient(value, "subType", m_nSubType);
    m_attach = Json::Value(kxjson::text(value, "object"));
    readIdList(value, "atIds", m_atIds);
    readIdList(value, "atAppkeys", m_atAppkeys);
    readIdList(value, "readIds", m_readIds);
    readIdList(value, "readAppkeys", m_readAppkeys);
    m_strSessionId = kxjson::text(value, "sId");
    m_strAppKey = kxjson::text(value, "app_key");
    m_strFromApp = kxjson::text(value, "fApp");
    return true;
}

void CMessageParam::toJson(Json::Value &value)
{
    value["mid"] = m_strMsgID;
    value["scene"] = m_strScene;
    value["fId"] = m_strFrom;
    value["fName"] = m_strFromNick;
    value["toId"] = m_strTo;
    value["push"] = m_strPush;
    value["body"] = m_content;
    value["timestamp"] = m_nTime;
    value["timestamp_u"] = m_nTimeU;
    value["type"] = m_nType;
    value["subType"] = m_nSubType;
    value["object"] = m_attach;
    writeIdList(value, "atIds", m_atIds);
    writeIdList(value, "atAppkeys", m_atAppkeys);
    writeIdList(value, "readIds", m_readIds);
    writeIdList(value, "readAppkeys", m_readAppkeys);
    value["sId"] = m_strSessionId;
    value["app_key"] = m_strAppKey;
    value["fApp"] = m_strFromApp;
}

void CMessageParam::mergeAppkey()
{
    const std::string own = msgappkey::own();
    m_strFrom = msgappkey::qualify(m_strFrom, m_strFromApp, own);
    m_strTo = msgappkey::qualify(m_strTo, m_strAppKey, own);
    msgappkey::qualifyAll(m_atIds, m_atAppkeys, own);
    // Readers are qualified against the receiver's key, not the own one.
    msgappkey::qualifyAll(m_readIds, m_readAppkeys, m_strAppKey);
}

void CMessageParam::splitAppkey()
{
    const std::string own = msgappkey::own();
    std::string bare;
    CIMJid::splitUserId(m_strFrom, bare, m_strFromApp);
    m_strFrom = bare;
    if ((m_strScene == msgscene::TEAM || m_strScene == msgscene::DISCUSSION)
        && m_strFromApp.empty())
        m_strFromApp = own;
    CIMJid::splitUserId(m_strTo, bare, m_strAppKey);
    m_strTo = bare;
    if (m_strScene != msgscene::TEAM) {
        if (m_strAppKey.empty() && !m_strFromApp.empty())
            m_strAppKey = own;
        else if (!m_strAppKey.empty() && m_strFromApp.empty())
            m_strFromApp = own;
    }
    splitIdList(m_atIds, m_atAppkeys);
    splitIdList(m_readIds, m_readAppkeys);
    if (m_strSessionId.find('|') != std::string::npos) {
        std::string keys;
        msgappkey::splitJoined(m_strSessionId, m_strSessionId, keys);
    }
}
