/*
 * Counts the current blocks as they are written, switches the session's online setting off once
 * countWritten returns true, and frees each block handed in.
 */
#include "filetransfer/CIMOnlineFileDownloadTask.h"

#include "filetransfer/CIMFileSession.h"

CIMOnlineFileDownloadTask::~CIMOnlineFileDownloadTask()
{
    stopBlockWork();
}

void CIMOnlineFileDownloadTask::writeFileAction(file_info_t *block)
{
    if (isCurrent(block) && countWritten(block) && m_pSession)
        m_pSession->setOnline(false);
    delete block;
}

bool CIMOnlineFileDownloadTask::stopDownload()
{
    return stopOnline();
}
