#include "filetransfer/CIMOnlineFileUploadTask.h"

#include "filetransfer/CIMFileSession.h"

CIMOnlineFileUploadTask::~CIMOnlineFileUploadTask()
{
    stopBlockWork();
}

void CIMOnlineFileUploadTask::blockRequested(const CDataReqRsp &rsp)
{
    if (rsp.nOffset != ACK_OFFSET) {
        answerBlockRequest(rsp);
        return;
    }
    m_nCurrentFileSize += rsp.nSize;
    if (m_nCurrentFileSize < m_nFileSize)
        return;
    m_pSession->SendFileState(CFileStateParam(CLIENT_FILE_STATE_DONE, m_strFromUser, m_strTaskID));
    m_pSession->setOnline(false);
    endWith(SESSION_STATUS_ONLINE_ACKED);
}

void CIMOnlineFileUploadTask::FileState(CFileStateRsp)
{
    // The end of an online upload is the peer's notice, not a state of the server.
}

bool CIMOnlineFileUploadTask::stopUpload()
{
    return stopOnline();
}
