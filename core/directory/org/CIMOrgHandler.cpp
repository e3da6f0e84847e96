/*
 * Runs a directory refresh as a state machine: request the packages, collect the replies, hand
 * them to the organisation pool, report the end. RefreshOrgGroup starts the requests,
 * handleCmdComplete waits for the expected replies, and slot_orgHandleTask passes each package to
 * the pool, where orgPackageCallback looks up the live handler again. A refresh ends through
 * postUIEvent or applyEnd. m_stateMutex guards the phase and the generation, the number by which
 * replies and packages of an earlier refresh are recognised and dropped.
 */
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

CIMOrgHandler::UserWriteObserver CIMOrgHandler::s_userWriteObserver;
QMap<QString, CIMOrgDeptParam *> CIMOrgHandler::m_deptMap;
QList<OrgImportedUser *> CIMOrgHandler::m_userMap;
QHash<QByteArray, OrgPooledText *> CIMOrgHandler::m_userStrMap;
QMutex CIMOrgHandler::m_hOrgMutex;
QMutex CIMOrgHandler::s_liveMutex;
// Lock order: this mutex comes before the live and collection mutexes. A thread that holds one of
// those two and then waits for this one can deadlock with the pool callback or the destructor.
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
    // The live lock is already released here, so setDestroy can reach the handler during a long
    // import; the import mutex alone keeps the destructor waiting. Without a live handler the
    // unique_ptr frees the task.
    if (handler)
        handler->bufferHandle(task.release());
}

CIMOrgHandler::CIMOrgHandler()
    : CThreadPortectBase(this)
{
    {
        QMutexLocker lock(&m_hOrgMutex);
        // The import collections are static and can outlive a handler, so a new one starts by
        // emptying them.
        clearDeptMap();
        clearUserMap();
    }
    connect(this, &CIMOrgHandler::getOrgFinish, this, &CIMOrgHandler::slot_orgHandleTask);
    connect(this, &CIMOrgHandler::getOrgExpired, this, &CIMOrgHandler::slot_orgExpired);
    QMutexLocker lock(&s_liveMutex);
    s_pLive = this;
}

CIMOrgHandler::~CIMOrgHandler()
{
    {
        QMutexLocker state(&m_stateMutex);
        m_state.stopped = true;
        m_state.queued = false;
    }
    {
        // Cleared and unlocked before the import mutex is taken: a pool callback holding that
        // mutex needs the live lock to look up its handler, and one that looks afterwards finds
        // null.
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

// Does nothing when no handler lives. A stop also discards the waiting refresh, so it does not
// start by itself once the current user write has ended.
void CIMOrgHandler::setDestroy(bool destroy)
{
    withLive([destroy](CIMOrgHandler *handler) {
        if (!handler)
            return;
        QMutexLocker lock(&handler->m_stateMutex);
        handler->m_state.stopped = destroy;
        if (destroy)
            handler->m_state.queued = false;
    });
}

void CIMOrgHandler::setUserWriteObserver(UserWriteObserver observer)
{
    // Waits for a running package, so the observer cannot change in the middle of a write. Calling
    // this from inside the observer would deadlock, because the import already holds this mutex.
    QMutexLocker lock(&s_importMutex);
    s_userWriteObserver = std::move(observer);
}

bool CIMOrgHandler::getOrgFetched() const
{
    QMutexLocker lock(&m_stateMutex);
    // postUIEvent sets this for a failed or kept-local end too, so true does not prove that new
    // data arrived.
    return m_state.orgFetched;
}

bool CIMOrgHandler::isRefreshing() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_state.phase != RefreshState::Idle;
}

bool CIMOrgHandler::stopRequested() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_state.stopped;
}

QString CIMOrgHandler::incompleteMarkerPath()
{
    return kxdir::orgDatabase()->getDbDir() + QStringLiteral("orgIncomplete");
}

