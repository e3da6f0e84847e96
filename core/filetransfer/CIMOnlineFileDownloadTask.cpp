#include "filetransfer/CIMOnlineFileDownloadTask.h"

#include "filetransfer/CIMFileSession.h"
#include "filetransfer/FileTransferLog.h"

CIMOnlineFileDownloadTask::CIMOnlineFileDownloadTask(
    const QString &filePath, const QString &fromUser, const QString &taskId, const QString &token)
    : CIMFileTask(filePath, fromUser, QString(), token)
{
    m_strTaskID = taskId;
    m_bUpload = false;
}

CIMOnlineFileDownloadTask::~CIMOnlineFileDownloadTask() = default;

void CIMOnlineFileDownloadTask::setSession(CIMFileSession *session)
{
    attachSession(session, true, true);
}

int CIMOnlineFileDownloadTask::startFileTaskAction()
{
    if (m_pSession)
        sendReceiveRequest(FILE_TYPE_ONLINE, CLIENT_FILE_ACTION_NONE);
    return 0;
}

void CIMOnlineFileDownloadTask::RecvFileResponse(CRecFileRsp rsp)
{
    // The task id of an online download is never replaced.
    if (acceptReceiveReply(rsp))
        sendWindow(0, FILE_TYPE_ONLINE);
}

void CIMOnlineFileDownloadTask::PullDataResponse(CDataRspRsp rsp)
{
    if (!isMine(rsp.pSession) || rsp.strTaskID != m_strTaskID)
        return;
    qCDebug(lcKxFiletransfer,
        "CIMOnlineFileDownloadTask::PullDataResponse taskid:%s offset:%llu datalen:%llu sq=%x rsp.nResultCode=%d",
        qPrintable(rsp.strTaskID), static_cast<unsigned long long>(rsp.nOffset),
        static_cast<unsigned long long>(rsp.nSize), rsp.nSeq, rsp.nResultCode);
    if (m_eStatus != SESSION_STATUS_TRANSFERRING)
        return;
    if (rsp.nResultCode != 0) {
        m_nErrCode = rsp.nResultCode;
        removeFileBlockMap();
        setTaskErr();
        return;
    }
    if (!keepBlock(rsp))
        return; // only a block kept is acknowledged: the sender counts them to its end
    m_pSession->SendPullDataReq(CDataReqParam(
        m_strTaskID, m_strFromUser, FILE_TYPE_ONLINE, 1, m_nBlockSize, rsp.nSeq));
    flushWindow(FILE_TYPE_ONLINE);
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
