#pragma once

#include "updater/app/DownloadEvent.h"
#include "updater/app/DownloadSettings.h"
#include "updater/app/WorkerPool.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CDownloadMTR;
class IDownloadTaskFinishListener;

// A download as the manager queues it on its worker pool: its name and kind, where the file
// goes, its multi-part download, and whom it tells about progress and the result. It destroys
// itself when released.
class CDownloadTask : public IDownloadTaskListener, public Task
{
public:
    enum Type : int32_t {
        // The version-check file: OnTaskFinished(result, name).
        VersionCheck = 0,
        // The application download "UpdateApp": OnProgress and OnError.
        Application = 3,
    };

    CDownloadTask(const QString &name, const QString &label, int32_t type);
    ~CDownloadTask() override;
    CDownloadTask(const CDownloadTask &) = delete;
    CDownloadTask &operator=(const CDownloadTask &) = delete;

    // url into folder (ending with '/') under fileName (empty: the server's); settings give
    // the credentials and the retry cookie. False only when no download can be made.
    bool Configure(const QString &url, const QString &folder, const QString &fileName,
        const DownloadSettings &settings = DownloadSettings());
    // Name and label exactly, and the type.
    bool Matches(const QString &name, const QString &label, int32_t type) const;

    void OnDownloadEvent(const DownloadEvent &event, void *context) override;
    // Runs the downloads unless a stop was asked for, then tells the finish listener.
    void Run() override;
    void Release() override;

    // From any thread: the task does not start, or its downloads stop.
    void RequestStop();

    void SetFinishListener(IDownloadTaskFinishListener *listener) { m_finishListener = listener; }
    int32_t Type() const { return m_type; }
    QString Name() const { return m_name; }
    QString Label() const { return m_label; }
    QString Url() const { return m_url; }
    QString LocalPath() const { return m_localPath; }
    QString Folder() const { return m_folder; }
    QString FileName() const { return m_fileName; }
    int32_t TotalSize() const { return m_totalSize; }
    bool Running() const { return m_running; }
    bool StopRequested() const { return m_stopRequested; }
    const std::vector<std::unique_ptr<CDownloadMTR>> &Downloads() const { return m_downloads; }

private:
    int32_t m_type;
    QString m_name;
    QString m_label;
    QString m_url;
    QString m_localPath;
    QString m_folder;
    QString m_fileName;
    std::vector<std::unique_ptr<CDownloadMTR>> m_downloads;
    std::atomic<int32_t> m_totalSize { 0 };
    IDownloadTaskFinishListener *m_finishListener = nullptr;
    std::atomic<bool> m_running { false };
    std::atomic<bool> m_stopRequested { false };
};
