/*
 * Holds the values of one team command, either on their way from a handler into the outgoing JSON
 * object or read back from JSON into the members. The common keys sit in CTeamActionParam;
 * CTeamTargetParam adds one user and CTeamAccountsParam a list of users. A command class derives
 * from the one whose keys it shares, or straight from CIMCmdBaseParam where those keys do not fit.
 * Calls through the base reach the right class by the virtual getFromJson and toJson, while the
 * keys are listed in fields templates, which are not virtual. So a class that adds a key declares
 * its own fields and overrides both JSON methods; one that adds none inherits its parent's pair.
 */
#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"
#include "teams/CListPage.h"
#include "teams/CTeamMemberParam.h"
#include "teams/CTeamParam.h"

#include <json/json.h>

#include <cstdint>
#include <list>
#include <string>

// The "data" objects of the team commands. A key the sending handler leaves unfilled goes out as
// an empty string, an unfilled list as null. Users acted upon travel split: "to"/"toApp", or the
// lists "accounts"/"account_appkeys" kept in step (the i-th app key belongs to the i-th
// account).

// What most team commands carry: the team ("id"), the signed-in user ("from") and the
// installation's app key ("fApp").
class KXCORE2_EXPORT CTeamActionParam : public CIMCmdBaseParam
{
public:
    // The copy operations and the destructor are user-declared, so the compiler adds no move
    // operations: std::move on a parameter object still copies its strings and lists. The same
    // holds for the classes below.
    CTeamActionParam();
    CTeamActionParam(const CTeamActionParam &other);
    CTeamActionParam &operator=(const CTeamActionParam &other);
    ~CTeamActionParam() override;

    bool getFromJson(const Json::Value &value) override;
    // Not const, and fields is not const either, so a handler needs a mutable object to serialise;
    // a call through a const reference does not compile.
    void toJson(Json::Value &value) override;

    // Returns a copy, so changing the result leaves the command as it was. The list getters
    // further down differ: they hand out the member itself.
    std::string getTeamId() const { return m_strTeamId; }
    void setTeamId(const std::string &v) { m_strTeamId = v; }
    std::string getFrom() const { return m_strFrom; }
    void setFrom(const std::string &v) { m_strFrom = v; }
    std::string getFromApp() const { return m_strFromApp; }
    void setFromApp(const std::string &v) { m_strFromApp = v; }

protected:
    // Visits the common keys with a visitor that must offer text(key, string). The members go in
    // as non-const lvalues, so this one list can serve a visitor that fills them as well as one
    // that reads them, with no second spelling of the keys to keep in line. The body is in the
    // class because a template must be visible where it is instantiated, and derived classes in
    // other source files can call it.
    template <typename F> void fields(F &f)
    {
        // For team t1, user u1 and app key k1 the visitor receives id=t1, from=u1, fApp=k1. The
        // quoted keys are the wire names: a member can be renamed freely, but a changed key
        // changes the protocol.
        f.text("id", m_strTeamId);
        f.text("from", m_strFrom);
        f.text("fApp", m_strFromApp);
    }

private:
    std::string m_strTeamId;
    std::string m_strFrom;
    std::string m_strFromApp;
};

// An action on one other user ("to", "toApp").
class KXCORE2_EXPORT CTeamTargetParam : public CTeamActionParam
{
public:
    CTeamTargetParam();
    CTeamTargetParam(const CTeamTargetParam &other);
    CTeamTargetParam &operator=(const CTeamTargetParam &other);
    ~CTeamTargetParam() override;

    // A call to fields inside CTeamActionParam binds to that class's own template, so "to" and
    // "toApp" can be reached only through overrides made here.
    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getTo() const { return m_strTo; }
    // "to" and "toApp" identify one user between them, so set both when an object is reused; a
    // toApp left from an earlier user would be paired with the new one.
    void setTo(const std::string &v) { m_strTo = v; }
    std::string getToApp() const { return m_strToApp; }
    void setToApp(const std::string &v) { m_strToApp = v; }

protected:
    // Hides CTeamActionParam::fields and does not override it, as a member template cannot be
    // virtual; the common keys are reached only through a call qualified with the base's name. It
    // is protected so that a command built on this class can extend the list in the same way. The
    // definition has to be visible in the source file that instantiates it, or the link fails.
    template <typename F> void fields(F &f);

private:
    std::string m_strTo;
    std::string m_strToApp;
};

