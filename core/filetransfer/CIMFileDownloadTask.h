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
    // The file's size; the first window is asked for. A new task id the server gives for an
    // offline request with the new-task action replaces the task's (an online one never does).
    void RecvFileResponse(CRecFileRsp rsp) override;
    void PullDataResponse(CDataRspRsp rsp) override;
};
