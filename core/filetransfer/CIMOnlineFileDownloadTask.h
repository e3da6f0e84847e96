#pragma once

#include "filetransfer/CIMFileDownloadTask.h"

// The receiver's side of a file relayed from a peer who is present: asks for windows of
// blocks as the offline download does and acknowledges every block it keeps at once.
class KXCORE2_EXPORT CIMOnlineFileDownloadTask : public CIMFileDownloadTask
{
    Q_OBJECT
public:
    using CIMFileDownloadTask::CIMFileDownloadTask;
    ~CIMOnlineFileDownloadTask() override;

    void writeFileAction(file_info_t *block) override;
    bool stopDownload() override;
    bool isOnline() const override { return true; }

protected:
    const char *kindName() const override { return "CIMOnlineFileDownloadTask"; }
};
