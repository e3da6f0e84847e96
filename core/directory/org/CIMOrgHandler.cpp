#include "directory/org/CIMOrgHandler.h"

#include "directory/db/ImDbDatabase.h"
#include "directory/org/IDirectoryHost.h"
#include "directory/org/OrgLog.h"
#include "directory/org/OrgPoolTask.h"
#include "directory/types/CIMOrgEvents.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/CTask.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMHttpCommand.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <climits>

std::atomic<bool> CIMOrgHandler::m_bDestroy { false };
QMap<QString, CIMOrgDeptParam *> CIMOrgHandler::m_deptMap;
QList<OrgImportedUser *> CIMOrgHandler::m_userMap;
QHash<QByteArray, OrgPooledText *> CIMOrgHandler::m_userStrMap;
QMutex CIMOrgHandler::m_hOrgMutex;
QMutex CIMOrgHandler::s_liveMutex;
QMutex CIMOrgHandler::s_importMutex;
CIMOrgHandler *CIMOrgHandler::s_pLive = nullptr;

namespace {
// A database file smaller than this holds no usable directory.
const qint64 kUsableOrgDbBytes = 1048576;
} // namespace

// The organisation pool's side of a package: the handler found by its id, while it lives.
void orgPackageCallback(std::unique_ptr<OrgPackageTask> task)
{
    // The import holds this to its end; the handler's destructor waits for it.
    QMutexLocker running(&CIMOrgHandler::s_importMutex);
    CIMOrgHandler *handler = nullptr;
    {
        QMutexLocker lock(&CIMOrgHandler::s_liveMutex);
        if (CIMOrgHandler::s_pLive && CIMOrgHandler::s_pLive->getSeq() == task->handlerId)
            handler = CIMOrgHandler::s_pLive;
    }
    if (handler)
        handler->bufferHandle(task.release());
}

CIMOrgHandler::CIMOrgHandler()
    : CThreadPortectBase(this)
{
    {
        QMutexLocker lock(&m_hOrgMutex);
        clearDeptMap();
        clearUserMap();
    }
    m_bDestroy = false;
    connect(this, &CIMOrgHandler::getOrgFinish, this, &CIMOrgHandler::slot_orgHandleTask);
    connect(this, &CIMOrgHandler::getOrgExpired, this, &CIMOrgHandler::slot_orgExpired);
    QMutexLocker lock(&s_liveMutex);
    s_pLive = this;
}

CIMOrgHandler::~CIMOrgHandler()
{
    m_bDestroy = true;
    {
        QMutexLocker lock(&s_liveMutex);
        if (s_pLive == this)
            s_pLive = nullptr;
    }
    // A running import stops at its next record; wait for it before the object goes, then
    // free what an unfinished refresh left in the import's collections.
    QMutexLocker running(&s_importMutex);
    freePendingReplies();
    QMutexLocker lock(&m_hOrgMutex);
    clearDeptMap();
    clearUserMap();
}

void CIMOrgHandler::setDestroy(bool destroy)
{
    m_bDestroy = destroy;
}

QString CIMOrgHandler::incompleteMarkerPath()
{
    return kxdir::orgDatabase()->getDbDir() + QStringLiteral("orgIncomplete");
}

QString CIMOrgHandler::getUrlFromTimeStamp(const QString &base, const QString &modifyTime)
{
    const auto encoded
        = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    QString url = QStringLiteral("%1?%2=%3&accessToken=%7")
                      .arg(base, QStringLiteral("appKey"), encoded(kxdir::appKey()),
                          encoded(kxdir::accessToken()));
    const QString time = modifyTime.trimmed();
    if (!time.isEmpty()) {
        const QDateTime stamp = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const uint seconds = stamp.isValid() ? uint(stamp.toSecsSinceEpoch()) : UINT_MAX;
        url += QStringLiteral("&modifytimestamp=") + QString::number(seconds);
    }
    return url;
}

