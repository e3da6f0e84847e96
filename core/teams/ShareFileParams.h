#pragma once

#include "runtime/KxCore2Global.h"
#include "teams/CShareFileParam.h"
#include "teams/TeamCommandParams.h"

#include <json/json.h>

#include <cstdint>
#include <list>
#include <string>

// 70 "add_team_sharefile": a file uploaded for the team, under "team_sharefile"; "fName" is the
// uploader's nick name. Read back (a notice body), the file belongs to the team "id" and the
// user "from", whatever the nested object says.
class KXCORE2_EXPORT CShareFileAddParam : public CTeamActionParam
{
public:
    CShareFileAddParam();
    CShareFileAddParam(const CShareFileAddParam &other);
    CShareFileAddParam &operator=(const CShareFileAddParam &other);
    ~CShareFileAddParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getFromNick() const { return m_strFromNick; }
    void setFromNick(const std::string &v) { m_strFromNick = v; }
    CShareFileParam &getShareFileinfo() { return m_shareFile; }
    void setShareFileInfo(const CShareFileParam &file) { m_shareFile = file; }

private:
    template <typename F> void fields(F &f);

    std::string m_strFromNick;
    CShareFileParam m_shareFile;
};

// 71 "remove_team_sharefile": the ids under "sharefiles".
class KXCORE2_EXPORT CShareFileRemoveParam : public CTeamActionParam
{
public:
    CShareFileRemoveParam();
    CShareFileRemoveParam(const CShareFileRemoveParam &other);
    CShareFileRemoveParam &operator=(const CShareFileRemoveParam &other);
    ~CShareFileRemoveParam() override;

    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getFromNick() const { return m_strFromNick; }
    void setFromNick(const std::string &v) { m_strFromNick = v; }
    std::list<int32_t> &getShareFileIds() { return m_listShareFileIds; }
    void setShareFileIds(const std::list<int32_t> &ids) { m_listShareFileIds = ids; }

private:
    template <typename F> void fields(F &f);

    std::string m_strFromNick;
    std::list<int32_t> m_listShareFileIds;
};

// 72 "get_team_sharefile_list": one page of the team's shared files.
class KXCORE2_EXPORT CShareFileGetListParam : public CTeamPagedParam
{
public:
    CShareFileGetListParam();
    CShareFileGetListParam(const CShareFileGetListParam &other);
    CShareFileGetListParam &operator=(const CShareFileGetListParam &other);
    ~CShareFileGetListParam() override;
};
