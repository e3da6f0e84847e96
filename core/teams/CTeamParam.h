/*
 * Keeps a team's record in memory: texts, counters, times, flags and two free-form JSON trees,
 * with getFromJson and toJson as the way in and out. The setters do not validate, and the type and
 * the join mode stay the texts that the record used. The app key is the one member without an
 * accessor: it arrives through getFromJson or by copying a team, and mergeAppkey and toJson then
 * use it.
 */
#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"
#include "session/json/KxJsonNumber32.h"

#include <json/json.h>

#include <cstdint>
#include <string>

// A team (group or discussion) as it travels between the server, the core and the windows.
class KXCORE2_EXPORT CTeamParam : public CIMCmdBaseParam
{
public:
    // A join mode may hold any number a caller or a record gives; unknown ones read as
    // JOIN_NEED_VERIFY.
    enum GROUP_JOIN_MODE : int32_t {
        // These are numbers while getJoinMode returns text, so the two cannot be compared
        // directly; the text has to be converted first.
        JOIN_NEED_VERIFY = 0,
        JOIN_NO_VERIFY = 1,
        JOIN_REJECT_ALL = 2
    };

    CTeamParam();
    CTeamParam(const CTeamParam &other);
    CTeamParam &operator=(const CTeamParam &other);
    ~CTeamParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    // Qualifies the owner with the team's app key when that is another tenant's.
    void mergeAppkey();
    // An exact, case-sensitive match: an empty type, or Discussion with a capital letter, gives
    // false.
    bool isDisscussion() const { return m_strType == "discussion"; }

    std::string getTeamId() const { return m_strTeamId; }
    void setTeamId(const std::string &v) { m_strTeamId = v; }
    std::string getType() const { return m_strType; }
    void setType(const std::string &v) { m_strType = v; }
    std::string getName() const { return m_strName; }
    void setName(const std::string &v) { m_strName = v; }
    std::string getIntro() const { return m_strIntro; }
    void setIntro(const std::string &v) { m_strIntro = v; }
    std::string getAnnouncement() const { return m_strAnnouncement; }
    void setAnnouncement(const std::string &v) { m_strAnnouncement = v; }
    std::string getJoinMode() const { return m_strJoinMode; }
    void setJoinMode(const std::string &v) { m_strJoinMode = v; }
    std::string getOwner() const { return m_strOwner; }
    void setOwner(const std::string &v) { m_strOwner = v; }
    std::string getOwnerApp() const { return m_strOwnerApp; }
    void setOwnerApp(const std::string &v) { m_strOwnerApp = v; }
    std::string getTag() const { return m_strTag; }
    void setTag(const std::string &v) { m_strTag = v; }
    int32_t getLevel() const { return m_nLevel; }
    void setLevel(int32_t v) { m_nLevel = v; }
    // Hands out the stored Number32 as an unsigned value; toJson calls json() on it instead, which
    // keeps the form it was read in.
    uint32_t getCreateAt() const { return m_nCreateAt; }
    void setCreateAt(uint32_t v) { m_nCreateAt = v; }
    uint32_t getUpdateAt() const { return m_nUpdateAt; }
    void setUpdateAt(uint32_t v) { m_nUpdateAt = v; }
    uint32_t getMemberUpdateAt() const { return m_nMemberUpdateAt; }
    void setMemberUpdateAt(uint32_t v) { m_nMemberUpdateAt = v; }
    // A reference into the team: changes made through it appear in the next toJson, and it must
    // not outlive the team.
    Json::Value &getServerCustom() { return m_serverCustom; }
    void setServerCustom(const Json::Value &v) { m_serverCustom = v; }
    Json::Value &getCustom() { return m_custom; }
    void setCustom(const Json::Value &v) { m_custom = v; }
    std::string getHeadInfo() const { return m_strHeadInfo; }
    void setHeadInfo(const std::string &v) { m_strHeadInfo = v; }
    bool getValid() const { return m_bValid; }
    void setValid(bool v) { m_bValid = v; }
    int32_t getMemberCounts() const { return m_nMemberCounts; }
    void setMemberCounts(int32_t v) { m_nMemberCounts = v; }
    int32_t getInviteRule() const { return m_nInviteRule; }
    void setInviteRule(int32_t v) { m_nInviteRule = v; }
    bool getEnableMemberInvite() const { return m_bEnableMemberInvite; }
    void setEnableMemberInvite(bool v) { m_bEnableMemberInvite = v; }
    uint32_t getMaxAdminCounts() const { return m_nMaxAdminCounts; }
    void setMaxAdminCounts(uint32_t v) { m_nMaxAdminCounts = v; }
    std::string getTaskmngId() const { return m_strTaskmngId; }
    void setTaskmngId(const std::string &v) { m_strTaskmngId = v; }

private:
    std::string m_strTeamId;
    // Without a setter this stays empty on a team built by setters alone, and mergeAppkey then
    // passes an empty app key.
    std::string m_strAppKey;
    std::string m_strType;
    std::string m_strName;
    std::string m_strIntro;
    std::string m_strAnnouncement;
    std::string m_strJoinMode;
    std::string m_strOwner;
    std::string m_strOwnerApp;
    std::string m_strTag;
    int32_t m_nLevel = 0;
    kxjson::Number32 m_nCreateAt;
    kxjson::Number32 m_nUpdateAt;
    kxjson::Number32 m_nMemberUpdateAt;
    Json::Value m_serverCustom;
    Json::Value m_custom;
    std::string m_strHeadInfo;
    // A new team counts as valid until getFromJson or setValid says otherwise.
    bool m_bValid = true;
    int32_t m_nMemberCounts = 0;
    int32_t m_nInviteRule = 0;
    bool m_bEnableMemberInvite = false;
    // Unsigned through its accessors, like the times, whereas m_nMemberCounts is a plain int32_t
    // that toJson writes as a signed number.
    kxjson::Number32 m_nMaxAdminCounts;
    std::string m_strTaskmngId;
};
