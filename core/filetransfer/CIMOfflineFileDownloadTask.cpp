#include "filetransfer/CIMOfflineFileDownloadTask.h"

#include "filetransfer/CIMFileSession.h"
#include "filetransfer/FileTransferLog.h"
#include "runtime/CKxClock.h"

CIMOfflineFileDownloadTask::CIMOfflineFileDownloadTask(
    const QString &filePath, const QString &fromUser, const QString &taskId, const QString &token)
    : CIMFileTask(filePath, fromUser, QString(), token)
{
    m_strTaskID = taskId;
    m_bUpload = false;
}

CIMOfflineFileDownloadTask::~CIMOfflineFileDownloadTask() = default;

void CIMOfflineFileDownloadTask::setSession(CIMFileSession *session)
{
    attachSession(session, true, false);
}

void CIMOfflineFileDownloadTask::onPrepared()
{
    m_nSizeDownloaded = 0;
    m_nCurrentFileSize = 0;
}

int CIMOfflineFileDownloadTask::startFileTaskAction()
{
    if (m_pSession)
        sendReceiveRequest(FILE_TYPE_OFFLINE, m_eFileAction);
    return 0;
}

void CIMOfflineFileDownloadTask::RecvFileResponse(CRecFileRsp rsp)
{
    if (!acceptReceiveReply(rsp))
        return;
    if (m_eFileAction == CLIENT_FILE_ACTION_NEW_TASK && !rsp.strNewTaskID.isEmpty()) {
        m_strSourceTaskID = m_strTaskID;
        m_strTaskID = rsp.strNewTaskID;
    }
    sendWindow(0, FILE_TYPE_OFFLINE);
}

void CIMOfflineFileDownloadTask::PullDataResponse(CDataRspRsp rsp)
{
    if (!isMine(rsp.pSession) || rsp.strTaskID != m_strTaskID)
        return;
    qCDebug(lcKxFiletransfer,
        "CIMOfflineFileDownloadTask::PullDataResponse taskid:%s offset:%llu datalen:%llu  sq=%x time:%lld",
        qPrintable(rsp.strTaskID), static_cast<unsigned long long>(rsp.nOffset),
        static_cast<unsigned long long>(rsp.nSize), rsp.nSeq,
        static_cast<long long>(CKxClock::monotonicMs()));
    if (m_eStatus != SESSION_STATUS_TRANSFERRING)
        return; // nothing was asked for (any more)
    if (rsp.nResultCode != 0) {
        m_nErrCode = rsp.nResultCode;
        removeFileBlockMap();
        setTaskErr();
        return;
    }
    if (keepBlock(rsp))
        flushWindow(FILE_TYPE_OFFLINE);
}

void CIMOfflineFileDownloadTask::writeFileAction(file_info_t *block)
{
    if (isCurrent(block) && countWritten(block))
        qCInfo(lcKxFiletransfer, "CIMOfflineFileDownloadTask:: m_strTaskID =%s,done time=%lld",
            qPrintable(m_strTaskID), static_cast<long long>(CKxClock::monotonicMs()));
    delete block;
}

bool CIMOfflineFileDownloadTask::stopDownload()
{
    if (!m_pSession)
        return false;
    m_pSession->closeSocket();
    m_eStatus = SESSION_STATUS_PAUSED;
    endAttempt();
    closeFile();
    return true;
}
