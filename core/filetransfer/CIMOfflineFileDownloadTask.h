#pragma once

#include "filetransfer/CIMFileDownloadTask.h"

// Fetches a file the server stores, by its task id, in windows of 50 blocks of 64 KiB written
// in offset order into a temporary file that replaces the target when the last byte is in.
class KXCORE2_EXPORT CIMOfflineFileDownloadTask : public CIMFileDownloadTask
{
    Q_OBJECT
public:
    using CIMFileDownloadTask::CIMFileDownloadTask;
    ~CIMOfflineFileDownloadTask() override;

    void writeFileAction(file_info_t *block) override;
    bool stopDownload() override;
    bool isOnline() const override { return false; }

protected:
    const char *kindName() const override { return "CIMOfflineFileDownloadTask"; }
    void onPrepared() override;
};
