#pragma once

#include "filetransfer/CIMFileTask.h"

// What the offline and the online upload share: the session's rules, the send request and its
// reply, and the block requests of the other side while the file goes.
class KXCORE2_EXPORT CIMFileUploadTask : public CIMFileTask
{
    Q_OBJECT
public:
    CIMFileUploadTask(const QString &filePath, const QString &fromUser, const QString &toUser,
        const QString &token);
    ~CIMFileUploadTask() override;

    void setSession(CIMFileSession *session) override;
    int startFileTaskAction() override;
    void SendFileResponse(CSendFileRsp rsp) override;
    void PullDataRequest(CDataReqRsp rsp) override;
    void readFileAction(file_info_t *block) override;

protected:
    // A block request of this task's session while the file goes.
    virtual void blockRequested(const CDataReqRsp &rsp) = 0;
};
