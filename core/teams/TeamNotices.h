#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"
#include "teams/CTeamParam.h"

#include <json/json.h>

#include <cstdint>
#include <list>
#include <string>

// Bodies of the server's team notices (message type 2), by their "subType". The team handler
// reads a body when the notice arrives, the message store and the notice list read it again from
// the stored text. Notices 10, 13 to 16 reuse CTeamMemberParam and the bulletin and shared-file
// command records.

// What every team notice names: the team and the user it is about ("from", "fApp").
class KXCORE2_EXPORT CMessageTeamNotice : public CIMCmdBaseParam
{
public:
    CMessageTeamNotice();
    CMessageTeamNotice(const CMessageTeamNotice &other);
    CMessageTeamNotice &operator=(const CMessageTeamNotice &other);
    ~CMessageTeamNotice() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getTeamId() const { return m_strTeamId; }
    void setTeamId(const std::string &v) { m_strTeamId = v; }
    std::string getFrom() const { return m_strFrom; }
    void setFrom(const std::string &v) { m_strFrom = v; }
    std::string getFromApp() const { return m_strFromApp; }
    void setFromApp(const std::string &v) { m_strFromApp = v; }

protected:
    template <typename F> void fields(F &f);

private:
    std::string m_strTeamId;
    std::string m_strFrom;
    std::string m_strFromApp;
};

// A notice that also carries the team's name at the time.
class KXCORE2_EXPORT CMessageTeamNamedNotice : public CMessageTeamNotice
{
public:
    CMessageTeamNamedNotice();
    CMessageTeamNamedNotice(const CMessageTeamNamedNotice &other);
    CMessageTeamNamedNotice &operator=(const CMessageTeamNamedNotice &other);
    ~CMessageTeamNamedNotice() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getTeamName() const { return m_strTeamName; }
    void setTeamName(const std::string &v) { m_strTeamName = v; }

protected:
    template <typename F> void fields(F &f);

private:
    std::string m_strTeamName;
};

// 1: the user is invited into a team.
class KXCORE2_EXPORT CMessageTeamInvite : public CMessageTeamNamedNotice
{
public:
    CMessageTeamInvite();
    CMessageTeamInvite(const CMessageTeamInvite &other);
    CMessageTeamInvite &operator=(const CMessageTeamInvite &other);
    ~CMessageTeamInvite() override;
};

// 2: someone asks to join a team the user manages.
class KXCORE2_EXPORT CMessageTeamApply : public CMessageTeamNamedNotice
{
public:
    CMessageTeamApply();
    CMessageTeamApply(const CMessageTeamApply &other);
    CMessageTeamApply &operator=(const CMessageTeamApply &other);
    ~CMessageTeamApply() override;
};

// 4: a member was added.
class KXCORE2_EXPORT CMessageTeamAdd : public CMessageTeamNamedNotice
{
public:
    CMessageTeamAdd();
    CMessageTeamAdd(const CMessageTeamAdd &other);
    CMessageTeamAdd &operator=(const CMessageTeamAdd &other);
    ~CMessageTeamAdd() override;
};

// 11: the team was dismissed.
class KXCORE2_EXPORT CMessageTeamDismissed : public CMessageTeamNamedNotice
{
public:
    CMessageTeamDismissed();
    CMessageTeamDismissed(const CMessageTeamDismissed &other);
    CMessageTeamDismissed &operator=(const CMessageTeamDismissed &other);
    ~CMessageTeamDismissed() override;
};

// 5 and 18: a member left or was removed; "from" is that member. Reason 1 means removed.
class KXCORE2_EXPORT CMessageTeamLeave : public CMessageTeamNamedNotice
{
public:
    CMessageTeamLeave();
    CMessageTeamLeave(const CMessageTeamLeave &other);
    CMessageTeamLeave &operator=(const CMessageTeamLeave &other);
    ~CMessageTeamLeave() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    int32_t getReason() const { return m_nReason; }
    void setReason(int32_t v) { m_nReason = v; }

private:
    template <typename F> void fields(F &f);

    int32_t m_nReason = 0;
};

