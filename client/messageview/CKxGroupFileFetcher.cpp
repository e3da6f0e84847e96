/*
 * Fetches the list of files shared in a group and keeps it as GroupShareFileInfo objects owned by
 * the fetcher. Fetch opens a pending state and starts a timer, then either reads the local model
 * or asks the server. A server request stays pending until LoadFromModel is called or the timer
 * runs out. Both ends emit OnFileItemFetched, so the signal alone does not tell success from a
 * timeout.
 */
#include "messageview/CKxGroupFileFetcher.h"

#include "messageview/MessageViewLog.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupShareFileModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/teamservices/CIMGroupShareFileHandler.h"
#include "store/CGroupSharedFileItem.h"

namespace {

// Converts to local time, reusing earlier results when a hash is given, so files with equal times
// are converted once. A null hash means a direct conversion.
QDateTime localTimeOf(uint32_t secondsUtc, QHash<uint32_t, QDateTime> *known)
{
    if (!known)
        return QDateTime::fromSecsSinceEpoch(qint64(secondsUtc), Qt::LocalTime);
    auto found = known->constFind(secondsUtc);
    if (found == known->constEnd())
        found = known->insert(
            secondsUtc, QDateTime::fromSecsSinceEpoch(qint64(secondsUtc), Qt::LocalTime));
    return found.value();
}

} // namespace

GroupShareFileInfo::GroupShareFileInfo(const CGroupSharedFileItem &item)
    : GroupShareFileInfo(item, nullptr)
{
}

GroupShareFileInfo::GroupShareFileInfo(
    const CGroupSharedFileItem &item, QHash<uint32_t, QDateTime> *knownLocalTimes)
    : m_strFileName(QString::fromStdString(item.getFileName()))
    , m_nFileSize(qint64(item.getFileSize()))
    , m_strUploader(QString::fromStdString(item.getUserAccount()))
    , m_timeCreated(localTimeOf(item.getCreateAt(), knownLocalTimes))
    , m_timeUpdated(localTimeOf(item.getUpdateAt(), knownLocalTimes))
    , m_strTaskId(QString::fromStdString(item.getTaskId()))
    , m_nShareFileId(item.getShareFileId())
    , m_nExpireTime(int(item.getExpireTime()))
{
}

CKxGroupFileFetcher::CKxGroupFileFetcher(QObject *parent)
    : QObject(parent)
{
    m_timerTimeout.setSingleShot(true);
    m_timerTimeout.setInterval(20000);
    connect(&m_timerTimeout, &QTimer::timeout, this, &CKxGroupFileFetcher::OnFetchTimeOut);
}

CKxGroupFileFetcher::~CKxGroupFileFetcher()
{
    qDeleteAll(m_listFiles);
    qDeleteAll(m_listRetiredFiles);
}

// A call during a pending fetch is ignored, even for another group. Otherwise the old items are
// deleted at once, so pointers taken from the former list must not be used afterwards.
void CKxGroupFileFetcher::Fetch(const QString &groupId, bool fromServer)
{
    if (m_bFetching)
        return;
    m_strGroupId = groupId;
    qDeleteAll(m_listFiles);
    m_listFiles.clear();
    m_bFetching = true;
    m_timerTimeout.start();
    // A list from the server may come after a change of the zone; one re-read from the model
    // (a class or search change) gives the same times again.
    if (fromServer)
        m_localTimes.clear();
    if (!fromServer) {
        LoadFromModel(groupId);
        return;
    }
    CIMGroupShareFileHandler *handler = CIMBussHandlers::GetInstance()->GetGroupShareFileHandler();
    // A failed request is only logged; the fetch stays pending, and the timer ends it after 20
    // seconds.
    if (!handler || handler->getShareFileList(groupId, 1, 10000) == 0)
        qCWarning(lcKxMessageView) << "the shared files of" << groupId << "were not asked for";
}

void CKxGroupFileFetcher::LoadFromModel(const QString &groupId, const QString &)
{
    // Only a pending fetch may fill the list, so an answer that comes after the timeout changes
    // nothing.
    if (!m_bFetching)
        return;
    CIMGroupShareFileModel *model = CIMModels::GetInstance()->getGroupShareFileModel();
    QList<CGroupSharedFileItem> items;
    // Returning here leaves the fetch pending and the timer running.
    if (!model || !model->getGroupShareFiles(groupId, items))
        return;
    m_listRetiredFiles += m_listFiles;
    m_listFiles.clear();
    for (const CGroupSharedFileItem &item : qAsConst(items))
        m_listFiles.append(new GroupShareFileInfo(item, &m_localTimes));
    m_bFetching = false;
    m_timerTimeout.stop();
    emit OnFileItemFetched();
}

void CKxGroupFileFetcher::OnFetchTimeOut()
{
    m_timerTimeout.stop();
    // The flag is cleared before the signal, so a receiver called directly can start a new Fetch.
    if (m_bFetching) {
        qCWarning(lcKxMessageView) << "the shared files of" << m_strGroupId << "did not come";
        m_bFetching = false;
        emit OnFileItemFetched();
    }
    qDeleteAll(m_listRetiredFiles);
    m_listRetiredFiles.clear();
}
