/*
 * Carries lists of teams or team members between JSON and the code that shows or stores them. Each
 * class owns its list by value: the setters copy a list in, while getTeams and getMembers return a
 * mutable reference, so edits made through it change the object itself. The member list and the
 * search result also declare a writing side; the list of the user's own teams declares just the
 * reading one.
 */
#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"
#include "teams/CTeamMemberParam.h"
#include "teams/CTeamParam.h"

#include <list>
#include <string>

// The member list of one team.
class KXCORE2_EXPORT CMessageTeamMembers : public CIMCmdBaseParam
{
public:
    CMessageTeamMembers();
    // Declaring the copy operations and the destructor suppresses the implicit move operations, so
    // std::move on such an object still copies its whole list.
    CMessageTeamMembers(const CMessageTeamMembers &other);
    CMessageTeamMembers &operator=(const CMessageTeamMembers &other);
    ~CMessageTeamMembers() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getTeamId() const { return m_strTeamId; }
    void setTeamId(const std::string &v) { m_strTeamId = v; }
    std::string getTimeTag() const { return m_strTimeTag; }
    void setTimeTag(const std::string &v) { m_strTimeTag = v; }
    std::list<CTeamMemberParam> &getMembers() { return m_members; }
    // Replaces the whole list, so iterators and element references taken earlier through
    // getMembers are no longer valid.
    void setMembers(const std::list<CTeamMemberParam> &v) { m_members = v; }

private:
    std::string m_strTeamId;
    std::string m_strTimeTag;
    std::list<CTeamMemberParam> m_members;
};

// Teams found by a search, with the server's total.
class KXCORE2_EXPORT CMessageTeamSearchList : public CIMCmdBaseParam
{
public:
    CMessageTeamSearchList();
    CMessageTeamSearchList(const CMessageTeamSearchList &other);
    CMessageTeamSearchList &operator=(const CMessageTeamSearchList &other);
    ~CMessageTeamSearchList() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::list<CTeamParam> &getTeams() { return m_teams; }
    void setTeams(const std::list<CTeamParam> &v) { m_teams = v; }
    int getTotalCounts() const { return m_nTotalCounts; }
    void setTotalCounts(int v) { m_nTotalCounts = v; }

private:
    std::list<CTeamParam> m_teams;
    // Independent of m_teams: setTeams leaves it alone, so it does not follow the size of the list
    // held here.
    int m_nTotalCounts = 0;
};

// The signed-in user's teams.
class KXCORE2_EXPORT CMessageTeamList : public CIMCmdBaseResponse
{
public:
    CMessageTeamList();
    CMessageTeamList(const CMessageTeamList &other);
    CMessageTeamList &operator=(const CMessageTeamList &other);
    ~CMessageTeamList() override;

    bool getFromJson(const Json::Value &value) override;

    std::list<CTeamParam> &getTeams() { return m_teams; }
    void setTeams(const std::list<CTeamParam> &v) { m_teams = v; }
    std::string getTimeTag() const { return m_strTimeTag; }
    void setTimeTag(const std::string &v) { m_strTimeTag = v; }

private:
    std::list<CTeamParam> m_teams;
    std::string m_strTimeTag;
};
