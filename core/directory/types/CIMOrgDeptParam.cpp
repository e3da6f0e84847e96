/*
 * Implements the department's copy as one whole assignment, so a newly added field needs no change
 * here.
 */
#include "directory/types/CIMOrgDeptParam.h"

void CIMOrgDeptParam::clone(CIMOrgDeptParam &other)
{
    *this = other;
}
