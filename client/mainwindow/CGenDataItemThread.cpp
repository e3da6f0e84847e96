/*
 * Runs list-building jobs on a worker thread and carries the results back to the GUI thread in
 * order. Jobs wait in m_jobs under m_queueMutex; the worker takes them one at a time, has the
 * controller build them and collects the deliveries in m_built without a lock. flush moves these
 * to m_out under m_outMutex, and a queued signal makes deliverAll run them on the GUI thread.
 * There a row or call is checked against its stamp and placed or dropped, and only then are the
 * job's objects released. The worker reads m_controller without a lock, so stop must come before
 * detachController.
 */
#include "mainwindow/CGenDataItemThread.h"

#include "controls/CKxTreeListItem.h"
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
#include <iterator>

namespace {

// The worker hands its rows over in batches of about this many deliveries (and whenever its
// queue runs dry): the GUI thread is woken per batch, not per row.
constexpr size_t kBatch = 256;

} // namespace

CGenDataItemThread::CGenDataItemThread(CKxBasicController *controller)
    : m_controller(controller)
    , m_alive(controller)
{
    // Queued connections copy their arguments by metatype, so the pointer types of the delete
    // signals have to be registered.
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
    // Set only after the four connections above, so connectNotify leaves them out and
    // m_deleteListeners stays 0 until someone else connects.
    m_ownDeleteConnections = true;
    connect(this, &CGenDataItemThread::handOverPending, this, &CGenDataItemThread::applyHandOvers,
        Qt::QueuedConnection);
}

// The order matters: once the worker has ended, clearing m_controller keeps the drops below from
// calling into it. Deliveries already built go first, then the jobs that never ran.
CGenDataItemThread::~CGenDataItemThread()
{
    // Qt does not allow a QThread to be destroyed while it runs, so a forgotten stop is made up
    // for here.
    if (isRunning()) {
        qCWarning(lcKxMainWindow) << "item-building thread destroyed while running; stopping it";
        stop();
    }
    m_controller = nullptr;
    dropHandOvers();
    cancelAllJobs();
}

// After stop a job is still accepted, but it just waits in the queue until a cancel or the
// destructor releases its objects.
bool CGenDataItemThread::addJob(const CGenDataJob &job)
{
    QMutexLocker lock(&m_queueMutex);
    m_jobs.push_back(job);
    m_wake.wakeOne();
    return true;
}

// An invalid index matches the jobs queued with an invalid parent. The result is true even when
// nothing was dropped.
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

// Splits the queue in one pass: with A1 B1 A2 queued and B1 to be dropped, A1 A2 stay in that
// order and B1 is released. The test runs under m_queueMutex, which is not recursive, so it must
// not call back into the queue's methods.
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