// An action on several users.
class KXCORE2_EXPORT CTeamAccountsParam : public CTeamActionParam
{
public:
    CTeamAccountsParam();
    CTeamAccountsParam(const CTeamAccountsParam &other);
    CTeamAccountsParam &operator=(const CTeamAccountsParam &other);
    ~CTeamAccountsParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    // Returns the member itself, so a push_back on the result changes the command. The reference
    // is good while the object lives, and the method cannot be called on a const object.
    std::list<std::string> &getAccounts() { return m_listAccounts; }
    void setAccounts(const std::list<std::string> &v) { m_listAccounts = v; }
    std::list<std::string> &getAccountAppkeys() { return m_listAccountAppkeys; }
    // Neither setter compares lengths; keeping the lists in step is up to the caller. With
    // accounts {a, b, c} and keys {k1, k2, k3}, dropping b alone leaves c paired with k2, so erase
    // the same position in both.
    void setAccountAppkeys(const std::list<std::string> &v) { m_listAccountAppkeys = v; }

protected:
    // Protected for CAddTeamMemberParam, which adds a note to these keys. The commands without a
    // further key need no fields of their own.
    template <typename F> void fields(F &f);

private:
    std::list<std::string> m_listAccounts;
    std::list<std::string> m_listAccountAppkeys;
};

// A list command: one page of what the team holds.
class KXCORE2_EXPORT CTeamPagedParam : public CTeamActionParam
{
public:
    CTeamPagedParam();
    CTeamPagedParam(const CTeamPagedParam &other);
    CTeamPagedParam &operator=(const CTeamPagedParam &other);
    ~CTeamPagedParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    // Hands out the page inside the command, so it can be adjusted in place; setPage replaces it
    // as a whole.
    CListPage &getPage() { return m_page; }
    void setPage(const CListPage &page) { m_page = page; }

private:
    // Private, unlike the versions in CTeamTargetParam and CTeamAccountsParam: a class derived
    // from this one could not call it to add keys until it is made protected.
    template <typename F> void fields(F &f);

    CListPage m_page;
};

// 2 "create_team": the new team and the first members.
class KXCORE2_EXPORT CCreateTeamParam : public CIMCmdBaseParam
{
public:
    // Stands outside the CTeamActionParam family: the team's data sits in a nested CTeamParam, and
    // the account lists are this class's own. A change to the list handling in CTeamAccountsParam
    // does not reach this class.
    CCreateTeamParam();
    CCreateTeamParam(const CCreateTeamParam &other);
    CCreateTeamParam &operator=(const CCreateTeamParam &other);
    ~CCreateTeamParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    // Gives access to the nested team, so a handler can fill it in place without building a
    // CTeamParam and copying it in.
    CTeamParam &getTeaminfo() { return m_team; }
    void setTeamInfo(const CTeamParam &team) { m_team = team; }
    std::list<std::string> &getAccounts() { return m_listAccounts; }
    void setAccounts(const std::list<std::string> &v) { m_listAccounts = v; }
    std::list<std::string> &getAccountAppkeys() { return m_listAccountAppkeys; }
    // Add to both lists or to neither, with an empty text where an account has no key; otherwise
    // the later accounts shift against their keys.
    void setAccountAppkeys(const std::list<std::string> &v) { m_listAccountAppkeys = v; }
    std::string getPs() const { return m_strPs; }
    void setPs(const std::string &v) { m_strPs = v; }

private:
    template <typename F> void fields(F &f);

    CTeamParam m_team;
    std::list<std::string> m_listAccounts;
    std::list<std::string> m_listAccountAppkeys;
    std::string m_strPs;
};

// 4 "apply_team": the user asks to join, with a note.
class KXCORE2_EXPORT CApplyTeamParam : public CTeamActionParam
{
public:
    // Adds one text to the common keys. There is no "to": the asker is "from" and the team is
    // "id".
    CApplyTeamParam();
    CApplyTeamParam(const CApplyTeamParam &other);
    CApplyTeamParam &operator=(const CApplyTeamParam &other);
    ~CApplyTeamParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getPs() const { return m_strPs; }
    void setPs(const std::string &v) { m_strPs = v; }

private:
    template <typename F> void fields(F &f);

    std::string m_strPs;
};

