#pragma once

#include "directory/types/OrgValueFields.h"
#include "runtime/KxCore2Global.h"

#include <QString>

// A user's card: the 28 texts in the order of the tb_vcard_user columns.
class KXCORE2_EXPORT CIMVCardParam
{
public:
    CIMVCardParam() = default;
    CIMVCardParam(const CIMVCardParam &other) = default;
    CIMVCardParam &operator=(const CIMVCardParam &other) = default;

    KX_VCARD_TEXTS(KX_ORG_TEXT_ACCESSORS)

    void clone(CIMVCardParam &other);

private:
    KX_VCARD_TEXTS(KX_ORG_TEXT_MEMBER)
};

// The contact extras of a user's contactExtras JSON: "short_tel", "short_phone", "address".
class KXCORE2_EXPORT CIMOrgContactsExtras
{
public:
    CIMOrgContactsExtras() = default;
    CIMOrgContactsExtras(const CIMOrgContactsExtras &other) = default;
    CIMOrgContactsExtras &operator=(const CIMOrgContactsExtras &other) = default;

    QString shortTel;
    QString shortPhone;
    QString address;
};
