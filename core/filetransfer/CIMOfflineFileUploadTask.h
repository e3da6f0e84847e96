#pragma once

#include "filetransfer/CIMFileUploadTask.h"

// Stores a local file on the file server for a recipient who fetches it later. The server
// pulls the blocks; a send request for a file it holds in part is pulled from where the stored
// part ends.
class KXCORE2_EXPORT CIMOfflineFileUploadTask : public CIMFileUploadTask
{
    Q_OBJECT
public:
    using CIMFileUploadTask::CIMFileUploadTask;
    ~CIMOfflineFileUploadTask() override;

    void FileState(CFileStateRsp rsp) override;
    bool stopUpload() override;
    bool isOnline() const override { return false; }

protected:
    const char *kindName() const override { return "CIMOfflineFileUploadTask"; }
    void blockRequested(const CDataReqRsp &rsp) override;
};
