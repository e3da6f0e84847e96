/*
 * Translates a team between its members and one flat JSON object, with the same set of keys in
 * both directions. Reading goes through the teamjson helpers, while writing assigns straight into
 * the value passed in. mergeAppkey is a separate step that comes after reading, as it needs the
 * owner and the app key that getFromJson fills.
 */
#include "teams/CTeamParam.h"

#include "models/CIMJid.h"
#include "teams/TeamJson.h"

#include <QString>

CTeamParam::CTeamParam() = default;
CTeamParam::CTeamParam(const CTeamParam &other) = default;
CTeamParam &CTeamParam::operator=(const CTeamParam &other) = default;
CTeamParam::~CTeamParam() = default;

bool CTeamParam::getFromJson(const Json::Value &value)
{
    // A refused value returns before any member is touched, so the team keeps what it held.
    if (!teamjson::readable(value))
        return false;
    m_strTeamId = teamjson::text(value, "team_id");
    m_strAppKey = teamjson::text(value, "app_key");
    m_strType = teamjson::text(value, "type");
    m_strName = teamjson::text(value, "name");
    m_strIntro = teamjson::text(value, "intro");
    m_strAnnouncement = teamjson::text(value, "announcement");
    m_strJoinMode = teamjson::text(value, "join_mode");
    m_strOwner = teamjson::text(value, "owner");
    m_strOwnerApp = teamjson::text(value, "ownerApp");
    m_strTag = teamjson::text(value, "tag");
    teamjson::integer(value, "level", m_nLevel);
    teamjson::integer(value, "member_num", m_nMemberCounts);
    teamjson::integer(value, "created_at", m_nCreateAt);
    teamjson::integer(value, "updated_at", m_nUpdateAt);
    teamjson::integer(value, "member_updated_at", m_nMemberUpdateAt);
    // This key must stay spelled exactly as in toJson, or a team written by one would lose this
    // value when read by the other.
    m_serverCustom = teamjson::value(value, "server_sustom");
    m_custom = teamjson::value(value, "custom");
    m_strHeadInfo = teamjson::text(value, "headinfo");
    // After a successful read the flag is what this call returned, no longer the initial true.
    m_bValid = teamjson::boolean(value, "valid");
    teamjson::integer(value, "inviterule", m_nInviteRule);
    m_bEnableMemberInvite = teamjson::boolean(value, "enable_member_invite");
    teamjson::integer(value, "max_admin_count", m_nMaxAdminCounts);
    m_strTaskmngId = teamjson::text(value, "taskmng_id");
    return true;
}

void CTeamParam::toJson(Json::Value &value)
{
    value["team_id"] = m_strTeamId;
    value["app_key"] = m_strAppKey;
    value["type"] = m_strType;
    value["name"] = m_strName;
    value["intro"] = m_strIntro;
    value["announcement"] = m_strAnnouncement;
    value["join_mode"] = m_strJoinMode;
    value["owner"] = m_strOwner;
    value["ownerApp"] = m_strOwnerApp;
    value["level"] = m_nLevel;
    value["member_num"] = m_nMemberCounts;
    // The 32-bit fields go out as they were read, signed or unsigned.
    value["created_at"] = m_nCreateAt.json();
    value["updated_at"] = m_nUpdateAt.json();
    value["member_updated_at"] = m_nMemberUpdateAt.json();
    // Both custom trees are copied whole; a team that was never given one writes null here.
    value["server_sustom"] = m_serverCustom;
    value["custom"] = m_custom;
    value["headinfo"] = m_strHeadInfo;
    value["inviterule"] = m_nInviteRule;
    value["valid"] = m_bValid;
    value["enable_member_invite"] = m_bEnableMemberInvite;
    value["tag"] = m_strTag;
    value["max_admin_count"] = m_nMaxAdminCounts.json();
    value["taskmng_id"] = m_strTaskmngId;
}

void CTeamParam::mergeAppkey()
{
    // The second argument is the team's m_strAppKey, not m_strOwnerApp. The result replaces
    // m_strOwner, so a later toJson writes the merged form.
    m_strOwner = CIMJid::mergeUserId(QString::fromStdString(m_strOwner),
                                        QString::fromStdString(m_strAppKey))
                     .toStdString();
}
