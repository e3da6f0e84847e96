#pragma once

#include "updater/app/IDownloadManager.h"

#include <vector>

// The process-wide download manager. The updater creates it, hands it the check address and
// its listeners, and stops it; it never asks it to download. The singleton and its listener
// list are used from the main thread only, before any task could run.
class CDownloaderManager : public IDownloadManager
{
public:
    static constexpr const char *kVersionFileName = "checkversion.jsn";

    // The singleton, made on the first call with these arguments; later calls ignore them. The
    // updater passes its data folder, 20 and 3.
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
    void Stop() override;

    QString CheckUrl() const { return m_checkUrl; }
    const std::vector<IDownloadManagerListener *> &Listeners() const { return m_listeners; }

private:
    CDownloaderManager() = default;
    ~CDownloaderManager() override = default;

    std::vector<IDownloadManagerListener *> m_listeners;
    QString m_checkUrl;
};
