/*
 * Reads and writes bodies that carry one bulletin or shared file, or a list of them. The single
 * bodies hand the whole value to the record they hold, so its keys sit at the top level. The list
 * bodies walk a field list, and each array element is read by a record of its own.
 */
#include "teams/TeamReplyBodies.h"

#include "teams/TeamJsonFields.h"

CMessageBulletin::CMessageBulletin() = default;
CMessageBulletin::CMessageBulletin(const CMessageBulletin &other) = default;
CMessageBulletin &CMessageBulletin::operator=(const CMessageBulletin &other) = default;
CMessageBulletin::~CMessageBulletin() = default;

bool CMessageBulletin::getFromJson(const Json::Value &value)
{
    m_bulletin.getFromJson(value);
    // True even if the bulletin refused the value; its result is not passed on.
    return true;
}

void CMessageBulletin::toJson(Json::Value &value)
{
    m_bulletin.toJson(value);
}

CMessageBulletinList::CMessageBulletinList() = default;
CMessageBulletinList::CMessageBulletinList(const CMessageBulletinList &other) = default;
CMessageBulletinList &CMessageBulletinList::operator=(const CMessageBulletinList &other) = default;
CMessageBulletinList::~CMessageBulletinList() = default;

template <typename F> void CMessageBulletinList::fields(F &f)
{
    // Replaces the old list. An element its record cannot read still adds an entry, so three
    // elements give three bulletins. An empty list is written as null.
    f.records("bulletinlist", m_listBulletins);
    // Taken as sent and not compared with the list: two bulletins with a count of 40 keep both
    // values.
    f.number("totalcounts", m_nTotalCounts);
    f.text("team_id", m_strTeamId);
}

TEAMJSON_FIELDS_IO(CMessageBulletinList)

CMessageShareFile::CMessageShareFile() = default;
CMessageShareFile::CMessageShareFile(const CMessageShareFile &other) = default;
CMessageShareFile &CMessageShareFile::operator=(const CMessageShareFile &other) = default;
CMessageShareFile::~CMessageShareFile() = default;

bool CMessageShareFile::getFromJson(const Json::Value &value)
{
    m_shareFile.getFromJson(value);
    return true;
}

void CMessageShareFile::toJson(Json::Value &value)
{
    m_shareFile.toJson(value);
}

CMessageShareFileList::CMessageShareFileList() = default;
CMessageShareFileList::CMessageShareFileList(const CMessageShareFileList &other) = default;
CMessageShareFileList &CMessageShareFileList::operator=(const CMessageShareFileList &other)
    = default;
CMessageShareFileList::~CMessageShareFileList() = default;

template <typename F> void CMessageShareFileList::fields(F &f)
{
    f.records("sharefilelist", m_listShareFiles);
    f.number("totalcounts", m_nTotalCounts);
    f.text("team_id", m_strTeamId);
}

TEAMJSON_FIELDS_IO(CMessageShareFileList)
