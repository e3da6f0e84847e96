/*
 * Copies a user's texts through the shared field list, so a row added there is copied too.
 */
#include "directory/types/CIMOrgUserParam.h"

void CIMOrgUserParam::clone(CIMOrgUserParam &other)
{
    KX_ORG_USER_TEXTS(KX_ORG_TEXT_COPY)
}
