/*
 * Turns the attachments of a message into jobs, passes them to the transfer manager and posts an
 * event for each job that ends. DownloadObjects answers for files already on disk and queues the
 * others, StartNextDownload starts from the end of the queue, and the transfer slots take out the
 * jobs of the ended path and start the next. A job stays in m_listJobs, which owns it, while its
 * download runs. The file path is the key that ties jobs, running downloads and the manager's
 * reports together.
 */
#include "messageview/transfer/CChatFileDownloader.h"

#include "filetransfer/CIMFileTransferManager.h"
#include "messageview/transfer/ChatFileDownloadJob.h"
#include "messageview/transfer/KxSaveFolders.h"
#include "messageview/transfer/TransferLog.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CSystemSettings.h"
#include "session/messages/CMessageObj.h"
#include "session/messaging/CMapDownloader.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

CChatFileDownloader *CChatFileDownloader::m_pInstance = nullptr;

namespace {

constexpr int kMapWidth = 300;
constexpr int kMapHeight = 200;

void postDownloaded(int errorCode, const QString &path, const QString &msgId, const QString &userId,
    const QString &taskId, int fileType)
{
    auto *event = new CIMMessageFileDownloadedEvent();
    event->setErrorCode(errorCode);
    event->setFilePath(path);
    event->setMsgID(msgId);
    event->setUserID(userId);
    event->setTaskID(taskId);
    event->setFileType(fileType);
    CIMEventBus::GetInstance()->postEvent(event);
}

void postDownloaded(int errorCode, const QString &path, const ChatFileDownloadJob &job)
{
    postDownloaded(
        errorCode, path, job.m_strMsgId, job.m_strUserId, job.m_strTaskId, job.m_nFileType);
}

QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// The manager's signals cover the tasks of all its users, uploads included, so the slots pick out
// their own by file path.
CChatFileDownloader::CChatFileDownloader()
{
    CIMFileTransferManager *transfers = CIMFileTransferManager::GetInstance();
    connect(transfers, &CIMFileTransferManager::taskFinished, this,
        &CChatFileDownloader::SLOT_FileTaskFinished);
    connect(transfers, &CIMFileTransferManager::taskError, this,
        &CChatFileDownloader::SLOT_FileTaskError);
}

CChatFileDownloader::~CChatFileDownloader()
{
    qDeleteAll(m_listJobs);
}

CChatFileDownloader *CChatFileDownloader::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CChatFileDownloader();
    return m_pInstance;
}

void CChatFileDownloader::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

QStringList CChatFileDownloader::queuedPaths() const
{
    QStringList paths;
    for (const ChatFileDownloadJob *job : m_listJobs)
        paths.append(job->m_strFilePath);
    return paths;
}

int CChatFileDownloader::DownloadMessageFiles(CMessageItem *item, const QString &taskIdFilter)
{
    // The parsed objects live only until the end of this call. That is enough, because a job
    // copies the strings it needs and keeps no pointer to an object or to the item.
    QList<CMessageObj *> objects;
    if (item && CMessageItem::ParseMsgObjects(item, objects) == 0)
        DownloadObjects(item, &objects, taskIdFilter);
    CMessageItem::FreeMessageObjList(objects);
    return -1;
}

int CChatFileDownloader::DownloadObjects(
    CMessageItem *item, const QList<CMessageObj *> *objects, const QString &taskIdFilter)
{
    if (!objects || !item)
        return -1;
    for (CMessageObj *object : *objects) {
        if (!object)
            continue;
        // Locations branch off before the filter is read, as they are stored by message id and
        // have no task id to compare.
        if (object->getType() == MSG_OBJ_LOCATION) {
            downloadLocation(item, object);
            continue;
        }
        if (object->getType() != MSG_OBJ_IMAGE && object->getType() != MSG_OBJ_AUDIO)
            continue;
        const bool picture = object->getType() == MSG_OBJ_IMAGE;
        const QString taskId = QString::fromStdString(picture
                ? static_cast<CMessageImageObj *>(object)->getTaskId()
                : static_cast<CMessageAudioObj *>(object)->getTaskId());
        if (!taskIdFilter.isEmpty() && taskIdFilter != taskId)
            continue;
        const int fileType = picture ? 0 : 1;
        const QString path
            = KxSaveFolders::fileIn(picture ? KxSaveFolders::Images : KxSaveFolders::Voice, taskId);
        if (path.isEmpty()) {
            qCWarning(lcKxTransfer) << "the message" << item->m_strMsgID << "names an attachment"
                                    << taskId << "that is no file of the save folder";
            postDownloaded(1, QString(), item->m_strMsgID, item->m_strFromJID, taskId, fileType);
            continue;
        }
        bool queued = false;
        // Only the same file for the same message is a duplicate. Another message with that file
        // gets its own job, because each job yields the event that carries its message id.
        for (const ChatFileDownloadJob *job : qAsConst(m_listJobs))
            queued = queued || (job->m_strFilePath == path && job->m_strMsgId == item->m_strMsgID);
        if (queued)
            continue;
        const QFileInfo info(path);
        // An empty file does not count as downloaded and is queued again.
        if (info.isFile() && info.size() > 0) {
            postDownloaded(0, path, item->m_strMsgID, item->m_strFromJID, taskId, fileType);
            continue;
        }
        auto *job = new ChatFileDownloadJob();
        job->m_nFileType = fileType;
        job->m_strUserId = item->m_strFromJID;
        job->m_strMsgId = item->m_strMsgID;
        job->m_strFilePath = path;
        job->m_strTaskId = taskId;
        // Jobs are appended here and started from the back: if one message queues A and then B, B
        // is started before A.
        m_listJobs.append(job);
    }
    StartNextDownload();
    return 0;
}

