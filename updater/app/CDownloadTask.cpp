/*
 * Carries one download from its configuration to its last report. Configure makes a CDownloadMTR
 * with this task as its owner, Run drives it on a worker thread, and OnDownloadEvent turns its
 * events into the listener calls that fit the task's type. Configure has to be done before the
 * task is queued, because Run and RequestStop walk m_downloads without a lock.
 */
#include "updater/app/CDownloadTask.h"

#include "updater/app/CDownloadMTR.h"
#include "updater/app/IDownloadTaskFinishListener.h"

#include <new>

CDownloadTask::CDownloadTask(const QString &name, const QString &label, int32_t type)
    : m_type(type)
    , m_name(name)
    , m_label(label)
{
}

// Defaulted here because the header only declares CDownloadMTR, and unique_ptr needs the full type
// to delete it.
CDownloadTask::~CDownloadTask() = default;

bool CDownloadTask::Configure(const QString &url, const QString &folder, const QString &fileName,
    const DownloadSettings &settings)
{
    m_url = url;
    m_folder = folder;
    m_fileName = fileName;
    m_localPath = folder + fileName;
    std::unique_ptr<CDownloadMTR> download(new (std::nothrow) CDownloadMTR);
    if (!download)
        return false;
    download->SetOwner(this);
    download->SetPartCount(1);
    download->SetSettings(settings);
    // Stays valid after the move below: ownership goes to the vector, the object itself does not
    // move.
    CDownloadMTR *added = download.get();
    m_downloads.push_back(std::move(download));
    // An unusable target is reported by the download itself.
    added->SetTarget(folder, url, fileName);
    return true;
}

bool CDownloadTask::Matches(const QString &name, const QString &label, int32_t type) const
{
    return m_name == name && m_label == label && m_type == type;
}

void CDownloadTask::OnDownloadEvent(const DownloadEvent &event, void *)
{
    switch (event.Kind) {
    case DownloadEventSize:
        if (m_type == Application)
            m_totalSize = event.Value;
        break;
    case DownloadEventFinished:
        // An aborted download reports no result; the listener still gets OnTaskComplete from Run.
        if (event.Value == DownloadAborted || !m_finishListener)
            break;
        if (m_type == VersionCheck)
            m_finishListener->OnTaskFinished(event.Value, m_name);
        else if (m_type == Application)
            m_finishListener->OnError(event.Value, m_url, m_folder, m_fileName);
        break;
    case DownloadEventWritten:
        // The total is 0 until a size event came, and a negative size is passed on as 0.
        if (m_type == Application && m_finishListener)
            m_finishListener->OnProgress(event.Value, qMax<int32_t>(0, m_totalSize));
        break;
    default:
        break;
    }
}

void CDownloadTask::Run()
{
    if (!m_stopRequested) {
        m_running = true;
        for (const auto &download : m_downloads) {
            download->Run();
            if (download->Result() != DownloadOk)
                break;
        }
        m_running = false;
    }
    // Told even when a stop kept the downloads from running, so that the manager can take the task
    // off its list.
    if (m_finishListener)
        m_finishListener->OnTaskComplete(this);
}

void CDownloadTask::Release()
{
    delete this;
}

void CDownloadTask::RequestStop()
{
    m_stopRequested = true;
    for (const auto &download : m_downloads)
        download->Abort();
}