// The job being built is finished and its deliveries flushed; jobs still queued are left in
// m_jobs. m_stop is not reset, so a restarted thread would end at once.
void CGenDataItemThread::stop()
{
    {
        QMutexLocker lock(&m_queueMutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    // Waits outside the lock, because the worker needs m_queueMutex to see m_stop.
    wait();
}

bool CGenDataItemThread::isIdle() const
{
    QMutexLocker lock(&m_queueMutex);
    // Both tests are needed: after addJob m_idle stays true until the worker has actually woken.
    // Idle means handed over, not yet applied on the GUI thread.
    return m_idle && m_jobs.empty();
}

bool CGenDataItemThread::stopRequested() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_stop;
}

// The job being built is not counted, as it has already left the queue.
int CGenDataItemThread::pendingJobCount() const
{
    QMutexLocker lock(&m_queueMutex);
    return int(m_jobs.size());
}

// Deliveries applied after this free their rows instead of placing them, while the objects of
// their jobs are still released.
void CGenDataItemThread::detachController()
{
    m_controller = nullptr;
}

void CGenDataItemThread::run()
{
    // Makes one list_finish follow a run of jobs: three jobs queued together give one Finish after
    // the rows of the third, once the queue is empty.
    bool builtSinceFinish = false;
    for (;;) {
        CGenDataJob job;
        {
            QMutexLocker lock(&m_queueMutex);
            // The queue is looked at and the wait begun under one lock: a job added or a stop
            // asked meanwhile finds the worker waiting and wakes it.
            while (!m_stop && m_jobs.empty()) {
                // The second test covers jobs that built nothing but left objects to release;
                // those are flushed without a Finish.
                if (builtSinceFinish || !m_built.empty()) {
                    if (builtSinceFinish) {
                        Delivery finish;
                        finish.kind = Delivery::Finish;
                        post(std::move(finish));
                    }
                    builtSinceFinish = false;
                    // flush takes another mutex and emits a signal, so the queue is unlocked for
                    // it. A job or a stop may arrive in that gap, hence the fresh look at the loop
                    // condition before waiting.
                    lock.unlock();
                    flush();
                    lock.relock();
                    continue;
                }
                m_idle = true;
                m_wake.wait(&m_queueMutex);
                m_idle = false;
            }
            // Stop wins over queued jobs, and no Finish is posted for the rows built so far.
            if (m_stop)
                break;
            job = m_jobs.front();
            m_jobs.pop_front();
        }
        if (processJob(job, false))
            builtSinceFinish = true;
        if (m_built.size() >= kBatch)
            flush();
    }
    // Rows of jobs that were completed before the stop still go to the GUI thread, ahead of
    // threadFinish.
    flush();
    emit threadFinish();
}

// Accepts 0 to 14, 16 to 20, 23 and 24. A new kind must be added here as well as in
// forEachReleased, and in slot_deleteItem if it releases an item.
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
    // A conversation job without its payload has nothing to build, but its card and record are
    // still released below.
    const bool sessionWithout
        = (job.kind == GENDATA_JOB_SESSION_APPEND || job.kind == GENDATA_JOB_SESSION_FIRST)
        && !job.payload;
    const bool build = !discard && m_controller && !sessionWithout;
    // The built deliveries are the worker's own: a job dropped on another thread (a cancel)
    // does not look at them while the worker adds to them.
    const bool onWorker = QThread::currentThread() == this;
    const size_t before = onWorker ? m_built.size() : 0;
    // The builder reports through handOver and handOverRow, which append to m_built; comparing
    // with the size before tells whether this job added anything.
    if (build)
        m_controller->runJob(job);
    if (onWorker) {
        // After the job's rows, so that nothing they were built from goes before them: with
        // its last delivery, or on its own.
        if (m_built.size() > before && m_built.back().kind != Delivery::Release
            && !m_built.back().releases) {
            // If m_built held 5 deliveries and the job added 3, the one at index 7 carries the
            // release. A job that added none gets a Release delivery of its own.
            m_built.back().releases = true;
            m_built.back().objects = objectsOf(job);
        } else {
            Delivery delivery;
            delivery.kind = Delivery::Release;
            delivery.objects = objectsOf(job);
            post(std::move(delivery));
        }
    } else {
        release(objectsOf(job), discard);
    }
    return build;
}

// Takes over data and userData: on the GUI thread they go either to deliverRow or to dropRow.
void CGenDataItemThread::handOverRow(
    const CListStamp &stamp, int row, CKxTreeListData *data, int column, int flags, void *userData)
{
    Delivery delivery;
    delivery.kind = Delivery::Row;
    delivery.stamp = stamp;
    delivery.row = row;
    delivery.data = data;
    delivery.column = column;
    delivery.flags = flags;
    delivery.userData = userData;
    post(std::move(delivery));
}

// One of the two functions runs on the GUI thread, depending on the stamp; either may be empty.
// They sit in a heap object so that plain row deliveries stay small.
void CGenDataItemThread::handOver(const CListStamp &stamp,
    std::function<void(const QModelIndex &)> apply, std::function<void()> drop)
{
    Delivery delivery;
    delivery.kind = Delivery::Call;
    delivery.stamp = stamp;
    delivery.call.reset(new Call { std::move(apply), std::move(drop) });
    post(std::move(delivery));
}

void CGenDataItemThread::post(Delivery delivery)
{
    m_built.push_back(std::move(delivery));
}