int CIMOrgHandler::RefreshOrgGroup(
    const QString &modifyTime, REFRESH_ORG_TYPE type, bool keepLocal, const QString &text)
{
    if (m_bRefreshing)
        return 0;
    m_bRefreshing = true;
    m_bExpiryRestart = m_bStartingExpiryRestart;
    m_bStartingExpiryRestart = false;

    ImDbDatabase *db = kxdir::orgDatabase();
    const QFileInfo file(db->getDBPath());
    // Rows not yet checkpointed out of the write-ahead log belong to the directory too.
    const qint64 bytes = file.size() + QFileInfo(db->getDBPath() + QStringLiteral("-wal")).size();
    const bool full = !file.exists() || bytes < kUsableOrgDbBytes
        || QFileInfo::exists(incompleteMarkerPath());
    db->init();
    if (keepLocal && !full) {
        postUIEvent(CODE_KEPT_LOCAL, text);
        return 0;
    }

    m_bUserSaved = false;
    m_bDestroy = true;
    m_bDeptDone = type == REFRESH_ORG_USER;
    m_bUserDone = type == REFRESH_ORG_DEPT;
    m_nImportCode = CODE_DONE;
    m_bUsersImported = false;
    m_bImportIncomplete = false;
    freePendingReplies();
    const int generation = ++m_nGeneration;
    m_nExpectedReplies = (m_bDeptDone ? 0 : 1) + (m_bUserDone ? 0 : 1);

    const QString requestTime = full ? QString() : modifyTime;
    const QString userParam = requestTime + paramSeparator() + text;
    const QString base = kxdir::serverUrl();
    const auto send = [&](int commandType, const QString &path) {
        const QString url = getUrlFromTimeStamp(base + path, requestTime);
        auto *command = new CIMHttpCommand(
            this, commandType, HTTP_MODE_GET, url.toUtf8().toStdString(), std::string());
        command->setUserParam(userParam);
        command->setUserParamExt(QString::number(generation));
        return CIMCommandHandler::GetInstance()->DoCommand(command);
    };
    int id = 0;
    bool queued = true;
    if (!m_bDeptDone) {
        id = send(CMD_TYPE_DEPT, QStringLiteral("/apiv2/organization/orgs"));
        queued = id > 0;
    }
    if (queued && !m_bUserDone) {
        id = send(CMD_TYPE_USER, QStringLiteral("/apiv2/organization/emps"));
        queued = id > 0;
    }
    if (!queued) {
        qCWarning(lcKxOrg) << "directory requests could not be queued; the refresh ends";
        postUIEvent(CODE_FAILED, text);
        return 0;
    }
    return id;
}

bool CIMOrgHandler::isCurrent(CIMBaseCommand *command) const
{
    bool ok = false;
    const int generation = command->getUserParamExt().toInt(&ok);
    return ok && generation == m_nGeneration && m_bRefreshing;
}

void CIMOrgHandler::OnCmdComplete(CIMBaseCommand *command)
{
    auto *http = dynamic_cast<CIMHttpCommand *>(command);
    if (!http
        || (command->getCommandType() != CMD_TYPE_DEPT
            && command->getCommandType() != CMD_TYPE_USER))
        return;
    qCDebug(lcKxOrg, "download size  = %d", int(http->getResponse().size()));
    if (!isCurrent(command)) {
        qCDebug(lcKxOrg) << "a reply of an earlier directory refresh is dropped";
        return;
    }
    auto *reply = new OrgDownloadReply;
    reply->commandType = command->getCommandType();
    reply->userParam = command->getUserParam();
    reply->body = http->getResponse();
    reply->headers = http->getReplyHeaders();
    m_pendingReplies.append(reply);
    handleCmdComplete();
}

void CIMOrgHandler::OnCmdError(int code, const QString &message, CIMBaseCommand *command)
{
    Q_UNUSED(message);
    if (!command
        || (command->getCommandType() != CMD_TYPE_DEPT
            && command->getCommandType() != CMD_TYPE_USER))
        return;
    if (!isCurrent(command))
        return;
    qCWarning(lcKxOrg, "directory request %d failed: %d", command->getCommandType(), code);
    postUIEvent(CODE_FAILED, QString());
}

void CIMOrgHandler::freePendingReplies()
{
    qDeleteAll(m_pendingReplies);
    m_pendingReplies.clear();
}

