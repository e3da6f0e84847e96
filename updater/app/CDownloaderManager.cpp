#include "updater/app/CDownloaderManager.h"

#include <algorithm>

namespace {

CDownloaderManager *g_instance = nullptr;

} // namespace

CDownloaderManager *CDownloaderManager::GetInstance(const QString &, int, int)
{
    if (!g_instance)
        g_instance = new CDownloaderManager;
    return g_instance;
}

CDownloaderManager *CDownloaderManager::Current()
{
    return g_instance;
}

void CDownloaderManager::StopInstance()
{
    CDownloaderManager *instance = g_instance;
    g_instance = nullptr;
    delete instance;
}

void CDownloaderManager::SetCheckUrl(const QString &url)
{
    m_checkUrl = url;
}

void CDownloaderManager::AddListener(IDownloadManagerListener *listener)
{
    if (listener
        && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void CDownloaderManager::RemoveListener(IDownloadManagerListener *listener)
{
    const auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (found != m_listeners.end())
        m_listeners.erase(found);
}

void CDownloaderManager::GetVersionFileName(QString &name)
{
    name = QLatin1String(kVersionFileName);
}

void CDownloaderManager::Stop()
{
    StopInstance();
}
