/*
 * Completes the download with what is particular to stored files: resetting the progress counts,
 * accounting for written blocks and stopping at once by closing the socket.
 */
#include "filetransfer/CIMOfflineFileDownloadTask.h"

#include "filetransfer/CIMFileSession.h"
#include "filetransfer/FileTransferLog.h"
#include "runtime/CKxClock.h"

CIMOfflineFileDownloadTask::~CIMOfflineFileDownloadTask()
{
    stopBlockWork();
}

void CIMOfflineFileDownloadTask::onPrepared()
{
    m_nSizeDownloaded = 0;
    m_nCurrentFileSize = 0;
}

void CIMOfflineFileDownloadTask::writeFileAction(file_info_t *block)
{
    // isCurrent comes first, so a block that is no longer current is freed below without being
    // counted.
    if (isCurrent(block) && countWritten(block))
        qCInfo(lcKxFiletransfer, "CIMOfflineFileDownloadTask:: m_strTaskID =%s,done time=%lld",
            qPrintable(m_strTaskID), static_cast<long long>(CKxClock::monotonicMs()));
    delete block;
}

bool CIMOfflineFileDownloadTask::stopDownload()
{
    if (!m_pSession)
        return false;
    // Without a session the call returned false above and left the status as it was.
    m_pSession->closeSocket();
    endWith(SESSION_STATUS_PAUSED);
    return true;
}