// 5 "pass_team_apply": a manager lets the applicant in.
class KXCORE2_EXPORT CPassTeamApplyParam : public CTeamTargetParam
{
public:
    // Declares neither a key nor a JSON override, so virtual calls end in CTeamTargetParam and the
    // data has the same form as that of an accepted invitation. The command number tells the two
    // apart.
    CPassTeamApplyParam();
    CPassTeamApplyParam(const CPassTeamApplyParam &other);
    CPassTeamApplyParam &operator=(const CPassTeamApplyParam &other);
    ~CPassTeamApplyParam() override;
};

// 6 "reject_team_apply" and 10 "reject_team_invite": a refusal, with a note.
class KXCORE2_EXPORT CRejectTeamApplyParam : public CTeamTargetParam
{
public:
    // The object does not record whether an application or an invitation is refused, so the sender
    // must pair it with the right number, 6 or 10.
    CRejectTeamApplyParam();
    CRejectTeamApplyParam(const CRejectTeamApplyParam &other);
    CRejectTeamApplyParam &operator=(const CRejectTeamApplyParam &other);
    ~CRejectTeamApplyParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getPs() const { return m_strPs; }
    void setPs(const std::string &v) { m_strPs = v; }

private:
    template <typename F> void fields(F &f);

    std::string m_strPs;
};

// 7 "add_team_members": members invited, with a note.
class KXCORE2_EXPORT CAddTeamMemberParam : public CTeamAccountsParam
{
public:
    CAddTeamMemberParam();
    CAddTeamMemberParam(const CAddTeamMemberParam &other);
    CAddTeamMemberParam &operator=(const CAddTeamMemberParam &other);
    ~CAddTeamMemberParam() override;

    // Both directions are overridden together; with one alone the note would be dropped when going
    // the other way.
    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getPs() const { return m_strPs; }
    void setPs(const std::string &v) { m_strPs = v; }

private:
    template <typename F> void fields(F &f);

    std::string m_strPs;
};

// 8 "remove_team_members" and 17 "remove_team_managers".
class KXCORE2_EXPORT CRemoveTeamMemberParam : public CTeamAccountsParam
{
public:
    // Nothing in the data says whether memberships or manager rights are taken away. Commands 8
    // and 17 differ by number alone, so a mix-up changes the effect while the object still looks
    // right.
    CRemoveTeamMemberParam();
    CRemoveTeamMemberParam(const CRemoveTeamMemberParam &other);
    CRemoveTeamMemberParam &operator=(const CRemoveTeamMemberParam &other);
    ~CRemoveTeamMemberParam() override;
};

// 9 "accept_team_invite": "to" is the inviter.
class KXCORE2_EXPORT CAcceptTeamInviteParam : public CTeamTargetParam
{
public:
    // Seen from the invited user's side: "from" is the one who accepts, "to" the one who invited.
    CAcceptTeamInviteParam();
    CAcceptTeamInviteParam(const CAcceptTeamInviteParam &other);
    CAcceptTeamInviteParam &operator=(const CAcceptTeamInviteParam &other);
    ~CAcceptTeamInviteParam() override;
};

// 11 "leave_team".
class KXCORE2_EXPORT CLeaveTeamParam : public CTeamActionParam
{
public:
    // Inherits the whole JSON form, so the data is "id", "from" and "fApp".
    CLeaveTeamParam();
    CLeaveTeamParam(const CLeaveTeamParam &other);
    CLeaveTeamParam &operator=(const CLeaveTeamParam &other);
    ~CLeaveTeamParam() override;
};

// 12 "get_team": one team's data; no app key.
class KXCORE2_EXPORT CGetTeamInfoParam : public CIMCmdBaseParam
{
public:
    // Keeps its own team id and user in place of deriving from CTeamActionParam, whose fields also
    // visits "fApp".
    CGetTeamInfoParam();
    CGetTeamInfoParam(const CGetTeamInfoParam &other);
    CGetTeamInfoParam &operator=(const CGetTeamInfoParam &other);
    ~CGetTeamInfoParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getTeamId() const { return m_strTeamId; }
    void setTeamId(const std::string &v) { m_strTeamId = v; }
    std::string getFrom() const { return m_strFrom; }
    void setFrom(const std::string &v) { m_strFrom = v; }

private:
    template <typename F> void fields(F &f);

    std::string m_strTeamId;
    std::string m_strFrom;
};

