#pragma once

#include "filetransfer/CIMFileTask.h"

// Stores a local file on the file server for a recipient who fetches it later. The server
// pulls the blocks; a send request for a file it holds in part is pulled from where the stored
// part ends.
class KXCORE2_EXPORT CIMOfflineFileUploadTask : public CIMFileTask
{
    Q_OBJECT
public:
    CIMOfflineFileUploadTask(const QString &filePath, const QString &fromUser,
        const QString &toUser, const QString &token);
    ~CIMOfflineFileUploadTask() override;

    void setSession(CIMFileSession *session) override;
    void SendFileResponse(CSendFileRsp rsp) override;
    void PullDataRequest(CDataReqRsp rsp) override;
    void FileState(CFileStateRsp rsp) override;
    int startFileTaskAction() override;
    void readFileAction(file_info_t *block) override;
    bool stopUpload() override;
    bool isOnline() const override { return false; }

protected:
    const char *kindName() const override { return "CIMOfflineFileUploadTask"; }
};
