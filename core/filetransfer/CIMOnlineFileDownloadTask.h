#pragma once

#include "filetransfer/CIMFileTask.h"

// The receiver's side of a file relayed from a peer who is present: asks for windows of
// blocks as the offline download does and acknowledges every block it keeps at once.
class KXCORE2_EXPORT CIMOnlineFileDownloadTask : public CIMFileTask
{
    Q_OBJECT
public:
    CIMOnlineFileDownloadTask(const QString &filePath, const QString &fromUser,
        const QString &taskId, const QString &token);
    ~CIMOnlineFileDownloadTask() override;

    void setSession(CIMFileSession *session) override;
    void RecvFileResponse(CRecFileRsp rsp) override;
    void PullDataResponse(CDataRspRsp rsp) override;
    int startFileTaskAction() override;
    void writeFileAction(file_info_t *block) override;
    bool stopDownload() override;
    bool isOnline() const override { return true; }

protected:
    const char *kindName() const override { return "CIMOnlineFileDownloadTask"; }
};
