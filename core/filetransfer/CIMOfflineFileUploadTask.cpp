#include "filetransfer/CIMOfflineFileUploadTask.h"

#include "filetransfer/CIMFileSession.h"
#include "filetransfer/FileTransferLog.h"
#include "runtime/CKxClock.h"

CIMOfflineFileUploadTask::CIMOfflineFileUploadTask(
    const QString &filePath, const QString &fromUser, const QString &toUser, const QString &token)
    : CIMFileTask(filePath, fromUser, toUser, token)
{
    m_bUpload = true;
}

CIMOfflineFileUploadTask::~CIMOfflineFileUploadTask() = default;

void CIMOfflineFileUploadTask::setSession(CIMFileSession *session)
{
    m_pSession = session;
    if (session)
        session->setJudgeTimeout(true);
}

int CIMOfflineFileUploadTask::startFileTaskAction()
{
    if (!m_pSession)
        return 0;
    CSendFileParam param(m_strFromUser, m_strToken, m_strToUser, filePath2FileName(m_strFilePath),
        m_nFileSize, m_strMd5, FILE_TYPE_OFFLINE);
    param.nFileAction = m_eFileAction;
    m_pSession->SendFileReq(param);
    m_eStatus = SESSION_STATUS_REQUESTED;
    return 0;
}

void CIMOfflineFileUploadTask::SendFileResponse(CSendFileRsp rsp)
{
    qCDebug(lcKxFiletransfer,
        "CIMOfflineFileUploadTask::SLOT_SendFileResponse taskid:%s md5:%s rsp.nResultCode:%d",
        qPrintable(rsp.strTaskID), qPrintable(rsp.strMd5), rsp.nResultCode);
    if (!isMine(rsp.pSession))
        return;
    if (rsp.nResultCode != 0) {
        m_nErrCode = rsp.nResultCode;
        setTaskErr();
        return;
    }
    m_strTaskID = rsp.strTaskID;
    m_eStatus = SESSION_STATUS_TRANSFERRING;
}

void CIMOfflineFileUploadTask::PullDataRequest(CDataReqRsp rsp)
{
    if (!isMine(rsp.pSession) || rsp.strTaskID != m_strTaskID)
        return;
    qCDebug(lcKxFiletransfer, "CIMOfflineFileUploadTask::PullDataRequest:offset:%llu datasize:%llu sq=%x",
        static_cast<unsigned long long>(rsp.nOffset), static_cast<unsigned long long>(rsp.nSize),
        rsp.nSeq);
    if (m_eStatus != SESSION_STATUS_TRANSFERRING && m_eStatus != SESSION_STATUS_BLOCK_SENT)
        return; // ended, stopped or failed: nothing more is read
    if (answerBlockRequest(rsp))
        m_nCurrentFileSize = rsp.nOffset;
}

void CIMOfflineFileUploadTask::readFileAction(file_info_t *block)
{
    sendBlock(block);
}

void CIMOfflineFileUploadTask::FileState(CFileStateRsp rsp)
{
    if (!isMine(rsp.pSession) || rsp.strTaskID != m_strTaskID
        || rsp.eState != CLIENT_FILE_STATE_DONE)
        return;
    m_bHasExpired = rsp.bExpired;
    m_nExpiredDay = rsp.nExpiredDay;
    qCInfo(lcKxFiletransfer, "CIMOfflineFileUploadTask::FileState done time=%lld expired day = %u bExpired=%d",
        static_cast<long long>(CKxClock::monotonicMs()), m_nExpiredDay, int(m_bHasExpired));
    m_nCurrentFileSize = m_nFileSize;
    m_eStatus = SESSION_STATUS_FINISHED;
    endAttempt();
    closeFile();
}

bool CIMOfflineFileUploadTask::stopUpload()
{
    if (!m_pSession)
        return false;
    if (m_strTaskID.isEmpty()) {
        // Still opening or hashing, or waiting for the send reply: the server holds nothing to
        // pause, so the stop takes effect here at once.
        m_eStatus = SESSION_STATUS_PAUSED;
        endAttempt();
        closeFile();
        releaseSession();
        return true;
    }
    m_pSession->SendFileState(CFileStateParam(CLIENT_FILE_STATE_PAUSE, m_strFromUser, m_strTaskID));
    return true;
}