QString CIMOrgHandler::getUrlFromTimeStamp(const QString &base, const QString &modifyTime)
{
    const auto encoded
        = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    // One arg call fills all values, because percent-encoded text looks like a placeholder: a key
    // a/b becomes a%2Fb, and a second call could replace its %2. The fourth value goes to %7, the
    // next marker after %3.
    QString url = QStringLiteral("%1?%2=%3&accessToken=%7")
                      .arg(base, QStringLiteral("appKey"), encoded(kxdir::appKey()),
                          encoded(kxdir::accessToken()));
    const QString time = modifyTime.trimmed();
    if (!time.isEmpty()) {
        const QDateTime stamp = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Read as local time, in seconds: on a machine set to UTC, 1970-01-02 00:00:00 gives
        // 86400. Text that does not parse sends the largest uint; an empty time sends no parameter
        // at all.
        const uint seconds = stamp.isValid() ? uint(stamp.toSecsSinceEpoch()) : UINT_MAX;
        url += QStringLiteral("&modifytimestamp=") + QString::number(seconds);
    }
    return url;
}

int CIMOrgHandler::RefreshOrgGroup(
    const QString &modifyTime, REFRESH_ORG_TYPE type, bool keepLocal, const QString &text)
{
    {
        QMutexLocker lock(&m_stateMutex);
        if (m_state.phase == RefreshState::Writing) {
            // The users of the refresh before are being written: this one waits for them.
            m_state.queued = true;
            // There is one waiting slot, so a second request during the same write replaces the
            // first.
            m_state.queuedTime = modifyTime;
            m_state.queuedType = type;
            m_state.queuedKeepLocal = keepLocal;
            m_state.queuedText = text;
            qCInfo(lcKxOrg) << "a directory refresh waits for the users being written";
            return 0;
        }
        // During requesting or importing a new request is dropped, not kept for later.
        if (m_state.phase != RefreshState::Idle)
            return 0;
        m_state.phase = RefreshState::Requesting;
        // The flag is taken over once and cleared, so a later ordinary refresh does not count as
        // the answer to an expiry.
        m_state.expiryRestart = m_state.startingExpiryRestart;
        m_state.startingExpiryRestart = false;
    }

    ImDbDatabase *db = kxdir::orgDatabase();
    const QFileInfo file(db->getDBPath());
    // Rows not yet checkpointed out of the write-ahead log belong to the directory too.
    const qint64 bytes = file.size() + QFileInfo(db->getDBPath() + QStringLiteral("-wal")).size();
    // A missing or small database or the marker forces a full download. With 700000 bytes in the
    // file and 400000 in the log the sum is 1100000, above the limit of 1048576, so size alone
    // does not force one.
    const bool full = !file.exists() || bytes < kUsableOrgDbBytes
        || QFileInfo::exists(incompleteMarkerPath());
    db->init();
    if (keepLocal && !full) {
        postUIEvent(CODE_KEPT_LOCAL, text);
        return 0;
    }

    int generation = 0;
    bool deptDone = false;
    bool userDone = false;
    {
        QMutexLocker lock(&m_stateMutex);
        m_state.usersWritten = false;
        // An import still running for an earlier refresh stops at its next record.
        m_state.stopped = true;
        m_state.deptDone = deptDone = type == REFRESH_ORG_USER;
        m_state.userDone = userDone = type == REFRESH_ORG_DEPT;
        m_state.code = CODE_DONE;
        m_state.usersImported = false;
        m_state.incomplete = false;
        generation = ++m_state.generation;
        // REFRESH_ORG_ALL waits for 1 + 1 = 2 replies; REFRESH_ORG_USER marks the departments done
        // and waits for 0 + 1 = 1.
        m_state.expectedReplies = (deptDone ? 0 : 1) + (userDone ? 0 : 1);
    }
    // A reply left from an earlier refresh would count towards the expected number and start the
    // import too soon.
    freePendingReplies();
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
    if (!deptDone) {
        id = send(CMD_TYPE_DEPT, QStringLiteral("/apiv2/organization/orgs"));
        queued = id > 0;
    }
    if (queued && !userDone) {
        id = send(CMD_TYPE_USER, QStringLiteral("/apiv2/organization/emps"));
        queued = id > 0;
    }
    if (!queued) {
        qCWarning(lcKxOrg) << "directory requests could not be queued; the refresh ends";
        // If only the user request failed, the department request is already queued; postUIEvent
        // raises the generation, so its reply is dropped.
        postUIEvent(CODE_FAILED, text);
        return 0;
    }
    return id;
}

