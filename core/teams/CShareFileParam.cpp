/*
 * Ties each JSON key of a shared file to its member once, in fields, which the getFromJson and
 * toJson supplied by TEAMJSON_FIELDS_IO both run.
 */
#include "teams/CShareFileParam.h"

#include "teams/TeamJsonFields.h"

CShareFileParam::CShareFileParam() = default;
CShareFileParam::CShareFileParam(const CShareFileParam &other) = default;
CShareFileParam &CShareFileParam::operator=(const CShareFileParam &other) = default;
CShareFileParam::~CShareFileParam() = default;

// Not const, since a reading F assigns to the members it is handed.
template <typename F> void CShareFileParam::fields(F &f)
{
    f.number("sharefile_id", m_nShareFileId);
    // The JSON key is team_id, although the accessors speak of a team account.
    f.text("team_id", m_strTeamAccount);
    f.text("account", m_strUserAccount);
    f.text("accountApp", m_strUserApp);
    f.text("task_id", m_strTaskId);
    f.text("file_name", m_strFileName);
    f.number("file_size", m_nFileSize);
    f.number("expire_time", m_nExpireTime);
    // The server's status is not taken: a file read from JSON stays active.
    f.written("status", m_nStatus);
    f.number("created_at", m_nCreateAt);
    f.number("updated_at", m_nUpdateAt);
}

TEAMJSON_FIELDS_IO(CShareFileParam)
