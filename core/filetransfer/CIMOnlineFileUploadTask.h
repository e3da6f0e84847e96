#pragma once

#include "filetransfer/CIMFileUploadTask.h"

// The sender's side of a file relayed to a peer who is present: answers the peer's block
// requests and counts its acknowledgements (a request for ACK_OFFSET); reports state 4 when
// every byte is acknowledged (status 7) and is finished when the peer's notice arrives.
class KXCORE2_EXPORT CIMOnlineFileUploadTask : public CIMFileUploadTask
{
    Q_OBJECT
public:
    using CIMFileUploadTask::CIMFileUploadTask;
    ~CIMOnlineFileUploadTask() override;

    void FileState(CFileStateRsp rsp) override;
    bool stopUpload() override;
    bool isOnline() const override { return true; }

protected:
    const char *kindName() const override { return "CIMOnlineFileUploadTask"; }
    void blockRequested(const CDataReqRsp &rsp) override;
};
