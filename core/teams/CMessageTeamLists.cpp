/*
 * Turns three team list messages to and from JSON, each a list of records plus a few plain
 * members. The two templates do the list work: a read empties the list and refills it through each
 * record's getFromJson, a write gathers each record's toJson into an array. A getFromJson catches
 * standard exceptions and returns false, and what was assigned before the throw stays in the
 * object.
 */
#include "teams/CMessageTeamLists.h"

#include "session/json/KxJsonRead.h"

namespace {

// Reads every element of an array member into a new record; the element's own result is not
// checked (a partly read record is still listed).
template <typename Record>
void readRecords(const Json::Value &value, const char *key, std::list<Record> &out)
{
    // Cleared before the lookup, so the old records are gone even when the lookup throws, as it
    // does on a value that is neither an object nor null.
    out.clear();
    const Json::Value &array = value[key];
    // A missing or null member has size 0, so the list just stays empty.
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
        Record record;
        record.getFromJson(array[i]);
        out.push_back(record);
    }
}

// An empty list stays null on the wire. The member is replaced, never appended to: the object
// may already carry one (a reply written back, a second write).
template <typename Record>
void writeRecords(Json::Value &value, const char *key, std::list<Record> &records)
{
    Json::Value array;
    for (Record &record : records) {
        // Starts as an object, so a record that writes no members goes out as {} and not as null.
        Json::Value object(Json::objectValue);
        record.toJson(object);
        array.append(object);
    }
    value[key] = array;
}

} // namespace

CMessageTeamMembers::CMessageTeamMembers() = default;
CMessageTeamMembers::CMessageTeamMembers(const CMessageTeamMembers &other) = default;
CMessageTeamMembers &CMessageTeamMembers::operator=(const CMessageTeamMembers &other) = default;
CMessageTeamMembers::~CMessageTeamMembers() = default;

bool CMessageTeamMembers::getFromJson(const Json::Value &value)
{
    try {
        m_strTeamId = kxjson::text(value, "team_id");
        m_strTimeTag = kxjson::text(value, "timetag");
        // Read last: if the list throws, the new team id and time tag are already stored.
        readRecords(value, "memberlist", m_members);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void CMessageTeamMembers::toJson(Json::Value &value)
{
    writeRecords(value, "memberlist", m_members);
    value["team_id"] = m_strTeamId;
    value["timetag"] = m_strTimeTag;
}

CMessageTeamSearchList::CMessageTeamSearchList() = default;
CMessageTeamSearchList::CMessageTeamSearchList(const CMessageTeamSearchList &other) = default;
CMessageTeamSearchList &
CMessageTeamSearchList::operator=(const CMessageTeamSearchList &other) = default;
CMessageTeamSearchList::~CMessageTeamSearchList() = default;

bool CMessageTeamSearchList::getFromJson(const Json::Value &value)
{
    try {
        // Read first: if this throws, the total keeps its earlier value.
        readRecords(value, "teamlist", m_teams);
        m_nTotalCounts = kxjson::integer(value, "totalcounts");
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void CMessageTeamSearchList::toJson(Json::Value &value)
{
    writeRecords(value, "teamlist", m_teams);
    value["totalcounts"] = m_nTotalCounts;
}

CMessageTeamList::CMessageTeamList() = default;
CMessageTeamList::CMessageTeamList(const CMessageTeamList &other) = default;
CMessageTeamList &CMessageTeamList::operator=(const CMessageTeamList &other) = default;
CMessageTeamList::~CMessageTeamList() = default;

bool CMessageTeamList::getFromJson(const Json::Value &value)
{
    try {
        readRecords(value, "teamlist", m_teams);
        m_strTimeTag = kxjson::text(value, "timetag");
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
