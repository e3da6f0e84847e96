#include "filetransfer/CIMOnlineFileUploadTask.h"

#include "filetransfer/CIMFileSession.h"
#include "filetransfer/FileTransferLog.h"

CIMOnlineFileUploadTask::CIMOnlineFileUploadTask(
    const QString &filePath, const QString &fromUser, const QString &toUser, const QString &token)
    : CIMFileTask(filePath, fromUser, toUser, token)
{
    m_bUpload = true;
}

CIMOnlineFileUploadTask::~CIMOnlineFileUploadTask() = default;

void CIMOnlineFileUploadTask::setSession(CIMFileSession *session)
{
    // Its session never times out: the receiver's pace is its own.
    attachSession(session, false, true);
}

int CIMOnlineFileUploadTask::startFileTaskAction()
{
    if (m_pSession)
        sendFileRequest(FILE_TYPE_ONLINE, CLIENT_FILE_ACTION_NONE);
    return 0;
}

void CIMOnlineFileUploadTask::SendFileResponse(CSendFileRsp rsp)
{
    acceptSendReply(rsp);
}

void CIMOnlineFileUploadTask::PullDataRequest(CDataReqRsp rsp)
{
    if (!isMine(rsp.pSession) || rsp.strTaskID != m_strTaskID)
        return;
    qCDebug(lcKxFiletransfer,
        "CIMOnlineFileUploadTask::PullDataRequest:taskid:%s offset:%llu datasize:%llu sq:%x",
        qPrintable(rsp.strTaskID), static_cast<unsigned long long>(rsp.nOffset),
        static_cast<unsigned long long>(rsp.nSize), rsp.nSeq);
    if (m_eStatus != SESSION_STATUS_TRANSFERRING && m_eStatus != SESSION_STATUS_BLOCK_SENT)
        return;
    if (rsp.nOffset != ACK_OFFSET) {
        answerBlockRequest(rsp);
        return;
    }
    m_nCurrentFileSize += rsp.nSize;
    if (m_nCurrentFileSize < m_nFileSize)
        return;
    m_pSession->SendFileState(CFileStateParam(CLIENT_FILE_STATE_DONE, m_strFromUser, m_strTaskID));
    m_pSession->setOnline(false);
    m_eStatus = SESSION_STATUS_ONLINE_ACKED;
    endAttempt();
    closeFile();
}

void CIMOnlineFileUploadTask::readFileAction(file_info_t *block)
{
    sendBlock(block);
}

void CIMOnlineFileUploadTask::FileState(CFileStateRsp)
{
    // The end of an online upload is the peer's notice, not a state of the server.
}

bool CIMOnlineFileUploadTask::stopUpload()
{
    return stopOnline();
}
