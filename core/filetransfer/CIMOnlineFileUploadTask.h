#pragma once

#include "filetransfer/CIMFileTask.h"

// The sender's side of a file relayed to a peer who is present: answers the peer's block
// requests and counts its acknowledgements (a request for offset 1); reports state 4 when every
// byte is acknowledged (status 7) and is finished when the peer's notice arrives.
class KXCORE2_EXPORT CIMOnlineFileUploadTask : public CIMFileTask
{
    Q_OBJECT
public:
    // A block request for this offset is the receiver's acknowledgement of a block.
    static constexpr uint64_t ACK_OFFSET = 1;

    CIMOnlineFileUploadTask(const QString &filePath, const QString &fromUser,
        const QString &toUser, const QString &token);
    ~CIMOnlineFileUploadTask() override;

    void setSession(CIMFileSession *session) override;
    void SendFileResponse(CSendFileRsp rsp) override;
    void PullDataRequest(CDataReqRsp rsp) override;
    void FileState(CFileStateRsp rsp) override;
    int startFileTaskAction() override;
    void readFileAction(file_info_t *block) override;
    bool stopUpload() override;
    bool isOnline() const override { return true; }

protected:
    const char *kindName() const override { return "CIMOnlineFileUploadTask"; }
};