void CChatFileDownloader::downloadLocation(CMessageItem *item, CMessageObj *object)
{
    const auto *location = static_cast<const CMessageLocationObj *>(object);
    const QString &msgId = item->m_strMsgID;
    const QString path = KxSaveFolders::fileIn(KxSaveFolders::Position, msgId);
    if (path.isEmpty()) {
        qCWarning(lcKxTransfer) << "the map picture of message" << msgId
                                << "has no file in the save folder";
        return;
    }
    // The map downloader tracks its work by message id, so a map that is being fetched or already
    // lies on disk is not asked for twice.
    CMapDownloader *maps = CMapDownloader::GetInstance();
    if (maps->GetMapFileStatus(msgId) == MAP_DOWNLOADING || QFileInfo(path).isFile())
        return;
    const double latitude = location->getLatitude();
    const double longitude = location->getLogitude();
    const QString description = QString::fromStdString(location->getDescription());
    const CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings();
    QString url;
    // Six significant digits go into the address, so 116.397128 becomes "116.397", while
    // GetMapImage gets the full values. Without settings the address stays empty and the picture
    // is still requested.
    if (settings) {
        // One pass over the template, each value percent-encoded first.
        url = settings->getMapNaviUrl().arg(percentEncoded(QString::number(latitude, 'g', 6)),
                  percentEncoded(QString::number(longitude, 'g', 6)), percentEncoded(description))
            + settings->getWebMapKey();
    }
    maps->GetMapImage(latitude, longitude, msgId, path, kMapWidth, kMapHeight, url, description);
}

void CChatFileDownloader::StartNextDownload()
{
    while (!m_listJobs.isEmpty()) {
        // A copy, because the job in the list may be deleted further down while its path and task
        // id are still needed.
        const ChatFileDownloadJob job = *m_listJobs.last();
        // This file is already on its way. The slot that ends it takes this job out as well and
        // calls here again, so there is nothing to start now.
        if (m_listDownloadingPaths.contains(job.m_strFilePath))
            return;
        // The flag runs opposite to the file type: a picture has type 0 and passes 1, a voice clip
        // has type 1 and passes 0.
        const QString sessionId = CIMFileTransferManager::GetInstance()->downloadOfflineFile(
            job.m_strFilePath, job.m_strTaskId, job.m_strUserId, QString(), QString(),
            job.m_nFileType == 0 ? 1 : 0, QString(), true);
        if (sessionId != CIMFileTransferManager::missingArgument()) {
            m_listDownloadingPaths.append(job.m_strFilePath);
            return;
        }
        // Nothing started, so nothing would ever end it: its messages hear of it now and the
        // queue goes on.
        qCWarning(lcKxTransfer) << "the download of" << job.m_strTaskId << "was refused";
        // At least the job just tried is taken out, so the queue shrinks on each refusal and the
        // loop comes to an end.
        for (ChatFileDownloadJob *refused : takeJobs(job.m_strFilePath)) {
            postDownloaded(1, refused->m_strFilePath, *refused);
            delete refused;
        }
    }
}

// The jobs leave the queue without being deleted; the caller owns them from here on. An unknown
// path gives an empty list.
QList<ChatFileDownloadJob *> CChatFileDownloader::takeJobs(const QString &path)
{
    QList<ChatFileDownloadJob *> taken;
    for (auto it = m_listJobs.begin(); it != m_listJobs.end();) {
        if ((*it)->m_strFilePath == path) {
            taken.append(*it);
            it = m_listJobs.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

void CChatFileDownloader::SLOT_FileTaskFinished(
    const QString &sessionId, const CIMFileTaskParam &task)
{
    Q_UNUSED(sessionId);
    const QString path = task.getFilePath();
    const QList<ChatFileDownloadJob *> jobs = takeJobs(path);
    if (!jobs.isEmpty())
        qCDebug(lcKxTransfer, "CChatFileDownloader::SLOT_FileTaskFinished:taskid:%s,status:%d",
            qPrintable(task.getTaskId()), int(task.getStatus()));
    // One finished download can answer several messages: two jobs with the same path give two
    // events, each with its own message id.
    for (ChatFileDownloadJob *job : jobs) {
        postDownloaded(0, path, *job);
        delete job;
    }
    // The path must be cleared before the next start, or a later job for the same file would be
    // held back as still running.
    m_listDownloadingPaths.removeOne(path);
    StartNextDownload();
}

void CChatFileDownloader::SLOT_FileTaskError(const QString &sessionId, const CIMFileTaskParam &task)
{
    Q_UNUSED(sessionId);
    const QString path = task.getFilePath();
    const QList<ChatFileDownloadJob *> jobs = takeJobs(path);
    for (ChatFileDownloadJob *job : jobs) {
        postDownloaded(1, path, *job);
        delete job;
    }
    // The file is deleted only when jobs were waiting for it. The manager reports failed uploads
    // here as well, and the user's own file behind one of those must stay.
    if (!jobs.isEmpty() && QFile::exists(path) && !QFile::remove(path))
        qCWarning(lcKxTransfer) << "the partial file" << path << "could not be deleted";
    m_listDownloadingPaths.removeOne(path);
    StartNextDownload();
}

// The lists are asked before the disk, since a half-written file already has bytes and would
// otherwise pass as present.
int CChatFileDownloader::GetFileState(const QString &path) const
{
    if (m_listDownloadingPaths.contains(path))
        return FILE_DOWNLOADING;
    for (const ChatFileDownloadJob *job : m_listJobs) {
        if (job->m_strFilePath == path)
            return FILE_DOWNLOADING;
    }
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0 ? FILE_PRESENT : FILE_MISSING;
}
