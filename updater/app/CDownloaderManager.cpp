/*
 * Turns download requests into queued CDownloadTask objects and relays what they report.
 * CheckVersion and AddDownloadTask create a task, make the manager its finish listener, configure
 * it and queue it on m_taskPool; the task then calls back on its worker thread, and the manager
 * passes the call to its listeners. m_tasks holds plain pointers under m_taskLock, from queueing
 * until OnTaskComplete. At shutdown the listed tasks are asked to stop first, then the pools are
 * destroyed while the members used by late callbacks still exist.
 */
#include "updater/app/CDownloaderManager.h"

#include "updater/app/CDownloadTask.h"
#include "updater/app/UpdateReply.h"
#include "updater/app/UpdaterLog.h"
#include "updater/app/WorkerPool.h"

#include "platform/CPrivateDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <new>

namespace {

CDownloaderManager *g_instance = nullptr;

// The folder with its closing separator: "/opt/app/updater" gives "/opt/app/". Without a
// QCoreApplication the path comes from /proc/self/exe. When there is no separator at all, cut is
// -1 and the result is empty.
QString programFolder()
{
    const QString program = QCoreApplication::instance()
        ? QCoreApplication::applicationFilePath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    int cut = program.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        cut = program.lastIndexOf(QLatin1Char('\\'));
    return program.left(cut + 1);
}

} // namespace

CDownloaderManager *CDownloaderManager::GetInstance(
    const QString &folder, int taskThreads, int spareThreads)
{
    if (!g_instance)
        g_instance = new CDownloaderManager(folder, taskThreads, spareThreads);
    return g_instance;
}

CDownloaderManager *CDownloaderManager::Current()
{
    return g_instance;
}

void CDownloaderManager::StopInstance()
{
    CDownloaderManager *instance = g_instance;
    // Cleared before the delete, so Current() already answers null while the destructor waits for
    // the workers.
    g_instance = nullptr;
    delete instance;
}

CDownloaderManager::CDownloaderManager(const QString &folder, int taskThreads, int spareThreads)
    : m_baseFolder(folder)
    , m_taskPool(std::make_unique<WorkerPool>(taskThreads, WorkerPool::Priority::Normal))
    , m_sparePool(std::make_unique<WorkerPool>(spareThreads, WorkerPool::Priority::BelowNormal))
{
    if (m_baseFolder.isEmpty())
        m_baseFolder = programFolder();
    if (!m_baseFolder.isEmpty() && !m_baseFolder.endsWith(QLatin1Char('/')))
        m_baseFolder += QLatin1Char('/');
    // kVersionFolder brings its own closing slash, so file names can be appended directly:
    // "/data/" gives "/data/version/".
    m_versionFolder = m_baseFolder + QLatin1String(kVersionFolder);
    CreateFolderPath(m_versionFolder);
}

CDownloaderManager::~CDownloaderManager()
{
    {
        // The listed tasks are still alive here, as they leave the list only under this lock. It
        // has to be let go before the pools are waited for: an ending task takes it in
        // OnTaskComplete, and both sides would wait forever.
        std::lock_guard<std::mutex> lock(m_taskLock);
        for (CDownloadTask *task : m_tasks)
            task->RequestStop();
        m_tasks.clear();
    }
    // A running task ends (and may still tell the listeners) while its pool waits for it.
    m_taskPool.reset();
    m_sparePool.reset();
}

void CDownloaderManager::SetCheckUrl(const QString &url)
{
    m_checkUrl = url;
}

