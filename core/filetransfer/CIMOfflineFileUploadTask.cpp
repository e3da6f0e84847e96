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
    attachSession(session, true, false);
}

int CIMOfflineFileUploadTask::startFileTaskAction()
{
    if (m_pSession)
        sendFileRequest(FILE_TYPE_OFFLINE, m_eFileAction);
    return 0;
}

void CIMOfflineFileUploadTask::SendFileResponse(CSendFileRsp rsp)
{
    acceptSendReply(rsp);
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
        m_pSession->closeSocket();
        m_eStatus = SESSION_STATUS_PAUSED;
        endAttempt();
        closeFile();
        return true;
    }
    m_pSession->SendFileState(CFileStateParam(CLIENT_FILE_STATE_PAUSE, m_strFromUser, m_strTaskID));
    return true;
}
