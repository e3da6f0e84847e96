/*
 * Fills the user's permissions from a JSON object whose values are read as texts. Two tables tie
 * keys to fields, one for flags and one for limits, and a loop over each assigns those that are
 * present; the list of applications is read last. Fields are written directly, so a failure
 * part-way leaves a mix of new and earlier values.
 */
#include "session/records/CIMUserPrivileges.h"

#include "runtime/CUtil.h"
#include "session/json/KxJsonRead.h"

#include <QByteArray>

#include <vector>

// These values hold until a reply carries the matching key, so they decide what a user may do when
// the server says nothing.
CIMUserPrivileges::CIMUserPrivileges()
    : m_bEmailAccess(true), m_bEmployZoneAccess(false), m_bFileAccess(true), m_nFileLimit(20),
      m_bGroupAccess(true), m_nGroupLimit(1000), m_bGroupWithDeptAccess(false),
      m_bImageAccess(true), m_bImageSaveAccess(true), m_bGroupCrossApp(false)
{
}

CIMUserPrivileges::CIMUserPrivileges(const CIMUserPrivileges &other) = default;
CIMUserPrivileges &CIMUserPrivileges::operator=(const CIMUserPrivileges &other) = default;
CIMUserPrivileges::~CIMUserPrivileges() = default;

bool CIMUserPrivileges::getFromJson(const Json::Value &value)
{
    struct Flag
    {
        const char *key;
        // A pointer to member lets the loop assign through this->*field, so a new flag needs only
        // a table row and a field.
        bool CIMUserPrivileges::*field;
    };
    static const Flag kFlags[] = {
        {"EMAIL_ACCESS", &CIMUserPrivileges::m_bEmailAccess},
        {"EMPLOYEE_ZONE_ACCESS", &CIMUserPrivileges::m_bEmployZoneAccess},
        {"FILE_ACCESS", &CIMUserPrivileges::m_bFileAccess},
        {"GROUP_ACCESS", &CIMUserPrivileges::m_bGroupAccess},
        {"GROUP_WITH_DEPART_ACCESS", &CIMUserPrivileges::m_bGroupWithDeptAccess},
        {"IMAGE_ACCESS", &CIMUserPrivileges::m_bImageAccess},
        {"IMAGE_SAVE_ACCESS", &CIMUserPrivileges::m_bImageSaveAccess},
        {"GROUP_CROSS_APP", &CIMUserPrivileges::m_bGroupCrossApp},
    };
    struct Limit
    {
        const char *key;
        int CIMUserPrivileges::*field;
    };
    static const Limit kLimits[] = {
        {"FILE_LIMIT", &CIMUserPrivileges::m_nFileLimit},
        {"GROUP_LIMIT", &CIMUserPrivileges::m_nGroupLimit},
    };
    // A malformed object is reported by false rather than by an exception that a caller
    // might not expect; what was read before stays.
    try {
        // With the key present, a text other than "1", such as "0" or "true", switches the flag
        // off, even one that starts as true.
        for (const Flag &flag : kFlags)
            if (value.isMember(flag.key))
                this->*flag.field = kxjson::text(value, flag.key) == "1";
        for (const Limit &limit : kLimits) {
            if (value.isMember(limit.key)) {
                bool ok = false;
                const int n = QByteArray::fromStdString(kxjson::text(value, limit.key)).toInt(&ok, 10);
                // A limit that is present but not a whole number in int range becomes 0 and does
                // not fall back to its default: "50" gives 50, "abc" gives 0, an absent FILE_LIMIT
                // leaves 20.
                this->*limit.field = ok ? n : 0;
            }
        }
        // Read as text even when absent: the list then holds one empty text.
        std::vector<std::string> pieces;
        CUtil::splitString(kxjson::text(value, "GROUP_CROSS_KEYLIST"), ",", pieces);
        // assign() replaces the old list, so entries of two replies do not mix.
        if (!pieces.empty())
            m_crossGroupApps.assign(pieces.begin(), pieces.end());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
