/*
 * Copies a task's shared fields in one base-class assignment; null changes nothing.
 */
#include "filetransfer/CIMFileTaskParam.h"

void CIMFileTaskParam::clone(CIMFileTask *task)
{
    if (task)
        static_cast<CIMFileTaskValues &>(*this) = task->values();
}
