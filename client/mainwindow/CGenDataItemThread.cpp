#include "mainwindow/CGenDataItemThread.h"

#include "directory/types/CIMOrgDeptParam.h"
#include "directory/types/CIMOrgUserParam.h"
#include "directory/types/CIMVCardParam.h"
#include "mainwindow/CBasicControllerItem.h"
#include "mainwindow/CCommonItemData.h"
#include "mainwindow/CHistoryItemData.h"
#include "mainwindow/CKxBasicController.h"
#include "mainwindow/CTeamSearchRecord.h"
#include "mainwindow/MainWindowLog.h"
#include "models/people/CIMRosterModel.h"
#include "store/CRecentSessionItem.h"
#include "teams/CTeamMemberParam.h"

#include <QMutexLocker>

#include <algorithm>

CGenDataItemThread::CGenDataItemThread(CKxBasicController *controller)
    : m_controller(controller)
    , m_alive(controller)
{
    qRegisterMetaType<CBasicControllerItem *>("CBasicControllerItem*");
    qRegisterMetaType<CIMVCardParam *>("CIMVCardParam*");
    qRegisterMetaType<bool *>("bool*");
    // This object lives on the GUI thread: what the worker emits arrives there, queued.
    connect(this, &CGenDataItemThread::deleteBasciControllerItem, this,
        &CGenDataItemThread::slot_deleteBasciControllerItem);
    connect(this, &CGenDataItemThread::deleteVcardItem, this,
        &CGenDataItemThread::slot_deleteVcardItem);
    connect(this, &CGenDataItemThread::deleteItem, this, &CGenDataItemThread::slot_deleteItem);
    connect(
        this, &CGenDataItemThread::deleteBoolType, this, &CGenDataItemThread::slot_deleteBoolType);
    connect(this, &CGenDataItemThread::handOverPending, this, &CGenDataItemThread::applyHandOvers,
        Qt::QueuedConnection);
}

CGenDataItemThread::~CGenDataItemThread()
{
    if (isRunning()) {
        qCWarning(lcKxMainWindow) << "item-building thread destroyed while running; stopping it";
        stop();
    }
    m_controller = nullptr;
    applyHandOvers();
    cancelAllJobs();
}

bool CGenDataItemThread::addJob(const CGenDataJob &job)
{
    QMutexLocker lock(&m_queueMutex);
    m_jobs.push_back(job);
    m_wake.wakeOne();
    return true;
}

bool CGenDataItemThread::cancelJobs(const QModelIndex &parent)
{
    cancelWhere([&parent](const CGenDataJob &job) { return job.parent == parent; });
    return true;
}

int CGenDataItemThread::cancelJobsForTickets(const QSet<quint64> &tickets)
{
    if (tickets.isEmpty())
        return 0;
    return cancelWhere(
        [&tickets](const CGenDataJob &job) { return tickets.contains(job.stamp.ticket); });
}

int CGenDataItemThread::cancelAllJobs()
{
    return cancelWhere([](const CGenDataJob &) { return true; });
}

int CGenDataItemThread::cancelWhere(const std::function<bool(const CGenDataJob &)> &drop)
{
    std::vector<CGenDataJob> dropped;
    {
        QMutexLocker lock(&m_queueMutex);
        auto keep = std::stable_partition(
            m_jobs.begin(), m_jobs.end(), [&drop](const CGenDataJob &job) { return !drop(job); });
        dropped.assign(keep, m_jobs.end());
        m_jobs.erase(keep, m_jobs.end());
    }
    // Released outside the lock: the delete slots run at once on this thread.
    for (const CGenDataJob &job : dropped)
        processJob(job, true);
    return int(dropped.size());
}