// 13 "get_teams": the signed-in user's teams.
class KXCORE2_EXPORT CGetMyTeamListParam : public CIMCmdBaseParam
{
public:
    // Has no team id, as the answer spans several teams. The app key is reached by getAppKey here,
    // not by getFromApp as in the CTeamActionParam family.
    CGetMyTeamListParam();
    CGetMyTeamListParam(const CGetMyTeamListParam &other);
    CGetMyTeamListParam &operator=(const CGetMyTeamListParam &other);
    ~CGetMyTeamListParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getAppKey() const { return m_strAppKey; }
    void setAppKey(const std::string &v) { m_strAppKey = v; }
    std::string getFrom() const { return m_strFrom; }
    void setFrom(const std::string &v) { m_strFrom = v; }

private:
    template <typename F> void fields(F &f);

    std::string m_strAppKey;
    std::string m_strFrom;
};

// 14 "get_team_members": the member list changed since the time tag.
class KXCORE2_EXPORT CGetTeamMembersParam : public CTeamActionParam
{
public:
    CGetTeamMembersParam();
    CGetTeamMembersParam(const CGetTeamMembersParam &other);
    CGetTeamMembersParam &operator=(const CGetTeamMembersParam &other);
    ~CGetTeamMembersParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    // Stored as text and not parsed by the accessors. Do not order two tags by comparing the
    // strings: that is lexical, so "9" would come after "10".
    std::string getTimeTag() const { return m_strTimeTag; }
    void setTimeTag(const std::string &v) { m_strTimeTag = v; }

private:
    template <typename F> void fields(F &f);

    std::string m_strTimeTag;
};

// 15 "dismiss_team".
class KXCORE2_EXPORT CDismissTeamParam : public CTeamActionParam
{
public:
    // Carries the same data as CLeaveTeamParam; number 15 in place of 11 is what ends the team for
    // everyone instead of for one user.
    CDismissTeamParam();
    CDismissTeamParam(const CDismissTeamParam &other);
    CDismissTeamParam &operator=(const CDismissTeamParam &other);
    ~CDismissTeamParam() override;
};

// 16 "add_team_managers".
class KXCORE2_EXPORT CAddTeamManagerParam : public CTeamAccountsParam
{
public:
    // Has the same keys as CRemoveTeamMemberParam but is a separate type, and neither converts to
    // the other, so the compiler stops a grant from being passed where a removal is expected.
    CAddTeamManagerParam();
    CAddTeamManagerParam(const CAddTeamManagerParam &other);
    CAddTeamManagerParam &operator=(const CAddTeamManagerParam &other);
    ~CAddTeamManagerParam() override;
};

// 18 "transfer_managers": ownership passes to "to"; "leave" says whether the old owner leaves.
class KXCORE2_EXPORT CTransferTeamParam : public CTeamTargetParam
{
public:
    CTransferTeamParam();
    CTransferTeamParam(const CTransferTeamParam &other);
    CTransferTeamParam &operator=(const CTransferTeamParam &other);
    ~CTransferTeamParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    bool getLeave() const { return m_bLeave; }
    void setLeave(bool v) { m_bLeave = v; }

private:
    template <typename F> void fields(F &f);

    // Unless setLeave(true) is called, the old owner stays in the team after the transfer.
    bool m_bLeave = false;
};

// 19 "updatememberinfo": a member's data within a team.
class KXCORE2_EXPORT CUpdateTeamMemberInfo : public CIMCmdBaseParam
{
public:
    // Consists of a team id and a nested member record; it has no "from" or "fApp" members of its
    // own.
    CUpdateTeamMemberInfo();
    CUpdateTeamMemberInfo(const CUpdateTeamMemberInfo &other);
    CUpdateTeamMemberInfo &operator=(const CUpdateTeamMemberInfo &other);
    ~CUpdateTeamMemberInfo() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getTeamId() const { return m_strTeamId; }
    void setTeamId(const std::string &v) { m_strTeamId = v; }
    // Returns the nested record by reference, so single values can be set in place before sending.
    CTeamMemberParam &getMemberInfo() { return m_member; }
    void setMemberInfo(const CTeamMemberParam &member) { m_member = member; }

private:
    template <typename F> void fields(F &f);

    std::string m_strTeamId;
    CTeamMemberParam m_member;
};

