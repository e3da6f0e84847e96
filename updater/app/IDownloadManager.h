#pragma once

#include <QString>
#include <QtGlobal>

struct UpdateReply;

// Told by the download manager about its tasks, on the worker thread that runs the task.
class IDownloadManagerListener
{
public:
    virtual ~IDownloadManagerListener() = default;
    // A version-check task ended (not aborted); result 0 is success.
    virtual void OnTaskFinished(int result, const QString &taskName) = 0;
    // The application download wrote: the bytes of the file now, and the size the server
    // reported (0 while unknown).
    virtual void OnProgress(qint64 position, qint64 total) = 0;
    // The application download ended (not aborted); result 0 is success.
    virtual void OnError(
        int result, const QString &url, const QString &folder, const QString &fileName)
        = 0;
};

// The updater's download manager: a process-wide singleton that the application gives the
// version-check address and its listeners, and stops at exit. It can fetch the version-check
// file and the application's installer on worker threads of its own.
class IDownloadManager
{
public:
    virtual ~IDownloadManager() = default;
    virtual void SetCheckUrl(const QString &url) = 0;
    // Registers the listener unless it is registered already; not owned.
    virtual void AddListener(IDownloadManagerListener *listener) = 0;
    // Removes the listener's registration, if any.
    virtual void RemoveListener(IDownloadManagerListener *listener) = 0;
    // The name of the version-check file, "checkversion.jsn".
    virtual void GetVersionFileName(QString &name) = 0;
    // True when the version file fileName could be read now (info filled as far as it lists a
    // version); false when a download of it was queued, fileName then naming it.
    virtual bool CheckVersion(QString &fileName, UpdateReply &info, bool discardCached) = 0;
    // Queues the application's download of url into folder; an empty fileName is the part of
    // url after its last '/'. False when none could be queued or one is listed already.
    virtual bool AddDownloadTask(const QString &url, const QString &folder, QString &fileName) = 0;
    // Deletes every file of the version folder.
    virtual void ClearVersionFolder() = 0;
    // Whether the spare pool has work queued or running.
    virtual bool IsBusy() = 0;
    // Destroys the singleton, whichever manager is asked; nothing without one.
    virtual void Stop() = 0;
};