void CGenDataItemThread::flush()
{
    if (m_built.empty())
        return;
    // A non-empty m_out means a wake-up is already due, since deliverAll takes everything at once.
    // If 256 deliveries still wait and 100 more come, they are appended to make 356 and no second
    // signal is sent.
    bool wasEmpty = false;
    {
        QMutexLocker lock(&m_outMutex);
        wasEmpty = m_out.empty();
        if (wasEmpty) {
            m_out.swap(m_built);
        } else {
            std::move(m_built.begin(), m_built.end(), std::back_inserter(m_out));
            m_built.clear();
        }
    }
    // After the swap m_built holds the other vector's buffer, which may have no capacity.
    m_built.reserve(kBatch);
    // One wake-up per batch: the GUI thread takes everything there is when it runs.
    if (wasEmpty)
        emit handOverPending();
}

void CGenDataItemThread::applyHandOvers()
{
    deliverAll(false);
}

void CGenDataItemThread::dropHandOvers()
{
    deliverAll(true);
}

// Takes the whole batch under the lock and runs it unlocked, so the worker can go on flushing
// while rows are placed.
void CGenDataItemThread::deliverAll(bool dropRows)
{
    std::vector<Delivery> batch;
    {
        QMutexLocker lock(&m_outMutex);
        batch.swap(m_out);
    }
    for (Delivery &delivery : batch)
        deliver(delivery, !dropRows);
}

// The controller knows what the flags say about userData. Without it only the REMOVE_BY_JID case
// can be freed here, where userData is a heap QString.
void CGenDataItemThread::dropRow(const Delivery &delivery)
{
    CKxTreeListItem::deleteListItemData(delivery.data);
    if (m_controller && m_alive)
        m_controller->releaseUserData(delivery.flags, delivery.userData);
    else if (delivery.flags & CKxBasicController::REMOVE_BY_JID)
        delete static_cast<QString *>(delivery.userData);
}

void CGenDataItemThread::deliver(Delivery &delivery, bool applyRows)
{
    const bool alive = m_controller && m_alive;
    QModelIndex parent;
    // The parent comes from the stamp as it is now, not from the job's old index. A row stamped
    // with generation 3 is dropped if clearing its parent has since moved the generation to 4.
    const bool wanted = applyRows && alive && m_controller->resolveStamp(delivery.stamp, &parent);
    switch (delivery.kind) {
    case Delivery::Row:
        if (wanted)
            m_controller->deliverRow(delivery.row, delivery.data, parent, delivery.column,
                delivery.flags, delivery.userData);
        else
            dropRow(delivery);
        break;
    case Delivery::Call:
        if (wanted) {
            if (delivery.call->apply)
                delivery.call->apply(parent);
        } else if (delivery.call->drop) {
            delivery.call->drop();
        }
        break;
    case Delivery::Release:
        break;
    case Delivery::Finish:
        if (applyRows && alive)
            emit m_controller->list_finish();
        break;
    }
    // Comes last because the row or call may still use these objects, and happens for dropped rows
    // too. Passing false leaves the payload of kinds 0 and 1 alone, as their rows keep it.
    if (delivery.releases || delivery.kind == Delivery::Release)
        release(delivery.objects, false);
}

namespace {

bool isDeleteSignal(const QMetaMethod &signal)
{
    return signal == QMetaMethod::fromSignal(&CGenDataItemThread::deleteBasciControllerItem)
        || signal == QMetaMethod::fromSignal(&CGenDataItemThread::deleteVcardItem)
        || signal == QMetaMethod::fromSignal(&CGenDataItemThread::deleteItem)
        || signal == QMetaMethod::fromSignal(&CGenDataItemThread::deleteBoolType);
}

} // namespace

void CGenDataItemThread::connectNotify(const QMetaMethod &signal)
{
    if (m_ownDeleteConnections && isDeleteSignal(signal))
        ++m_deleteListeners;
}

void CGenDataItemThread::disconnectNotify(const QMetaMethod &signal)
{
    // The floor of zero matters when one of the thread's own, uncounted connections is removed: a
    // negative count would hide the next listener.
    if (m_ownDeleteConnections && isDeleteSignal(signal) && m_deleteListeners > 0)
        --m_deleteListeners;
}

