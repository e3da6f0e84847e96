#pragma once

#include "runtime/KxCore2Global.h"
#include "teams/CBulletinParam.h"
#include "teams/TeamCommandParams.h"

#include <json/json.h>

#include <cstdint>
#include <list>

// 50 "add_team_bulletin": a new bulletin, under "team_bulletin". Read back (a notice body), the
// bulletin belongs to the team "id" and the user "from", whatever the nested object says.
class KXCORE2_EXPORT CBulletinAddParam : public CTeamActionParam
{
public:
    CBulletinAddParam();
    CBulletinAddParam(const CBulletinAddParam &other);
    CBulletinAddParam &operator=(const CBulletinAddParam &other);
    ~CBulletinAddParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    CBulletinParam &getBulletininfo() { return m_bulletin; }
    void setBulletinInfo(const CBulletinParam &bulletin) { m_bulletin = bulletin; }

private:
    template <typename F> void fields(F &f);

    CBulletinParam m_bulletin;
};

// 51 "update_team_bulletin": the same shape; the bulletin id names the one changed.
class KXCORE2_EXPORT CBulletinUpdateParam : public CBulletinAddParam
{
public:
    CBulletinUpdateParam();
    CBulletinUpdateParam(const CBulletinUpdateParam &other);
    CBulletinUpdateParam &operator=(const CBulletinUpdateParam &other);
    ~CBulletinUpdateParam() override;
};

// 52 "remove_team_bulletin": the ids under "bulletins".
class KXCORE2_EXPORT CBulletinRemoveParam : public CTeamActionParam
{
public:
    CBulletinRemoveParam();
    CBulletinRemoveParam(const CBulletinRemoveParam &other);
    CBulletinRemoveParam &operator=(const CBulletinRemoveParam &other);
    ~CBulletinRemoveParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::list<int32_t> &getBulletinIds() { return m_listBulletinIds; }
    void setBulletinIds(const std::list<int32_t> &ids) { m_listBulletinIds = ids; }

private:
    template <typename F> void fields(F &f);

    std::list<int32_t> m_listBulletinIds;
};

// 53 "get_team_bulletin_list": one page of the team's bulletins, newest first.
class KXCORE2_EXPORT CBulletinGetListParam : public CTeamPagedParam
{
public:
    CBulletinGetListParam();
    CBulletinGetListParam(const CBulletinGetListParam &other);
    CBulletinGetListParam &operator=(const CBulletinGetListParam &other);
    ~CBulletinGetListParam() override;
};
