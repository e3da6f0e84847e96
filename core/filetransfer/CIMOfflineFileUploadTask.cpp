/*
 * Ends an upload to the server on the server's own word: progress follows the offsets it asks for,
 * and only its done state finishes the task. A stop ends the task here before a task id exists,
 * and afterwards only sends a pause.
 */
#include "filetransfer/CIMOfflineFileUploadTask.h"

#include "filetransfer/CIMFileSession.h"
#include "filetransfer/FileTransferLog.h"
#include "runtime/CKxClock.h"

CIMOfflineFileUploadTask::~CIMOfflineFileUploadTask()
{
    stopBlockWork();
}

void CIMOfflineFileUploadTask::blockRequested(const CDataReqRsp &rsp)
{
    // Progress is the offset asked for, not the end of the block: a request for 65536 bytes at
    // 131072 sets it to 131072, and those bytes show only with a later request.
    if (answerBlockRequest(rsp))
        m_nCurrentFileSize = rsp.nOffset;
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
    // Offsets alone would leave progress short of the end, so the full size is set before the task
    // ends.
    m_nCurrentFileSize = m_nFileSize;
    endWith(SESSION_STATUS_FINISHED);
}

bool CIMOfflineFileUploadTask::stopUpload()
{
    if (!m_pSession)
        return false;
    if (m_strTaskID.isEmpty()) {
        // Still opening or hashing, or waiting for the send reply: the server holds nothing to
        // pause, so the stop takes effect here at once.
        m_pSession->closeSocket();
        endWith(SESSION_STATUS_PAUSED);
        return true;
    }
    // The status is left alone here; true means that the pause was handed to the session, not that
    // the task has ended.
    m_pSession->SendFileState(CFileStateParam(CLIENT_FILE_STATE_PAUSE, m_strFromUser, m_strTaskID));
    return true;
}
