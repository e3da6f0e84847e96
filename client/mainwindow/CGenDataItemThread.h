#pragma once

#include "mainwindow/CGenDataJob.h"

#include <QMetaMethod>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CBasicControllerItem;
class CIMVCardParam;
class CKxBasicController;
class CKxTreeListData;

// The item-building thread of a list controller: it takes build jobs from a queue in order and
// runs the controller's builders for them, one at a time. Builders produce plain row data only;
// what they hand over, and the release of each job's objects, goes to the GUI thread in the
// order it was handed, where the rows reach the model (CKxBasicController) and the objects are
// deleted through the delete signals.
//
// Released objects, by kind (deleteItem's type in brackets; "card" is deleteVcardItem, "record"
// deleteBasciControllerItem):
//   0 payload (0) only when the job is dropped      1 payload (1) only when dropped, card, bool
//   2 card, record                                   3, 7, 8, 12 record
//   4, 5, 6 payload (4), card                        9, 10, 13, 14 payload (kind), card
//   11, 18, 19, 20, 24 payload (kind)               16, 17 payload (kind), card, record
//   23 record, card
// A job of another kind is taken off the queue and releases nothing.
//
// The thread object lives on the GUI thread; addJob, cancelJobs and stop are GUI-thread calls.
class CGenDataItemThread : public QThread
{
    Q_OBJECT
public:
    explicit CGenDataItemThread(CKxBasicController *controller);
    // Drops every job still queued and everything not yet handed over (objects released,
    // nothing built). Stop the thread first.
    ~CGenDataItemThread() override;

    // Queues the job and wakes the worker; the job's objects now belong to the thread.
    bool addJob(const CGenDataJob &job);
    // Drops the queued jobs whose parent is the index (row, column, internal pointer and model
    // equal) and releases their objects; the others keep their order. A job being built goes on.
    bool cancelJobs(const QModelIndex &parent);
    // Drops the queued jobs whose rows are for one of the parent tickets.
    int cancelJobsForTickets(const QSet<quint64> &tickets);
    // Drops every queued job.
    int cancelAllJobs();
    // Asks the worker to end and waits for it.
    void stop();
    // Whether stop was asked: a long builder may end early.
    bool stopRequested() const;
    // The controller is going: nothing is built for it any more and nothing handed over
    // reaches it. GUI thread, after stop.
    void detachController();
    int pendingJobCount() const;
    // Whether the worker waits for jobs, everything it built handed over.
    bool isIdle() const;

    // Builds the job (unless discarded) and releases its objects; true when it was built.
    bool processJob(const CGenDataJob &job, bool discard);

    // One thing a builder hands to the GUI thread for its job: run with the job's parent as it
    // is now when the stamp still holds, else `drop` (which frees what `apply` would have
    // placed). The worker only.
    void handOver(const CListStamp &stamp, std::function<void(const QModelIndex &)> apply,
        std::function<void()> drop);
    // A built row for ui_create_message under the job's parent (the common case, kept lean).
    void handOverRow(const CListStamp &stamp, int row, CKxTreeListData *data, int column, int flags,
        void *userData);
    // Runs everything handed over so far: the hand-overs, the releases and list_finish, in
    // order. GUI thread; it also runs on its own after the worker posts.
    void applyHandOvers();
    // Lets go of everything handed over so far: rows are freed instead of placed, releases run.
    void dropHandOvers();

signals:
    void deleteBasciControllerItem(CBasicControllerItem *pItem);
    void deleteVcardItem(CIMVCardParam *pVcardItem);
    void deleteItem(int type, void *pItem);
    void deleteBoolType(bool *pValue);
    void threadFinish();
    // The worker handed something over (queued to the GUI thread).
    void handOverPending();

public slots:
    void slot_deleteBasciControllerItem(CBasicControllerItem *pItem);
    void slot_deleteVcardItem(CIMVCardParam *pVcardItem);
    void slot_deleteItem(int type, void *pItem);
    void slot_deleteBoolType(bool *pValue);

protected:
    void run() override;
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    // What a job lets go of.
    struct Objects
    {
        int kind = GENDATA_JOB_NONE;
        void *payload = nullptr;
        void *card = nullptr;
        void *extra = nullptr;
    };
    static Objects objectsOf(const CGenDataJob &job)
    {
        return { job.kind, job.payload, job.card, job.extra };
    }

    struct Call
    {
        std::function<void(const QModelIndex &)> apply;
        std::function<void()> drop;
    };
    struct Delivery
    {
        enum Kind : quint8 { Row, Call, Release, Finish };
        Kind kind = Row;
        // The job's objects are released after this delivery.
        bool releases = false;
        CListStamp stamp;
        // Row.
        int row = -1;
        int column = 0;
        int flags = 0;
        CKxTreeListData *data = nullptr;
        void *userData = nullptr;
        std::unique_ptr<struct Call> call;
        Objects objects;
    };

    // Keeps a delivery for the GUI thread (the worker only); flush hands them over.
    void post(Delivery delivery);
    void flush();
    // Deletes the job's objects (through the delete signals while anyone listens).
    void release(const Objects &objects, bool discarded);
    void deliverAll(bool dropRows);
    void deliver(Delivery &delivery, bool applyRows);
    // A row that is not placed: its data and user data freed.
    void dropRow(const Delivery &delivery);
    int cancelWhere(const std::function<bool(const CGenDataJob &)> &drop);
    static bool knownKind(int kind);

    CKxBasicController *m_controller;
    QPointer<CKxBasicController> m_alive;

    mutable QMutex m_queueMutex;
    QWaitCondition m_wake;
    std::deque<CGenDataJob> m_jobs;
    bool m_stop = false;
    bool m_idle = false;

    // What the worker built for the jobs since its last flush (the worker only).
    std::vector<Delivery> m_built;
    QMutex m_outMutex;
    std::vector<Delivery> m_out;
    // Connections to the delete signals beyond the thread's own (GUI thread): while there are
    // none, objects are deleted without going through the signals.
    int m_deleteListeners = 0;
    bool m_ownDeleteConnections = false;
};
