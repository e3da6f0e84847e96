#pragma once

#include "filetransfer/CIMFileTask.h"

// What the offline and the online download share: the task id they fetch by, the session's
// rules, and the data replies that fill a window (an online download acknowledges each block it
// keeps, so that its sender can count them to the end).
class KXCORE2_EXPORT CIMFileDownloadTask : public CIMFileTask
{
    Q_OBJECT
public:
    CIMFileDownloadTask(const QString &filePath, const QString &fromUser, const QString &taskId,
        const QString &token);
    ~CIMFileDownloadTask() override;

    void setSession(CIMFileSession *session) override;
    int startFileTaskAction() override;
    void PullDataResponse(CDataRspRsp rsp) override;
};
