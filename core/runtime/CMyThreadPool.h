#pragma once

#include "runtime/KxCore2Global.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CTask;

// A small pool of worker threads that run CTask jobs first in, first out. The pool owns the
// tasks it accepted: each is deleted after it ran, and those still queued when the pool stops
// are deleted without running.
class KXCORE2_EXPORT CMyThreadPool
{
public:
    enum { STATE_RUNNING = 1, STATE_STOPPED = 2 };

    CMyThreadPool();
    ~CMyThreadPool();

    // Starts nThreads workers and bounds the queue at nQueueLimit tasks. Both must be above 0,
    // else -1. Returns the number of started workers minus the number asked for (0 when all
    // started).
    int init(int nThreads, int nQueueLimit);
    // Queues the task when fewer than the limit are waiting; false leaves it the caller's
    // (a full queue, a null task, or a pool that has been stopped).
    bool addTask(CTask *pTask);
    // Ends every worker after its current task; the tasks still queued are deleted unrun.
    // Called from one of the pool's own tasks it waits for the other workers; the calling one
    // ends once its task returns, and the pool may be deleted from inside that task.
    int stop();

    int getThreadCount() const;
    int getQueueLimit() const;
    int getQueuedCount() const;
    int getState() const;

    // The shared pools, created and started on first use; they run until ReleaseSharedPools.
    // Ask for them each time rather than keeping the pointer: a pool released at shutdown is
    // made anew by the next call.
    static CMyThreadPool *GetOrgInstance();   // 1 thread, 1,000,000 tasks: directory import
    static CMyThreadPool *GetDbInstance();    // 1 thread, 1,000,000 tasks: local databases
    static CMyThreadPool *GetFileInstance();  // 10 threads, 100,000 tasks: file blocks
    // Part of the core's shutdown: stops every shared pool that exists (their workers have ended
    // when this returns, so none of them posts anything any more), then deletes them. Creates
    // none.
    static void ReleaseSharedPools();

private:
    CMyThreadPool(const CMyThreadPool &) = delete;
    CMyThreadPool &operator=(const CMyThreadPool &) = delete;

    // What the workers touch. Each worker holds a share of it, so a worker that stopped or
    // deleted its own pool from inside a task still finds its queue and lock afterwards.
    struct State
    {
        int32_t nThreadCount = 10;
        int32_t nQueueLimit = 50;
        std::vector<std::thread> threads;
        std::deque<CTask *> tasks;
        std::mutex mutex;
        std::condition_variable wake;
        int nState = STATE_STOPPED;
        bool bStopped = false; // stop() has run: no task is accepted any more
    };

    static void workerLoop(std::shared_ptr<State> state);

    std::shared_ptr<State> m_pState;
};
