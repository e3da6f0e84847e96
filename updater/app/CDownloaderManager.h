#pragma once

#include "updater/app/DownloadSettings.h"
#include "updater/app/IDownloadManager.h"
#include "updater/app/IDownloadTaskFinishListener.h"

#include <QString>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDownloadTask;
class WorkerPool;

// The process-wide download manager: runs the version-check download and the application's
// download (at most one at a time) on its worker pool, and passes their progress and results
// to its listeners on the worker threads. The updater creates it, hands it the check address
// and its listeners, and stops it; it never asks it to download. The singleton and the
// listener list are used from the main thread only, before any task could run.
class CDownloaderManager : public IDownloadManager, public IDownloadTaskFinishListener
{
public:
    static constexpr const char *kVersionFileName = "checkversion.jsn";
    static constexpr const char *kVersionFolder = "version/";
    static constexpr const char *kApplicationTask = "UpdateApp";
    // A version-check file of more is not read.
    static constexpr qint64 kMaxVersionFileBytes = 1024 * 1024;

    // The singleton, made on the first call with these arguments; later calls ignore them. The
    // updater passes its data folder, 20 and 3; an empty folder is the program's.
    static CDownloaderManager *GetInstance(
        const QString &folder, int taskThreads, int spareThreads);
    // The singleton if there is one; never makes it.
    static CDownloaderManager *Current();
    // Destroys the singleton, if any.
    static void StopInstance();

    void SetCheckUrl(const QString &url) override;
    void AddListener(IDownloadManagerListener *listener) override;
    void RemoveListener(IDownloadManagerListener *listener) override;
    void GetVersionFileName(QString &name) override;
    bool CheckVersion(QString &fileName, UpdateReply &info, bool discardCached) override;
    bool AddDownloadTask(const QString &url, const QString &folder, QString &fileName) override;
    void ClearVersionFolder() override;
    bool IsBusy() override;
    void Stop() override;

    void OnTaskFinished(int result, const QString &taskName) override;
    void OnProgress(qint64 position, qint64 total) override;
    void OnError(
        int result, const QString &url, const QString &folder, const QString &fileName) override;
    void OnTaskComplete(CDownloadTask *task) override;

    // The installation's credentials and retry cookie for the tasks queued after it.
    void SetDownloadSettings(const DownloadSettings &settings) { m_settings = settings; }

    // The folder exists afterwards (made owner-only with its missing parents).
    static bool CreateFolderPath(const QString &path);
    static bool IsDirectory(const QString &path);
    // The file's bytes up to its first zero byte; false when it cannot be read or is larger
    // than kMaxVersionFileBytes.
    static bool ReadWholeFile(const QString &path, std::string &text);
    static void ClearFolder(const QString &folder);
    // The version-check file read as the engine reads the service's reply: info is filled
    // only when it lists a version; false when it is not readable as such.
    static bool ParseCheckVersion(UpdateReply &info, const std::string &text);

    QString CheckUrl() const { return m_checkUrl; }
    QString BaseFolder() const { return m_baseFolder; }
    QString VersionFolder() const { return m_versionFolder; }
    const std::vector<IDownloadManagerListener *> &Listeners() const { return m_listeners; }
    // Tasks queued or running.
    int TaskCount() const;
    WorkerPool *TaskPool() const { return m_taskPool.get(); }
    WorkerPool *SparePool() const { return m_sparePool.get(); }

private:
    CDownloaderManager(const QString &folder, int taskThreads, int spareThreads);
    ~CDownloaderManager() override;

    // Lists and queues a configured task.
    void submit(CDownloadTask *task);

    std::vector<IDownloadManagerListener *> m_listeners;
    mutable std::mutex m_taskLock;
    std::vector<CDownloadTask *> m_tasks;
    QString m_baseFolder;
    QString m_versionFolder;
    std::unique_ptr<WorkerPool> m_taskPool;
    std::unique_ptr<WorkerPool> m_sparePool;
    QString m_checkUrl;
    DownloadSettings m_settings;
};
