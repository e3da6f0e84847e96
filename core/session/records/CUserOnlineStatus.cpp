/*
 * Turns presence JSON into records and back: one user's state, the query that names users and app
 * keys, and the reply with its list of states. The reply's reader hands each entry of "users" to
 * the single record's reader and gives up at the first one that fails. The readers answer false in
 * place of letting a std::exception out, so a caller must look at the result before using the
 * fields.
 */
#include "session/records/CUserOnlineStatus.h"

#include "session/json/KxJsonRead.h"

// Both states need a start value, since neither an enum nor an int member gets one by itself.
CUserOnlineStatus::CUserOnlineStatus() : m_ePCStatus(USER_STATUS_OFFLINE), m_nMobileStatus(0) {}
CUserOnlineStatus::CUserOnlineStatus(const CUserOnlineStatus &other) = default;
CUserOnlineStatus &CUserOnlineStatus::operator=(const CUserOnlineStatus &other) = default;
CUserOnlineStatus::~CUserOnlineStatus() = default;

bool CUserOnlineStatus::getFromJson(const Json::Value &value)
{
    try {
        m_strUserId = kxjson::text(value, "user_id");
        m_strUserApp = kxjson::text(value, "app");
        // The cast keeps a number that has no enumerator: a received 3 leaves toJson as 3 again.
        m_ePCStatus = static_cast<USER_ONLINE_STATUS>(kxjson::integer(value, "pc_online_status"));
        m_nMobileStatus = kxjson::integer(value, "mobile_online_status");
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void CUserOnlineStatus::toJson(Json::Value &value)
{
    value["user_id"] = m_strUserId;
    value["app"] = m_strUserApp;
    value["pc_online_status"] = static_cast<int>(m_ePCStatus);
    value["mobile_online_status"] = m_nMobileStatus;
}

CUserOnlineStatusParam::CUserOnlineStatusParam() = default;
CUserOnlineStatusParam::CUserOnlineStatusParam(const CUserOnlineStatusParam &other) = default;
CUserOnlineStatusParam &CUserOnlineStatusParam::operator=(const CUserOnlineStatusParam &other) = default;
CUserOnlineStatusParam::~CUserOnlineStatusParam() = default;

bool CUserOnlineStatusParam::getFromJson(const Json::Value &value)
{
    try {
        // Both lists are emptied first so that nothing of an earlier read survives in a reused
        // object.
        m_users.clear();
        m_appkeys.clear();
        kxjson::textList(value, "users", m_users);
        kxjson::textList(value, "appkeys", m_appkeys);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void CUserOnlineStatusParam::toJson(Json::Value &value)
{
    // Starting from an array value makes an empty list go out as [] and not as null.
    Json::Value users(Json::arrayValue);
    for (const std::string &user : m_users)
        users.append(user);
    Json::Value appkeys(Json::arrayValue);
    for (const std::string &key : m_appkeys)
        appkeys.append(key);
    value["users"] = users;
    value["appkeys"] = appkeys;
}

CMessageUserOnlineStatusList::CMessageUserOnlineStatusList() = default;
CMessageUserOnlineStatusList::CMessageUserOnlineStatusList(const CMessageUserOnlineStatusList &other) = default;
CMessageUserOnlineStatusList &CMessageUserOnlineStatusList::operator=(const CMessageUserOnlineStatusList &other) = default;
CMessageUserOnlineStatusList::~CMessageUserOnlineStatusList() = default;

bool CMessageUserOnlineStatusList::getFromJson(const Json::Value &value)
{
    try {
        m_statuses.clear();
        const Json::Value &users = kxjson::member(value, "users");
        for (Json::ArrayIndex i = 0; i < users.size(); ++i) {
            CUserOnlineStatus status;
            // Entries read before a failing one stay in the list, so after false it can hold the
            // first part of the reply.
            if (!status.getFromJson(users[i]))
                return false;
            m_statuses.push_back(status);
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
