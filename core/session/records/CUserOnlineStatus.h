/*
 * Declares the records of a presence query: the parameters that go out, one user's state, and the
 * list of states that comes back. The lists are handed out by non-const reference, so a caller can
 * fill or change them in place but must not keep the reference beyond the record's life. The
 * setters store a copy of what they are given.
 */
#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <list>
#include <string>

// Fixed underlying type: servers send other numbers too, and the received one is kept as it is.
enum USER_ONLINE_STATUS : int {
    // Also the start value of a new record, so a user without a report counts as offline.
    USER_STATUS_OFFLINE = 0,
    USER_STATUS_ONLINE = 1,
};

// One user's presence as the server reports it.
class KXCORE2_EXPORT CUserOnlineStatus : public CIMCmdBaseParam
{
public:
    CUserOnlineStatus();
    CUserOnlineStatus(const CUserOnlineStatus &other);
    CUserOnlineStatus &operator=(const CUserOnlineStatus &other);
    ~CUserOnlineStatus() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getUserId() const { return m_strUserId; }
    void setUserId(const std::string &id) { m_strUserId = id; }
    std::string getUserApp() const { return m_strUserApp; }
    void setUserApp(std::string app) { m_strUserApp = app; }
    USER_ONLINE_STATUS getUserPCOnlineStatus() const { return m_ePCStatus; }
    void setUserPCOnlineStatus(USER_ONLINE_STATUS status) { m_ePCStatus = status; }
    int getUserMobileOnlineStatus() const { return m_nMobileStatus; }
    void setUserMobileOnlineStatus(int status) { m_nMobileStatus = status; }

private:
    std::string m_strUserId;
    std::string m_strUserApp;
    // Can hold a number that is neither enumerator, so a switch over it needs a default branch.
    USER_ONLINE_STATUS m_ePCStatus;
    // A plain number, 0 until set or read; unlike the PC state it has no named values here.
    int m_nMobileStatus;
};

// Data of the presence query: users and their app keys, kept parallel by the caller.
class KXCORE2_EXPORT CUserOnlineStatusParam : public CIMCmdBaseParam
{
public:
    CUserOnlineStatusParam();
    CUserOnlineStatusParam(const CUserOnlineStatusParam &other);
    CUserOnlineStatusParam &operator=(const CUserOnlineStatusParam &other);
    ~CUserOnlineStatusParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::list<std::string> &getUsers() { return m_users; }
    void setUsers(const std::list<std::string> &users) { m_users = users; }
    std::list<std::string> &getAppkeys() { return m_appkeys; }
    void setAppkeys(const std::list<std::string> &appkeys) { m_appkeys = appkeys; }

private:
    // Entry n belongs to entry n of m_appkeys. Nothing here compares the lengths, so add to or
    // remove from both together.
    std::list<std::string> m_users;
    std::list<std::string> m_appkeys;
};

// The statuses of a presence reply, in reply order.
class KXCORE2_EXPORT CMessageUserOnlineStatusList : public CIMCmdBaseResponse
{
public:
    CMessageUserOnlineStatusList();
    CMessageUserOnlineStatusList(const CMessageUserOnlineStatusList &other);
    CMessageUserOnlineStatusList &operator=(const CMessageUserOnlineStatusList &other);
    ~CMessageUserOnlineStatusList() override;

    bool getFromJson(const Json::Value &value) override;

    std::list<CUserOnlineStatus> &getOnlineStatusList() { return m_statuses; }
    void setOnlineStatusList(const std::list<CUserOnlineStatus> &list) { m_statuses = list; }

private:
    std::list<CUserOnlineStatus> m_statuses;
};
