#include "teams/BulletinParams.h"

#include "teams/TeamJsonFields.h"

CBulletinAddParam::CBulletinAddParam() = default;
CBulletinAddParam::CBulletinAddParam(const CBulletinAddParam &other) = default;
CBulletinAddParam &CBulletinAddParam::operator=(const CBulletinAddParam &other) = default;
CBulletinAddParam::~CBulletinAddParam() = default;

template <typename F> void CBulletinAddParam::fields(F &f)
{
    CTeamActionParam::fields(f);
    f.record("team_bulletin", m_bulletin);
    // Read back, the record belongs to this command's team and user, whatever it said itself.
    f.onRead([this] {
        m_bulletin.setTeamAccount(getTeamId());
        m_bulletin.setUserAccount(getFrom());
    });
}

TEAMJSON_FIELDS_IO(CBulletinAddParam)

CBulletinUpdateParam::CBulletinUpdateParam() = default;
CBulletinUpdateParam::CBulletinUpdateParam(const CBulletinUpdateParam &other) = default;
CBulletinUpdateParam &CBulletinUpdateParam::operator=(const CBulletinUpdateParam &other) = default;
CBulletinUpdateParam::~CBulletinUpdateParam() = default;

CBulletinRemoveParam::CBulletinRemoveParam() = default;
CBulletinRemoveParam::CBulletinRemoveParam(const CBulletinRemoveParam &other) = default;
CBulletinRemoveParam &CBulletinRemoveParam::operator=(const CBulletinRemoveParam &other) = default;
CBulletinRemoveParam::~CBulletinRemoveParam() = default;

template <typename F> void CBulletinRemoveParam::fields(F &f)
{
    CTeamActionParam::fields(f);
    f.integers("bulletins", m_listBulletinIds);
}

TEAMJSON_FIELDS_IO(CBulletinRemoveParam)

CBulletinGetListParam::CBulletinGetListParam() = default;
CBulletinGetListParam::CBulletinGetListParam(const CBulletinGetListParam &other) = default;
CBulletinGetListParam &CBulletinGetListParam::operator=(const CBulletinGetListParam &other)
    = default;
CBulletinGetListParam::~CBulletinGetListParam() = default;