void CDownloaderManager::AddListener(IDownloadManagerListener *listener)
{
    // Null is ignored, and so is a listener already in the list, which would otherwise hear each
    // event twice.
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

void CDownloaderManager::submit(CDownloadTask *task)
{
    std::lock_guard<std::mutex> lock(m_taskLock);
    // Listed before it is queued: the task may end at once, and OnTaskComplete has to find the
    // entry to remove it, or a pointer to a dead task would stay behind.
    m_tasks.push_back(task);
    m_taskPool->Submit(task);
}

// True says that the cached file named by fileName could be read into info's parser. False covers
// both a queued download, whose result comes later through OnTaskFinished, and a task that could
// not be made. On the download path fileName is replaced by the standard name.
bool CDownloaderManager::CheckVersion(QString &fileName, UpdateReply &info, bool discardCached)
{
    if (!fileName.isEmpty()) {
        const QString path = m_versionFolder + fileName;
        if (discardCached) {
            QFile::remove(path);
        } else {
            std::string text;
            if (ReadWholeFile(path, text)) {
                ParseCheckVersion(info, text);
                return true;
            }
            QFile::remove(path);
        }
    }
    GetVersionFileName(fileName);
    // An earlier file of that name is removed first, so that it cannot be taken for the new reply
    // if the download fails.
    QFile::remove(m_versionFolder + fileName);
    auto *task = new (std::nothrow) CDownloadTask(fileName, QString(), CDownloadTask::VersionCheck);
    if (!task)
        return false;
    task->SetFinishListener(this);
    if (!task->Configure(m_checkUrl, m_versionFolder, fileName, m_settings)) {
        // No pool has the task yet, so nobody else would release it.
        task->Release();
        return false;
    }
    submit(task);
    return false;
}

bool CDownloaderManager::AddDownloadTask(
    const QString &url, const QString &folder, QString &fileName)
{
    // The name derived from the address goes back to the caller: an address ending in
    // "/files/app.run" gives "app.run". One that ends in a slash gives an empty name, which leaves
    // the naming to the server.
    if (fileName.isEmpty()) {
        const int slash = url.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return false;
        fileName = url.mid(slash + 1);
    }
    const QString name = QLatin1String(kApplicationTask);
    // Scans m_tasks, so the caller has to hold m_taskLock.
    const auto listed = [this, &name] {
        return std::any_of(m_tasks.begin(), m_tasks.end(), [&name](const CDownloadTask *task) {
            return task->Matches(name, QString(), CDownloadTask::Application);
        });
    };
    {
        // This first look avoids building a task for nothing. The lock is not kept while the task
        // is configured, so the look is repeated before listing.
        std::lock_guard<std::mutex> lock(m_taskLock);
        if (listed())
            return false;
    }
    auto *task = new (std::nothrow) CDownloadTask(name, QString(), CDownloadTask::Application);
    if (!task)
        return false;
    task->SetFinishListener(this);
    if (!task->Configure(url, folder, fileName, m_settings)) {
        task->Release();
        return false;
    }
    std::lock_guard<std::mutex> lock(m_taskLock);
    // Another call may have listed one meanwhile.
    if (listed()) {
        task->Release();
        return false;
    }
    // Done here and not through submit(), which would lock the mutex this call already holds.
    m_tasks.push_back(task);
    m_taskPool->Submit(task);
    return true;
}

void CDownloaderManager::ClearVersionFolder()
{
    ClearFolder(m_versionFolder);
}

bool CDownloaderManager::IsBusy()
{
    return m_sparePool && m_sparePool->PendingCount() > 0;
}

void CDownloaderManager::Stop()
{
    // Deletes this very object; the caller's pointer is dead afterwards.
    StopInstance();
}

void CDownloaderManager::OnTaskFinished(int result, const QString &taskName)
{
    // The list is read without a lock on a worker thread, so it must not change while tasks exist.
    for (IDownloadManagerListener *listener : m_listeners)
        listener->OnTaskFinished(result, taskName);
}

void CDownloaderManager::OnProgress(qint64 position, qint64 total)
{
    for (IDownloadManagerListener *listener : m_listeners)
        listener->OnProgress(position, total);
}

void CDownloaderManager::OnError(
    int result, const QString &url, const QString &folder, const QString &fileName)
{
    for (IDownloadManagerListener *listener : m_listeners)
        listener->OnError(result, url, folder, fileName);
}

void CDownloaderManager::OnTaskComplete(CDownloadTask *task)
{
    std::lock_guard<std::mutex> lock(m_taskLock);
    const auto found = std::find(m_tasks.begin(), m_tasks.end(), task);
    // During shutdown the destructor has already emptied the list, so finding nothing is normal.
    if (found != m_tasks.end())
        m_tasks.erase(found);
}

int CDownloaderManager::TaskCount() const
{
    std::lock_guard<std::mutex> lock(m_taskLock);
    return int(m_tasks.size());
}

bool CDownloaderManager::CreateFolderPath(const QString &path)
{
    // An empty path and a single character such as "/" are refused.
    if (path.size() < 2)
        return false;
    return CPrivateDir::ensurePrivate(path, CPrivateDir::OpenFolder::Close);
}

bool CDownloaderManager::IsDirectory(const QString &path)
{
    return QFileInfo(path).isDir();
}

bool CDownloaderManager::ReadWholeFile(const QString &path, std::string &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > kMaxVersionFileBytes) {
        qCWarning(lcLiftgate, "%s is larger than %lld bytes; it is not read", qPrintable(path),
            kMaxVersionFileBytes);
        return false;
    }
    // One byte more than the limit is asked for, so a file that grew after the size check still
    // shows itself as too large.
    const QByteArray bytes = file.read(kMaxVersionFileBytes + 1);
    if (bytes.size() > kMaxVersionFileBytes)
        return false;
    const int zero = bytes.indexOf('\0');
    // The bytes "AB", zero, "CD" give "AB". text is left untouched on each path that returns
    // false.
    text.assign(bytes.constData(), size_t(zero < 0 ? bytes.size() : zero));
    return true;
}

void CDownloaderManager::ClearFolder(const QString &folder)
{
    const QDir dir(folder);
    // Lists files only, hidden ones included; subfolders and what they hold stay.
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (!entry.isWritable())
            QFile::setPermissions(path, entry.permissions() | QFileDevice::WriteOwner);
        if (!QFile::remove(path))
            qCWarning(lcLiftgate, "%s could not be deleted", qPrintable(path));
    }
}

bool CDownloaderManager::ParseCheckVersion(UpdateReply &info, const std::string &text)
{
    // Parsed into a local object, so info keeps its former content unless a version is listed.
    UpdateReply reply;
    QString why;
    switch (UpdateReply::Parse(text, &reply, &why)) {
    case UpdateReply::Unreadable:
        qCWarning(lcLiftgate, "the version-check file lists nothing usable (%s)", qPrintable(why));
        return false;
    // A readable reply without a version is a success; the caller tells it by the unchanged info.
    case UpdateReply::NothingListed:
        return true;
    case UpdateReply::Listed:
        info = reply;
        return true;
    }
    return false;
}