// 20 "search_teams". The page index is zero-based here and one-based on the wire.
class KXCORE2_EXPORT CSearchTeamParam : public CIMCmdBaseParam
{
public:
    CSearchTeamParam();
    CSearchTeamParam(const CSearchTeamParam &other);
    CSearchTeamParam &operator=(const CSearchTeamParam &other);
    ~CSearchTeamParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getAppKey() const { return m_strAppKey; }
    void setAppKey(const std::string &v) { m_strAppKey = v; }
    std::string getType() const { return m_strType; }
    void setType(const std::string &v) { m_strType = v; }
    std::string getTeamId() const { return m_strTeamId; }
    void setTeamId(const std::string &v) { m_strTeamId = v; }
    std::string getName() const { return m_strName; }
    void setName(const std::string &v) { m_strName = v; }
    std::string getDesc() const { return m_strDesc; }
    void setDesc(const std::string &v) { m_strDesc = v; }
    std::string getOwner() const { return m_strOwner; }
    void setOwner(const std::string &v) { m_strOwner = v; }
    int32_t getMemberCountTo() const { return m_nMemberCountTo; }
    // The upper and lower setters take the same type, so swapped calls compile, and nothing checks
    // that the lower bound is below the upper. For 10 to 50 members call setMemberCountFrom(10)
    // and setMemberCountTo(50).
    void setMemberCountTo(int32_t v) { m_nMemberCountTo = v; }
    int32_t getMemberCountFrom() const { return m_nMemberCountFrom; }
    void setMemberCountFrom(int32_t v) { m_nMemberCountFrom = v; }
    int32_t getLevelTo() const { return m_nLevelTo; }
    void setLevelTo(int32_t v) { m_nLevelTo = v; }
    int32_t getLevelFrom() const { return m_nLevelFrom; }
    void setLevelFrom(int32_t v) { m_nLevelFrom = v; }
    int32_t getCreateDateFrom() const { return m_nCreateDateFrom; }
    void setCreateDateFrom(int32_t v) { m_nCreateDateFrom = v; }
    int32_t getCreateDateTo() const { return m_nCreateDateTo; }
    void setCreateDateTo(int32_t v) { m_nCreateDateTo = v; }
    int32_t getPageIndex() const { return m_nPageIndex; }
    // Stores the index as given, so pass 0 for the first page, which is 1 on the wire. A caller
    // that adds one beforehand asks for the second page.
    void setPageIndex(int32_t v) { m_nPageIndex = v; }
    int32_t getPageSize() const { return m_nPageSize; }
    void setPageSize(int32_t v) { m_nPageSize = v; }
    std::list<std::string> &getOrderBy() { return m_listOrderBy; }
    void setOrderBy(const std::list<std::string> &v) { m_listOrderBy = v; }

private:
    template <typename F> void fields(F &f);

    std::string m_strAppKey;
    std::string m_strType;
    std::string m_strTeamId;
    std::string m_strName;
    std::string m_strDesc;
    std::string m_strOwner;
    // These numbers start at 0 and nothing marks a bound as unset, so an untouched limit and an
    // explicit 0 look the same.
    int32_t m_nMemberCountTo = 0;
    int32_t m_nMemberCountFrom = 0;
    int32_t m_nLevelTo = 0;
    int32_t m_nLevelFrom = 0;
    int32_t m_nCreateDateFrom = 0;
    int32_t m_nCreateDateTo = 0;
    int32_t m_nPageIndex = 0;
    // No size is chosen here; it stays 0 until the caller sets one.
    int32_t m_nPageSize = 0;
    std::list<std::string> m_listOrderBy;
};

// 23 "update_team_head": the team portrait's new reference text.
class KXCORE2_EXPORT CUpdateTeamHeadParam : public CTeamActionParam
{
public:
    CUpdateTeamHeadParam();
    CUpdateTeamHeadParam(const CUpdateTeamHeadParam &other);
    CUpdateTeamHeadParam &operator=(const CUpdateTeamHeadParam &other);
    ~CUpdateTeamHeadParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    // A text that refers to the portrait, not the image itself, so the picture has to be uploaded
    // separately.
    std::string getHeadInfo() const { return m_strHeadInfo; }
    void setHeadInfo(const std::string &v) { m_strHeadInfo = v; }

private:
    template <typename F> void fields(F &f);

    std::string m_strHeadInfo;
};
