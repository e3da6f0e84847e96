/*
 * Carries an upload from its start to the sending of blocks. The start issues the send request and
 * the session's reply goes to acceptSendReply. Requests for data are filtered here before
 * blockRequested, which each kind of upload answers in its own way. Blocks then come in through
 * readFileAction and go out.
 */
#include "filetransfer/CIMFileUploadTask.h"

#include "filetransfer/CIMFileSession.h"
#include "filetransfer/FileTransferLog.h"

CIMFileUploadTask::CIMFileUploadTask(
    const QString &filePath, const QString &fromUser, const QString &toUser, const QString &token)
    : CIMFileTask(filePath, fromUser, toUser, token)
{
    m_bUpload = true;
}

CIMFileUploadTask::~CIMFileUploadTask()
{
    // Derived destructors make this call too, so it runs again here and must stand repetition.
    // Once this destructor returns, a virtual call no longer reaches this class's overrides.
    stopBlockWork();
}

void CIMFileUploadTask::setSession(CIMFileSession *session)
{
    // An online upload's session never times out: the receiver's pace is its own.
    attachSession(session, !isOnline());
}

int CIMFileUploadTask::startFileTaskAction()
{
    // The result is 0 with or without a session, so it does not tell the caller whether a request
    // went out.
    if (m_pSession)
        sendFileRequest();
    return 0;
}

void CIMFileUploadTask::SendFileResponse(CSendFileRsp rsp)
{
    acceptSendReply(rsp);
}

void CIMFileUploadTask::PullDataRequest(CDataReqRsp rsp)
{
    // A restarted task has a new session, so a request still queued from the earlier one is
    // dropped here.
    if (!isMine(rsp.pSession) || rsp.strTaskID != m_strTaskID)
        return;
    qCDebug(lcKxFiletransfer, "%s::PullDataRequest taskid:%s offset:%llu datasize:%llu sq=%x",
        kindName(), qPrintable(rsp.strTaskID), static_cast<unsigned long long>(rsp.nOffset),
        static_cast<unsigned long long>(rsp.nSize), rsp.nSeq);
    if (m_eStatus != SESSION_STATUS_TRANSFERRING && m_eStatus != SESSION_STATUS_BLOCK_SENT)
        return; // ended, stopped or failed: nothing more is read
    blockRequested(rsp);
}

void CIMFileUploadTask::readFileAction(file_info_t *block)
{
    sendBlock(block);
}
