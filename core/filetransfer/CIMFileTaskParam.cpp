#include "filetransfer/CIMFileTaskParam.h"

void CIMFileTaskParam::clone(CIMFileTask *task)
{
    if (!task)
        return;
    m_eStatus = task->getStatus();
    m_nFileSize = task->getFileSize();
    m_nCurrentFileSize = task->getCurrentFileSize();
    m_strFilePath = task->getFilePath();
    m_strFromUser = task->getFromUser();
    m_strTaskID = task->getTaskId();
    m_strToUser = task->getToUser();
    m_strMd5 = task->getMd5();
    m_strToken = task->getToken();
    m_strUserParam = task->getUserParam();
    m_bUpload = task->getUpload();
    m_bHasExpired = task->getHasExpired();
    m_nExpiredDay = task->getExpiredDay();
    m_nErrCode = task->getErrCode();
}