void CIMOrgHandler::handleCmdComplete()
{
    if (m_pendingReplies.size() < m_nExpectedReplies)
        return;
    std::stable_sort(m_pendingReplies.begin(), m_pendingReplies.end(),
        [](const OrgDownloadReply *a, const OrgDownloadReply *b) {
            return a->commandType < b->commandType;
        });
    QList<OrgPackageTask *> tasks;
    bool expired = false;
    QString text;
    for (OrgDownloadReply *reply : qAsConst(m_pendingReplies)) {
        // The caller's text may hold the separator itself: only the first one splits.
        const int cut = reply->userParam.indexOf(paramSeparator());
        const QString requestTime = cut < 0 ? QString() : reply->userParam.left(cut);
        text = cut < 0 ? reply->userParam : reply->userParam.mid(cut + paramSeparator().size());
        bool replyExpired = false;
        for (const auto &header : qAsConst(reply->headers)) {
            if (QString::fromLatin1(header.first).compare(QLatin1String("errorMsg"),
                    Qt::CaseInsensitive)
                == 0) {
                replyExpired = true;
                break;
            }
        }
        if (replyExpired) {
            expired = true;
            continue;
        }
        auto *task = new OrgPackageTask;
        const bool dept = reply->commandType == CMD_TYPE_DEPT;
        if (requestTime.isEmpty())
            task->kind = dept ? ORG_PACKAGE_DEPT_FULL : ORG_PACKAGE_USER_FULL;
        else
            task->kind = dept ? ORG_PACKAGE_DEPT_UPDATE : ORG_PACKAGE_USER_UPDATE;
        task->size = reply->body.size();
        task->bytes = reply->body;
        task->handlerId = getSeq();
        task->text = text;
        task->generation = m_nGeneration;
        tasks.append(task);
    }
    freePendingReplies();

    if (expired) {
        qDeleteAll(tasks);
        qCDebug(lcKxOrg) << "expired";
        qCInfo(lcKxOrg) << "the directory reports the requested data expired";
        // One full refresh answers an expiry; an expiry of that refresh ends it.
        if (m_bExpiryRestart) {
            postUIEvent(CODE_FAILED, text);
            return;
        }
        emit getOrgExpired(REFRESH_ORG_ALL);
        return;
    }
    if (tasks.size() != m_nExpectedReplies) {
        qDeleteAll(tasks);
        return;
    }
    for (OrgPackageTask *task : qAsConst(tasks))
        emit getOrgFinish(task);
}

void CIMOrgHandler::slot_orgHandleTask(void *data)
{
    auto *task = static_cast<OrgPackageTask *>(data);
    if (!task)
        return;
    m_bDestroy = false;
    if (task->generation != m_nGeneration || !m_bRefreshing) {
        delete task;
        return;
    }
    const QString text = task->text;
    auto *poolTask
        = new COrgPoolTask<OrgPackageTask>(&orgPackageCallback, std::unique_ptr<OrgPackageTask>(task));
    if (!CMyThreadPool::GetOrgInstance()->addTask(poolTask)) {
        delete poolTask;
        qCWarning(lcKxOrg) << "the organisation pool refused a package; the refresh ends";
        postUIEvent(CODE_FAILED, text);
    }
}

void CIMOrgHandler::slot_orgExpired(int type)
{
    m_bRefreshing = false;
    m_bStartingExpiryRestart = true;
    RefreshOrgGroup(QString(), REFRESH_ORG_TYPE(type), false, QString());
}

bool CIMOrgHandler::postUIEvent(int code, const QString &text)
{
    m_bDeptDone = true;
    m_bUserDone = true;
    m_bOrgFetched = true;
    // Late replies and queued packages of this refresh are dropped from here on.
    ++m_nGeneration;
    m_bRefreshing = false;
    m_bUserSaved = true;
    freePendingReplies();
    auto *refresh = new CIMOrgRefreshEvent();
    refresh->setErrorCode(code);
    refresh->setUserParam(text);
    CIMEventBus::GetInstance()->postEvent(refresh);
    auto *saved = new CIMOrgSaveDbDoneEvent();
    saved->setErrorCode(code);
    saved->setUserParam(text);
    CIMEventBus::GetInstance()->postEvent(saved);
    return true;
}

int CIMOrgHandler::deptMapSize()
{
    QMutexLocker lock(&m_hOrgMutex);
    return m_deptMap.size();
}

int CIMOrgHandler::userPoolSize()
{
    QMutexLocker lock(&m_hOrgMutex);
    return m_userStrMap.size();
}