// A notice about a decision and who took it. The operator's app key has no key on the wire:
// it is neither read nor written.
class KXCORE2_EXPORT CMessageTeamOperatedNotice : public CMessageTeamNamedNotice
{
public:
    CMessageTeamOperatedNotice();
    CMessageTeamOperatedNotice(const CMessageTeamOperatedNotice &other);
    CMessageTeamOperatedNotice &operator=(const CMessageTeamOperatedNotice &other);
    ~CMessageTeamOperatedNotice() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getOperator() const { return m_strOperator; }
    void setOperator(const std::string &v) { m_strOperator = v; }
    std::string getOperatorApp() const { return m_strOperatorApp; }
    void setOperatorApp(const std::string &v) { m_strOperatorApp = v; }

protected:
    template <typename F> void fields(F &f);

private:
    std::string m_strOperator;
    std::string m_strOperatorApp;
};

// 3: the user's request to join was refused.
class KXCORE2_EXPORT CMessageTeamReject : public CMessageTeamOperatedNotice
{
public:
    CMessageTeamReject();
    CMessageTeamReject(const CMessageTeamReject &other);
    CMessageTeamReject &operator=(const CMessageTeamReject &other);
    ~CMessageTeamReject() override;
};

// 19: an invitation was accepted.
class KXCORE2_EXPORT CMessageTeamInviteAccept : public CMessageTeamOperatedNotice
{
public:
    CMessageTeamInviteAccept();
    CMessageTeamInviteAccept(const CMessageTeamInviteAccept &other);
    CMessageTeamInviteAccept &operator=(const CMessageTeamInviteAccept &other);
    ~CMessageTeamInviteAccept() override;
};

// 6: ownership passed from "from" to "to".
class KXCORE2_EXPORT CMessageTeamTransfered : public CMessageTeamNotice
{
public:
    CMessageTeamTransfered();
    CMessageTeamTransfered(const CMessageTeamTransfered &other);
    CMessageTeamTransfered &operator=(const CMessageTeamTransfered &other);
    ~CMessageTeamTransfered() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getTo() const { return m_strTo; }
    void setTo(const std::string &v) { m_strTo = v; }
    std::string getToApp() const { return m_strToApp; }
    void setToApp(const std::string &v) { m_strToApp = v; }

private:
    template <typename F> void fields(F &f);

    std::string m_strTo;
    std::string m_strToApp;
};

// 7 and 8: managers were added or removed; the two lists are in step.
class KXCORE2_EXPORT CMessageTeamManagerAdded : public CMessageTeamNotice
{
public:
    CMessageTeamManagerAdded();
    CMessageTeamManagerAdded(const CMessageTeamManagerAdded &other);
    CMessageTeamManagerAdded &operator=(const CMessageTeamManagerAdded &other);
    ~CMessageTeamManagerAdded() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::list<std::string> &getAccountAppkeys() { return m_listAccountAppkeys; }
    void setAccountAppkeys(const std::list<std::string> &v) { m_listAccountAppkeys = v; }
    std::list<std::string> &getAccounts() { return m_listAccounts; }
    void setAccounts(const std::list<std::string> &v) { m_listAccounts = v; }

private:
    template <typename F> void fields(F &f);

    std::list<std::string> m_listAccountAppkeys;
    std::list<std::string> m_listAccounts;
};

// 9: the team's data changed; "teaminfo" holds the team as it is now.
class KXCORE2_EXPORT CMessageTeamUpdated : public CIMCmdBaseParam
{
public:
    CMessageTeamUpdated();
    CMessageTeamUpdated(const CMessageTeamUpdated &other);
    CMessageTeamUpdated &operator=(const CMessageTeamUpdated &other);
    ~CMessageTeamUpdated() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getTimeTag() const { return m_strTimeTag; }
    void setTimeTag(const std::string &v) { m_strTimeTag = v; }
    CTeamParam &getTeamInfo() { return m_team; }
    void setTeamInfo(const CTeamParam &v) { m_team = v; }

private:
    template <typename F> void fields(F &f);

    std::string m_strTimeTag;
    CTeamParam m_team;
};

// 17: the user was added to a team. The body is the team object itself, not nested.
class KXCORE2_EXPORT CMessageTeamInfo : public CIMCmdBaseParam
{
public:
    explicit CMessageTeamInfo(const CTeamParam &team);
    CMessageTeamInfo(const CMessageTeamInfo &other);
    CMessageTeamInfo &operator=(const CMessageTeamInfo &other);
    ~CMessageTeamInfo() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    CTeamParam &getTeamInfo() { return m_team; }

private:
    CTeamParam m_team;
};
