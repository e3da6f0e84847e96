#include "session/messages/CMessageParam.h"

#include "models/CIMJid.h"
#include "session/messages/MessageAppKeys.h"
#include "session/messages/MessageJson.h"

#include <string_view>

namespace {

void writeIdList(Json::Value &value, const char *key, const CMessageParam::IdList &ids)
{
    if (!ids.empty())
        value[key] = msgjson::textArray(ids);
}

// A lenient integer: a member that is none leaves out as it was.
void readLenient(const Json::Value &member, int32_t &out)
{
    int n = out;
    if (CJsonParam::getInt(member, n))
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
    // What a missing member gives: an empty text or list, a null body, a number as it was.
    m_strMsgID.clear();
    m_strScene.clear();
    m_strFrom.clear();
    m_strFromNick.clear();
    m_strTo.clear();
    m_strPush.clear();
    m_content = Json::Value();
    m_attach = Json::Value(std::string());
    m_atIds.clear();
    m_atAppkeys.clear();
    m_readIds.clear();
    m_readAppkeys.clear();
    m_strSessionId.clear();
    m_strAppKey.clear();
    m_strFromApp.clear();
    // One walk over the members instead of a lookup for each of the nineteen fields: a push
    // carries a hundred messages. Each member is read by the same rule as before.
    for (auto it = value.begin(); it != value.end(); ++it) {
        const char *end = nullptr;
        const char *begin = it.memberName(&end);
        const std::string_view key(begin, size_t(end - begin));
        const Json::Value &member = *it;
        if (key == "mid")
            m_strMsgID = kxjson::textOf(member);
        else if (key == "scene")
            m_strScene = kxjson::textOf(member);
        else if (key == "fId")
            m_strFrom = kxjson::textOf(member);
        else if (key == "fName")
            m_strFromNick = kxjson::textOf(member);
        else if (key == "toId")
            m_strTo = kxjson::textOf(member);
        else if (key == "push")
            m_strPush = kxjson::textOf(member);
        else if (key == "body")
            m_content = member;
        else if (key == "timestamp")
            readLenient(member, m_nTime);
        else if (key == "timestamp_u")
            readLenient(member, m_nTimeU);
        else if (key == "type")
            readLenient(member, m_nType);
        else if (key == "subType")
            readLenient(member, m_nSubType);
        else if (key == "object")
            m_attach = Json::Value(kxjson::textOf(member));
        else if (key == "atIds")
            msgjson::textsOf(member, m_atIds);
        else if (key == "atAppkeys")
            msgjson::textsOf(member, m_atAppkeys);
        else if (key == "readIds")
            msgjson::textsOf(member, m_readIds);
        else if (key == "readAppkeys")
            msgjson::textsOf(member, m_readAppkeys);
        else if (key == "sId")
            m_strSessionId = kxjson::textOf(member);
        else if (key == "app_key")
            m_strAppKey = kxjson::textOf(member);
        else if (key == "fApp")
            m_strFromApp = kxjson::textOf(member);
    }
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
    msgappkey::qualifyInPlace(m_strFrom, m_strFromApp, own);
    msgappkey::qualifyInPlace(m_strTo, m_strAppKey, own);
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
