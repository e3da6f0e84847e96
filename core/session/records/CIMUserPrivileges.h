/*
 * Keeps the user's permissions as plain flags, two limits and a list of application texts. A new
 * object starts with the constructor's defaults, getFromJson() overlays what the reply contains,
 * and the accessors read or change single fields. Nothing here enforces a permission or ties one
 * field to another; callers must test the flags themselves.
 */
#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <list>
#include <string>

// What the signed-in user may do, from the login reply's "app_access" object.
class KXCORE2_EXPORT CIMUserPrivileges : public CIMCmdBaseResponse
{
public:
    CIMUserPrivileges();
    CIMUserPrivileges(const CIMUserPrivileges &other);
    CIMUserPrivileges &operator=(const CIMUserPrivileges &other);
    ~CIMUserPrivileges() override;

    // Absent keys leave their fields unchanged; a flag is true only for the text "1".
    bool getFromJson(const Json::Value &value) override;

    bool getEmailAccess() const { return m_bEmailAccess; }
    void setEmailAccess(bool on) { m_bEmailAccess = on; }
    // Starts as false, so access needs a "1" from the reply or a call of the setter.
    bool getEmployZoneAccess() const { return m_bEmployZoneAccess; }
    void setEmployZoneAccess(bool on) { m_bEmployZoneAccess = on; }
    bool getFileAccess() const { return m_bFileAccess; }
    void setFileAccess(bool on) { m_bFileAccess = on; }
    // 20 until a reply or the setter changes it; 0 also results from a reply text that is not a
    // number.
    int getFileLimit() const { return m_nFileLimit; }
    // Stored as given, with no range check, so a negative limit is kept.
    void setFileLimit(int limit) { m_nFileLimit = limit; }
    bool getGroupAccess() const { return m_bGroupAccess; }
    void setGroupAccess(bool on) { m_bGroupAccess = on; }
    // 1000 by default, with the same rule for unreadable text as the file limit.
    int getGroupLimit() const { return m_nGroupLimit; }
    void setGroupLimit(int limit) { m_nGroupLimit = limit; }
    bool getGroupWithDeptAccess() const { return m_bGroupWithDeptAccess; }
    void setGroupWithDeptAccess(bool on) { m_bGroupWithDeptAccess = on; }
    bool getImageAccess() const { return m_bImageAccess; }
    void setImageAccess(bool on) { m_bImageAccess = on; }
    bool getImageSaveAccess() const { return m_bImageSaveAccess; }
    void setImageSaveAccess(bool on) { m_bImageSaveAccess = on; }
    // Off until the server grants it.
    bool getGroupCrossApp() const { return m_bGroupCrossApp; }
    void setGroupCrossApp(bool on) { m_bGroupCrossApp = on; }
    // Gives the live list, not a copy: changes through it alter this object, and a later
    // getFromJson() can replace the contents and invalidate iterators.
    std::list<std::string> &getCrossGroupApps() { return m_crossGroupApps; }
    void setCrossGroupApps(const std::list<std::string> &apps) { m_crossGroupApps = apps; }

private:
    // The flags have no initializers here; the constructor sets each one, and a new flag must be
    // added there as well as to the key table.
    bool m_bEmailAccess;
    bool m_bEmployZoneAccess;
    bool m_bFileAccess;
    int m_nFileLimit;
    bool m_bGroupAccess;
    int m_nGroupLimit;
    bool m_bGroupWithDeptAccess;
    bool m_bImageAccess;
    bool m_bImageSaveAccess;
    bool m_bGroupCrossApp;
    std::list<std::string> m_crossGroupApps;
};
