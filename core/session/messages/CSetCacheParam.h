#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <json/json.h>

#include <list>
#include <map>
#include <string>

// The signed-in user's notification settings as the server keeps them ("setCache"): muted
// teams and service numbers with their mute texts, push switches, a quiet period, flags.
class KXCORE2_EXPORT CSetCacheParam : public CIMCmdBaseParam
{
public:
    using MuteMap = std::map<std::string, std::string>;

    CSetCacheParam();
    CSetCacheParam(const CSetCacheParam &other);
    CSetCacheParam &operator=(const CSetCacheParam &other);
    ~CSetCacheParam() override;

    // False when a member has a type its field cannot take (a text in "timestamp", an array
    // for "group_id", ...): such a record must not be applied. The record is then partly read.
    bool getFromJson(const Json::Value &value) override;
    // An empty "from" becomes "pc", also in the record; an empty map writes no member.
    void toJson(Json::Value &value) override;

    int getTimeStamp() const { return m_nTimeStamp; }
    void setTimeStamp(int v) { m_nTimeStamp = v; }
    std::string getFrom() const { return m_strFrom; }
    void setFrom(const std::string &v) { m_strFrom = v; }
    int getMuteStart() const { return m_nMuteStart; }
    void setMuteStart(int v) { m_nMuteStart = v; }
    int getMuteEnd() const { return m_nMuteEnd; }
    void setMuteEnd(int v) { m_nMuteEnd = v; }
    bool getPushPlain() const { return m_bPushPlain; }
    void setPushPlain(bool v) { m_bPushPlain = v; }
    bool getPushVoice() const { return m_bPushVoice; }
    void setPushVoice(bool v) { m_bPushVoice = v; }
    bool getPushShake() const { return m_bPushShake; }
    void setPushShake(bool v) { m_bPushShake = v; }
    bool getGroupInviteConfirm() const { return m_bGroupInviteConfirm; }
    void setGroupInviteConfirm(bool v) { m_bGroupInviteConfirm = v; }
    bool getVibrateIgnore() const { return m_bVibrateIgnore; }
    void setVibrateIgnore(bool v) { m_bVibrateIgnore = v; }
    MuteMap &getGroups() { return m_groups; }
    void setGroups(const MuteMap &v) { m_groups = v; }
    MuteMap &getServiceNos() { return m_serviceNos; }
    void setServiceNos(const MuteMap &v) { m_serviceNos = v; }

private:
    MuteMap m_groups;
    MuteMap m_serviceNos;
    int m_nTimeStamp = 0;
    std::string m_strFrom;
    int m_nMuteStart = 0;
    int m_nMuteEnd = 0;
    bool m_bPushPlain = false;
    bool m_bPushVoice = false;
    bool m_bPushShake = false;
    bool m_bGroupInviteConfirm = false;
    bool m_bVibrateIgnore = false;
};

// Team mute changes: the teams muted and unmuted.
class KXCORE2_EXPORT CSetPushInfoParam : public CIMCmdBaseParam
{
public:
    using IdList = std::list<std::string>;

    CSetPushInfoParam();
    CSetPushInfoParam(const CSetPushInfoParam &other);
    CSetPushInfoParam &operator=(const CSetPushInfoParam &other);
    ~CSetPushInfoParam() override;

    bool getFromJson(const Json::Value &value) override;
    // Each array only when its list is not empty.
    void toJson(Json::Value &value) override;

    IdList &getMuteAdded() { return m_muteAdded; }
    // Appends the ids.
    void setMuteAdded(const IdList &v)
    {
        m_muteAdded.insert(m_muteAdded.end(), v.begin(), v.end());
    }
    IdList &getMuteDeleted() { return m_muteDeleted; }
    // Appends the ids.
    void setMuteDeleted(const IdList &v)
    {
        m_muteDeleted.insert(m_muteDeleted.end(), v.begin(), v.end());
    }

private:
    IdList m_muteAdded;
    IdList m_muteDeleted;
};