// The phase counts as well as the generation: once the packages are importing, a further reply
// with the same number is refused. A parameter that is no number is refused too.
bool CIMOrgHandler::isCurrent(CIMBaseCommand *command) const
{
    bool ok = false;
    const int generation = command->getUserParamExt().toInt(&ok);
    QMutexLocker lock(&m_stateMutex);
    return ok && generation == m_state.generation && m_state.phase == RefreshState::Requesting;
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
    // The list has no mutex, so whatever fills, reads or frees it must run on one thread.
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
    int expected = 0;
    int generation = 0;
    bool expiryRestart = false;
    {
        QMutexLocker lock(&m_stateMutex);
        expected = m_state.expectedReplies;
        generation = m_state.generation;
        expiryRestart = m_state.expiryRestart;
    }
    if (m_pendingReplies.size() < expected)
        return;
    // Departments have type 90 and users 91, so the department package is handed over first
    // whichever reply came in first.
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
        // For an empty time and the text a&_&_b the parameter is &_&_a&_&_b: the cut is at 0, the
        // time stays empty and the text comes back whole.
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
        task->generation = generation;
        tasks.append(task);
    }
    freePendingReplies();

    if (expired) {
        qDeleteAll(tasks);
        qCDebug(lcKxOrg) << "expired";
        qCInfo(lcKxOrg) << "the directory reports the requested data expired";
        // One full refresh answers an expiry; an expiry of that refresh ends it.
        if (expiryRestart) {
            postUIEvent(CODE_FAILED, text);
            return;
        }
        emit getOrgExpired(REFRESH_ORG_ALL);
        return;
    }
    if (tasks.size() != expected) {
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
    {
        QMutexLocker lock(&m_stateMutex);
        m_state.stopped = false;
        // The first package already moves the phase to importing, so the second package of a
        // refresh must be accepted in that phase too.
        const bool running
            = m_state.phase == RefreshState::Requesting || m_state.phase == RefreshState::Importing;
        if (task->generation != m_state.generation || !running) {
            delete task;
            return;
        }
        m_state.phase = RefreshState::Importing;
    }
    // Copied first, because the pool task owns the package from here on and is deleted when the
    // pool refuses it.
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
    {
        QMutexLocker lock(&m_stateMutex);
        // The phase must be idle, or RefreshOrgGroup would turn the restart away; the empty time
        // passed below makes it a full download.
        m_state.phase = RefreshState::Idle;
        m_state.startingExpiryRestart = true;
    }
    RefreshOrgGroup(QString(), REFRESH_ORG_TYPE(type), false, QString());
}

// Ends a refresh at once with both events. With generation 5 running, the number becomes 6 here,
// so a late reply carrying 5 fails isCurrent. The phase is idle before the events are posted, so
// it does not block a refresh that a listener asks for.
bool CIMOrgHandler::postUIEvent(int code, const QString &text)
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_state.deptDone = true;
        m_state.userDone = true;
        m_state.orgFetched = true;
        // Late replies and queued packages of this refresh are dropped from here on.
        ++m_state.generation;
        m_state.phase = RefreshState::Idle;
        m_state.usersWritten = true;
    }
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

void CIMOrgHandler::applyEnd(int generation, int code, bool stopped, const QString &text)
{
    QString time;
    REFRESH_ORG_TYPE type = REFRESH_ORG_ALL;
    bool keepLocal = false;
    QString queuedText;
    bool next = false;
    {
        QMutexLocker lock(&m_stateMutex);
        // An end that another refresh overtook changes nothing of it.
        if (generation != m_state.generation || m_state.phase != RefreshState::Writing)
            return;
        m_state.phase = RefreshState::Idle;
        m_state.usersWritten = true;
        next = m_state.queued && !stopped;
        m_state.queued = false;
        // Copied out under the lock, because RefreshOrgGroup takes the same non-recursive mutex
        // and can only be called after it is released.
        time = m_state.queuedTime;
        type = m_state.queuedType;
        keepLocal = m_state.queuedKeepLocal;
        queuedText = m_state.queuedText;
    }
    if (!stopped) {
        auto *saved = new CIMOrgSaveDbDoneEvent();
        saved->setErrorCode(code);
        saved->setUserParam(text);
        CIMEventBus::GetInstance()->postEvent(saved);
    }
    if (next)
        RefreshOrgGroup(time, type, keepLocal, queuedText);
}

int CIMOrgHandler::deptMapSize()
{
    QMutexLocker lock(&m_hOrgMutex);
    return m_deptMap.size();
}

// Counts the distinct shared texts, not the users: three users with the same text add one entry.
int CIMOrgHandler::userPoolSize()
{
    QMutexLocker lock(&m_hOrgMutex);
    return m_userStrMap.size();
}
