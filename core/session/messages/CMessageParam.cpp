#include "session/messages/CMessageParam.h"

#include "models/CIMJid.h"
#include "session/messages/MessageAppKeys.h"
#include "session/messages/MessageJson.h"

#include <cstddef>
#include <string_view>
#include <utility>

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

// The field of a table that has the name, or none.
template <typename Member, size_t N>
Member fieldNamed(const std::pair<std::string_view, Member> (&table)[N], std::string_view name)
{
    for (const auto &entry : table) {
        if (entry.first == name)
            return entry.second;
    }
    return nullptr;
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
    using Field = std::string_view;
    static const std::pair<Field, std::string CMessageParam::*> texts[] = {
        { "mid", &CMessageParam::m_strMsgID }, { "scene", &CMessageParam::m_strScene },
        { "fId", &CMessageParam::m_strFrom }, { "fName", &CMessageParam::m_strFromNick },
        { "toId", &CMessageParam::m_strTo }, { "push", &CMessageParam::m_strPush },
        { "sId", &CMessageParam::m_strSessionId }, { "app_key", &CMessageParam::m_strAppKey },
        { "fApp", &CMessageParam::m_strFromApp },
    };
    static const std::pair<Field, int32_t CMessageParam::*> numbers[] = {
        { "timestamp", &CMessageParam::m_nTime }, { "timestamp_u", &CMessageParam::m_nTimeU },
        { "type", &CMessageParam::m_nType }, { "subType", &CMessageParam::m_nSubType },
    };
    static const std::pair<Field, IdList CMessageParam::*> lists[] = {
        { "atIds", &CMessageParam::m_atIds }, { "atAppkeys", &CMessageParam::m_atAppkeys },
        { "readIds", &CMessageParam::m_readIds }, { "readAppkeys", &CMessageParam::m_readAppkeys },
    };
    // What a missing member gives: an empty text or list, a null body, a number as it was.
    for (const auto &text : texts)
        (this->*text.second).clear();
    for (const auto &list : lists)
        (this->*list.second).clear();
    m_content = Json::Value();
    m_attach = Json::Value(std::string());
    // One walk over the members instead of a lookup for each of the nineteen fields: a push
    // carries a hundred messages. Each member is read by the same rule as before.
    const auto members = value.end();
    for (auto it = value.begin(); it != members; ++it) {
        const char *end = nullptr;
        const char *begin = it.memberName(&end);
        const Field key(begin, size_t(end - begin));
        const Json::Value &member = *it;
        if (key == "body") {
            m_content = member;
        } else if (key == "object") {
            m_attach = Json::Value(kxjson::textOf(member));
        } else if (const auto text = fieldNamed(texts, key)) {
            this->*text = kxjson::textOf(member);
        } else if (const auto number = fieldNamed(numbers, key)) {
            readLenient(member, this->*number);
        } else if (const auto list = fieldNamed(lists, key)) {
            msgjson::textsOf(member, this->*list);
        }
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
