/*
 * Copies a card's texts by expanding the same list that declares its members.
 */
#include "directory/types/CIMVCardParam.h"

void CIMVCardParam::clone(CIMVCardParam &other)
{
    KX_VCARD_TEXTS(KX_ORG_TEXT_COPY)
}
