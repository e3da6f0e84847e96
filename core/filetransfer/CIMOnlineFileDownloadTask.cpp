#include "filetransfer/CIMOnlineFileDownloadTask.h"

#include "filetransfer/CIMFileSession.h"

CIMOnlineFileDownloadTask::~CIMOnlineFileDownloadTask() = default;

void CIMOnlineFileDownloadTask::RecvFileResponse(CRecFileRsp rsp)
{
    // The task id of an online download is never replaced.
    if (acceptReceiveReply(rsp))
        sendWindow(0);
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
