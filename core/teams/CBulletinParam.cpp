#include "teams/CBulletinParam.h"

#include "teams/TeamJsonFields.h"

CBulletinParam::CBulletinParam() = default;
CBulletinParam::CBulletinParam(const CBulletinParam &other) = default;
CBulletinParam &CBulletinParam::operator=(const CBulletinParam &other) = default;
CBulletinParam::~CBulletinParam() = default;

template <typename F> void CBulletinParam::fields(F &f)
{
    f.integer("bulletin_id", m_nBulletinId);
    f.text("team_id", m_strTeamAccount);
    f.text("account", m_strUserAccount);
    f.text("subject", m_strSubject);
    f.text("content", m_strContent);
    f.text("tag", m_strTag);
    // The server's status is not taken: a bulletin read from JSON stays active.
    f.written("status", m_nStatus);
    f.integer("created_at", m_nCreateAt);
    f.integer("updated_at", m_nUpdateAt);
}

TEAMJSON_FIELDS_IO(CBulletinParam)
