/*
 * Receives a file block by block from another user over a session. The task sends a receive
 * request, and the accepted reply opens the window that asks for blocks. Each block that arrives
 * is checked, kept and acknowledged, and then the window is flushed. A reply with an error code
 * ends the transfer.
 */
#include "filetransfer/CIMFileDownloadTask.h"

#include "filetransfer/CIMFileSession.h"
#include "filetransfer/FileTransferLog.h"
#include "runtime/CKxClock.h"

CIMFileDownloadTask::CIMFileDownloadTask(
    const QString &filePath, const QString &fromUser, const QString &taskId, const QString &token)
    : CIMFileTask(filePath, fromUser, QString(), token)
{
    m_strTaskID = taskId;
    m_bUpload = false;
}

CIMFileDownloadTask::~CIMFileDownloadTask()
{
    stopBlockWork();
}

void CIMFileDownloadTask::setSession(CIMFileSession *session)
{
    attachSession(session, true);
}

int CIMFileDownloadTask::startFileTaskAction()
{
    // Without a session no request goes out, yet the result is still 0.
    if (m_pSession)
        sendReceiveRequest();
    return 0;
}

void CIMFileDownloadTask::RecvFileResponse(CRecFileRsp rsp)
{
    if (!acceptReceiveReply(rsp))
        return;
    if (requestAction() == CLIENT_FILE_ACTION_NEW_TASK && !rsp.strNewTaskID.isEmpty()) {
        // The old id is saved before it is overwritten; from here on only blocks carrying the new
        // id pass the check in PullDataResponse.
        m_strSourceTaskID = m_strTaskID;
        m_strTaskID = rsp.strNewTaskID;
    }
    sendWindow(0);
}

void CIMFileDownloadTask::PullDataResponse(CDataRspRsp rsp)
{
    if (!isMine(rsp.pSession) || rsp.strTaskID != m_strTaskID)
        return;
    qCDebug(lcKxFiletransfer,
        "%s::PullDataResponse taskid:%s offset:%llu datalen:%llu sq=%x result:%d time:%lld",
        kindName(), qPrintable(rsp.strTaskID), static_cast<unsigned long long>(rsp.nOffset),
        static_cast<unsigned long long>(rsp.nSize), rsp.nSeq, rsp.nResultCode,
        static_cast<long long>(CKxClock::monotonicMs()));
    if (m_eStatus != SESSION_STATUS_TRANSFERRING)
        return; // nothing was asked for (any more)
    if (rsp.nResultCode != 0) {
        // The block map is dropped before the failure is reported.
        removeFileBlockMap();
        failWith(rsp.nResultCode);
        return;
    }
    if (!keepBlock(rsp))
        return; // only a block kept is acknowledged: the sender counts them to its end
    // The acknowledgement names the block by its own sequence number, and is sent only while
    // online.
    if (isOnline())
        m_pSession->SendPullDataReq(CDataReqParam(
            m_strTaskID, m_strFromUser, FILE_TYPE_ONLINE, ACK_OFFSET, m_nBlockSize, rsp.nSeq));
    flushWindow();
}
