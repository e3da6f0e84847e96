#pragma once

#include <QString>
#include <QtGlobal>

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

// The updater's download manager as the application uses it: a process-wide singleton that it
// gives the version-check address and its listeners, and stops at exit.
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
    // Destroys the singleton, whichever manager is asked; nothing without one.
    virtual void Stop() = 0;
};