void CGenDataItemThread::stop()
{
    {
        QMutexLocker lock(&m_queueMutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    wait();
}

bool CGenDataItemThread::stopRequested() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_stop;
}

int CGenDataItemThread::pendingJobCount() const
{
    QMutexLocker lock(&m_queueMutex);
    return int(m_jobs.size());
}

void CGenDataItemThread::detachController()
{
    m_controller = nullptr;
}

void CGenDataItemThread::run()
{
    bool builtSinceFinish = false;
    for (;;) {
        CGenDataJob job;
        {
            QMutexLocker lock(&m_queueMutex);
            // The queue is looked at and the wait begun under one lock: a job added or a stop
            // asked meanwhile finds the worker waiting and wakes it.
            while (!m_stop && m_jobs.empty()) {
                if (builtSinceFinish) {
                    builtSinceFinish = false;
                    Delivery finish;
                    finish.kind = Delivery::Finish;
                    lock.unlock();
                    post(std::move(finish));
                    lock.relock();
                    continue;
                }
                m_wake.wait(&m_queueMutex);
            }
            if (m_stop)
                break;
            job = m_jobs.front();
            m_jobs.pop_front();
        }
        if (processJob(job, false))
            builtSinceFinish = true;
    }
    emit threadFinish();
}

bool CGenDataItemThread::knownKind(int kind)
{
    return (kind >= GENDATA_JOB_ORG_DEPT && kind <= GENDATA_JOB_DISCUSSION_MEMBER_REPLACE)
        || (kind >= GENDATA_JOB_SESSION_APPEND && kind <= GENDATA_JOB_REMOVE)
        || kind == GENDATA_JOB_HEAD_PHOTO || kind == GENDATA_JOB_COMMON;
}

bool CGenDataItemThread::processJob(const CGenDataJob &job, bool discard)
{
    if (!knownKind(job.kind))
        return false;
    const bool sessionWithout
        = (job.kind == GENDATA_JOB_SESSION_APPEND || job.kind == GENDATA_JOB_SESSION_FIRST)
        && !job.payload;
    const bool build = !discard && m_controller && !sessionWithout;
    if (build)
        m_controller->runJob(job);
    if (QThread::currentThread() == this) {
        // After the job's rows, so that nothing they were built from goes before them.
        Delivery delivery;
        delivery.kind = Delivery::Release;
        delivery.job = job;
        post(std::move(delivery));
    } else {
        release(job, discard);
    }
    return build;
}

void CGenDataItemThread::handOver(const CListStamp &stamp,
    std::function<void(const QModelIndex &)> apply, std::function<void()> drop)
{
    Delivery delivery;
    delivery.kind = Delivery::Rows;
    delivery.stamp = stamp;
    delivery.apply = std::move(apply);
    delivery.drop = std::move(drop);
    post(std::move(delivery));
}

void CGenDataItemThread::post(Delivery delivery)
{
    bool wasEmpty = false;
    {
        QMutexLocker lock(&m_outMutex);
        wasEmpty = m_out.empty();
        m_out.push_back(std::move(delivery));
    }
    // One wake-up per batch: the GUI thread takes everything there is when it runs.
    if (wasEmpty)
        emit handOverPending();
}

void CGenDataItemThread::applyHandOvers()
{
    std::vector<Delivery> batch;
    {
        QMutexLocker lock(&m_outMutex);
        batch.swap(m_out);
    }
    for (Delivery &delivery : batch)
        deliver(delivery, m_controller && m_alive);
}

void CGenDataItemThread::deliver(Delivery &delivery, bool controllerAlive)
{
    switch (delivery.kind) {
    case Delivery::Rows: {
        QModelIndex parent;
        if (controllerAlive && m_controller->resolveStamp(delivery.stamp, &parent)) {
            if (delivery.apply)
                delivery.apply(parent);
        } else if (delivery.drop) {
            delivery.drop();
        }
        break;
    }
    case Delivery::Release:
        release(delivery.job, false);
        break;
    case Delivery::Finish:
        if (controllerAlive)
            emit m_controller->list_finish();
        break;
    }
}

void CGenDataItemThread::release(const CGenDataJob &job, bool discarded)
{
    auto *card = static_cast<CIMVCardParam *>(job.card);
    switch (job.kind) {
    case GENDATA_JOB_ORG_DEPT:
        if (discarded)
            emit deleteItem(job.kind, job.payload);
        break;
    case GENDATA_JOB_ORG_USER:
        if (discarded)
            emit deleteItem(job.kind, job.payload);
        emit deleteVcardItem(card);
        emit deleteBoolType(static_cast<bool *>(job.extra));
        break;
    case GENDATA_JOB_ORG_UPDATE_USER:
        emit deleteVcardItem(static_cast<CIMVCardParam *>(job.payload));
        emit deleteBasciControllerItem(static_cast<CBasicControllerItem *>(job.extra));
        break;
    case GENDATA_JOB_CONTACT_GROUP:
    case GENDATA_JOB_TEAM:
    case GENDATA_JOB_RENAME:
    case GENDATA_JOB_DISCUSSION:
        emit deleteBasciControllerItem(static_cast<CBasicControllerItem *>(job.payload));
        break;
    case GENDATA_JOB_CONTACT:
    case GENDATA_JOB_CONTACT_SET:
    case GENDATA_JOB_CONTACT_REPLACE:
        emit deleteItem(GENDATA_JOB_CONTACT, job.payload);
        emit deleteVcardItem(card);
        break;
    case GENDATA_JOB_TEAM_MEMBER:
    case GENDATA_JOB_TEAM_MEMBER_REPLACE:
    case GENDATA_JOB_DISCUSSION_MEMBER:
    case GENDATA_JOB_DISCUSSION_MEMBER_REPLACE:
        emit deleteItem(job.kind, job.payload);
        emit deleteVcardItem(card);
        break;
    case GENDATA_JOB_SESSION_APPEND:
    case GENDATA_JOB_SESSION_FIRST:
        emit deleteItem(job.kind, job.payload);
        emit deleteVcardItem(card);
        emit deleteBasciControllerItem(static_cast<CBasicControllerItem *>(job.extra));
        break;
    case GENDATA_JOB_TEAM_SEARCH:
    case GENDATA_JOB_HISTORY_ADD:
    case GENDATA_JOB_HISTORY_UPDATE:
    case GENDATA_JOB_REMOVE:
    case GENDATA_JOB_COMMON:
        emit deleteItem(job.kind, job.payload);
        break;
    case GENDATA_JOB_HEAD_PHOTO:
        emit deleteBasciControllerItem(static_cast<CBasicControllerItem *>(job.payload));
        emit deleteVcardItem(card);
        break;
    default:
        break;
    }
}

void CGenDataItemThread::slot_deleteBasciControllerItem(CBasicControllerItem *pItem)
{
    delete pItem;
}

void CGenDataItemThread::slot_deleteVcardItem(CIMVCardParam *pVcardItem)
{
    delete pVcardItem;
}

void CGenDataItemThread::slot_deleteBoolType(bool *pValue)
{
    delete pValue;
}

void CGenDataItemThread::slot_deleteItem(int type, void *pItem)
{
    if (!pItem)
        return;
    switch (type) {
    case GENDATA_JOB_ORG_DEPT:
        delete static_cast<CIMOrgDeptParam *>(pItem);
        break;
    case GENDATA_JOB_ORG_USER:
        delete static_cast<CIMOrgUserParam *>(pItem);
        break;
    case GENDATA_JOB_CONTACT:
        delete static_cast<CIMRosterItem *>(pItem);
        break;
    case GENDATA_JOB_TEAM_MEMBER:
    case GENDATA_JOB_TEAM_MEMBER_REPLACE:
    case GENDATA_JOB_DISCUSSION_MEMBER:
    case GENDATA_JOB_DISCUSSION_MEMBER_REPLACE:
        delete static_cast<CTeamMemberParam *>(pItem);
        break;
    case GENDATA_JOB_TEAM_SEARCH:
        delete static_cast<CTeamSearchRecord *>(pItem);
        break;
    case GENDATA_JOB_SESSION_APPEND:
    case GENDATA_JOB_SESSION_FIRST:
        delete static_cast<CRecentSessionItem *>(pItem);
        break;
    case GENDATA_JOB_HISTORY_ADD:
    case GENDATA_JOB_HISTORY_UPDATE:
        delete static_cast<CHistoryItemData *>(pItem);
        break;
    case GENDATA_JOB_REMOVE:
        delete static_cast<QString *>(pItem);
        break;
    case GENDATA_JOB_COMMON:
        delete static_cast<CCommonItemData *>(pItem);
        break;
    default:
        break;
    }
}