namespace {

// Selects the delete signal and slot; only Item also needs a type, because its object travels as a
// void pointer.
enum class Released { Item, Card, Record, Bool };

// The objects a job lets go of, by kind, in order: f (what, deleteItem's type, object).
template <class Job, class F> void forEachReleased(const Job &job, bool discarded, F &&f)
{
    switch (job.kind) {
    case GENDATA_JOB_ORG_DEPT:
        // A built row keeps this payload, so freeing it after a normal run would leave the row
        // with a dangling pointer.
        if (discarded)
            f(Released::Item, job.kind, job.payload);
        break;
    case GENDATA_JOB_ORG_USER:
        if (discarded)
            f(Released::Item, job.kind, job.payload);
        f(Released::Card, 0, job.card);
        f(Released::Bool, 0, job.extra);
        break;
    case GENDATA_JOB_ORG_UPDATE_USER:
        // Here the card travels as the payload and the record as extra, unlike the kinds that use
        // the card field.
        f(Released::Card, 0, job.payload);
        f(Released::Record, 0, job.extra);
        break;
    case GENDATA_JOB_CONTACT_GROUP:
    case GENDATA_JOB_TEAM:
    case GENDATA_JOB_RENAME:
    case GENDATA_JOB_DISCUSSION:
        f(Released::Record, 0, job.payload);
        break;
    case GENDATA_JOB_CONTACT:
    case GENDATA_JOB_CONTACT_SET:
    case GENDATA_JOB_CONTACT_REPLACE:
        // All three contact kinds pass type 4, the only one slot_deleteItem knows for a roster
        // item; with 5 or 6 it would delete nothing.
        f(Released::Item, GENDATA_JOB_CONTACT, job.payload);
        f(Released::Card, 0, job.card);
        break;
    case GENDATA_JOB_TEAM_MEMBER:
    case GENDATA_JOB_TEAM_MEMBER_REPLACE:
    case GENDATA_JOB_DISCUSSION_MEMBER:
    case GENDATA_JOB_DISCUSSION_MEMBER_REPLACE:
        f(Released::Item, job.kind, job.payload);
        f(Released::Card, 0, job.card);
        break;
    case GENDATA_JOB_SESSION_APPEND:
    case GENDATA_JOB_SESSION_FIRST:
        f(Released::Item, job.kind, job.payload);
        f(Released::Card, 0, job.card);
        f(Released::Record, 0, job.extra);
        break;
    case GENDATA_JOB_TEAM_SEARCH:
    case GENDATA_JOB_HISTORY_ADD:
    case GENDATA_JOB_HISTORY_UPDATE:
    case GENDATA_JOB_REMOVE:
    case GENDATA_JOB_COMMON:
        f(Released::Item, job.kind, job.payload);
        break;
    case GENDATA_JOB_HEAD_PHOTO:
        f(Released::Record, 0, job.payload);
        f(Released::Card, 0, job.card);
        break;
    default:
        break;
    }
}

} // namespace

void CGenDataItemThread::release(const Objects &job, bool discarded)
{
    // Through the delete signals while anyone else listens to them, else straight to the
    // thread's own slots (the signals would only call them).
    const bool announce = m_deleteListeners > 0;
    // Signal and slot have the same member-pointer type, so one expression can call either. Null
    // objects pass through, as deleting null does nothing.
    const auto dispose = [this, announce](auto signal, auto slot, auto *object) {
        (this->*(announce ? signal : slot))(object);
    };
    forEachReleased(job, discarded, [&](Released what, int type, void *object) {
        switch (what) {
        case Released::Item:
            if (announce)
                emit deleteItem(type, object);
            else
                slot_deleteItem(type, object);
            break;
        case Released::Card:
            dispose(&CGenDataItemThread::deleteVcardItem, &CGenDataItemThread::slot_deleteVcardItem,
                static_cast<CIMVCardParam *>(object));
            break;
        case Released::Record:
            dispose(&CGenDataItemThread::deleteBasciControllerItem,
                &CGenDataItemThread::slot_deleteBasciControllerItem,
                static_cast<CBasicControllerItem *>(object));
            break;
        case Released::Bool:
            dispose(&CGenDataItemThread::deleteBoolType, &CGenDataItemThread::slot_deleteBoolType,
                static_cast<bool *>(object));
            break;
        }
    });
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

// The type must match what the job was queued with: it alone decides which destructor runs on the
// untyped pointer.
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
        // The virtual destructor lets owners queue a derived record; the photo it points at is not
        // freed with it.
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
