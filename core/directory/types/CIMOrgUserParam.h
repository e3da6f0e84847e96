#pragma once

#include "directory/types/OrgValueFields.h"
#include "runtime/KxCore2Global.h"

#include <QString>

// The seven texts the import pools, in the cache's order: FIELD(name, SetterSuffix).
#define KX_ORG_USER_POOLED_TEXTS(FIELD)                                                            \
    FIELD(companyname, Companyname)                                                                \
    FIELD(companynumber, Companynumber)                                                            \
    FIELD(departmentname, Departmentname)                                                          \
    FIELD(departmentnumber, Departmentnumber)                                                      \
    FIELD(manager, Manager)                                                                        \
    FIELD(position, Position)                                                                      \
    FIELD(positionname, Positionname)

// Seven texts of a user that many users share while an import runs, pointing into the import's
// pool; the cache owns nothing and is valid only while that pool lives.
class KXCORE2_EXPORT CIMOrgUserCache
{
public:
    QString *companyname = nullptr;
    QString *companynumber = nullptr;
    QString *departmentname = nullptr;
    QString *departmentnumber = nullptr;
    QString *manager = nullptr;
    QString *position = nullptr;
    QString *positionname = nullptr;
};

// One user of the directory: the 26 texts in the order of the tb_org_user columns (without
// dispFlag), and the import's pooled-text cache.
class KXCORE2_EXPORT CIMOrgUserParam
{
public:
    CIMOrgUserParam() = default;
    CIMOrgUserParam(const CIMOrgUserParam &other) = default;
    CIMOrgUserParam &operator=(const CIMOrgUserParam &other) = default;

    KX_ORG_USER_TEXTS(KX_ORG_TEXT_ACCESSORS)
    CIMOrgUserCache getCache() const { return m_cache; }
    void setCache(const CIMOrgUserCache &cache) { m_cache = cache; }

    // Copies the 26 texts; the cache stays as it is.
    void clone(CIMOrgUserParam &other);

private:
    // The import binds the texts of its users in place when it writes them.
    friend class CIMOrgHandler;

    KX_ORG_USER_TEXTS(KX_ORG_TEXT_MEMBER)
    CIMOrgUserCache m_cache;
};
