/*
 * Lists the JSON fields of the commands that add, remove and list a team's shared files. Adding
 * and removing extend the fields of CTeamActionParam and get their JSON methods from
 * TEAMJSON_FIELDS_IO. The list request adds nothing and inherits the JSON methods of
 * CTeamPagedParam.
 */
#include "teams/ShareFileParams.h"

#include "teams/TeamJsonFields.h"

CShareFileAddParam::CShareFileAddParam() = default;
CShareFileAddParam::CShareFileAddParam(const CShareFileAddParam &other) = default;
CShareFileAddParam &CShareFileAddParam::operator=(const CShareFileAddParam &other) = default;
CShareFileAddParam::~CShareFileAddParam() = default;

template <typename F> void CShareFileAddParam::fields(F &f)
{
    CTeamActionParam::fields(f);
    f.text("fName", m_strFromNick);
    f.record("team_sharefile", m_shareFile);
    // Read back, the record belongs to this command's team and user, whatever it said itself.
    f.onRead([this] {
        // Placed after the record, whose own reading would overwrite these two. With id 7 outside
        // and team_id 9 inside, the file ends up with 7.
        m_shareFile.setTeamAccount(getTeamId());
        m_shareFile.setUserAccount(getFrom());
    });
}

TEAMJSON_FIELDS_IO(CShareFileAddParam)

CShareFileRemoveParam::CShareFileRemoveParam() = default;
CShareFileRemoveParam::CShareFileRemoveParam(const CShareFileRemoveParam &other) = default;
CShareFileRemoveParam &CShareFileRemoveParam::operator=(const CShareFileRemoveParam &other)
    = default;
CShareFileRemoveParam::~CShareFileRemoveParam() = default;

template <typename F> void CShareFileRemoveParam::fields(F &f)
{
    CTeamActionParam::fields(f);
    f.text("fName", m_strFromNick);
    // Files are named by id alone: removing 3 and 5 sends those two integers.
    f.integers("sharefiles", m_listShareFileIds);
}

TEAMJSON_FIELDS_IO(CShareFileRemoveParam)

CShareFileGetListParam::CShareFileGetListParam() = default;
CShareFileGetListParam::CShareFileGetListParam(const CShareFileGetListParam &other) = default;
CShareFileGetListParam &CShareFileGetListParam::operator=(const CShareFileGetListParam &other)
    = default;
CShareFileGetListParam::~CShareFileGetListParam() = default;
