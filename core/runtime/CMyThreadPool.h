#pragma once

#include "runtime/KxCore2Global.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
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
    int stop();

    int getThreadCount() const;
    int getQueueLimit() const;
    int getQueuedCount() const;
    int getState() const;

    // The shared pools, created and started on first use, never destroyed.
    static CMyThreadPool *GetOrgInstance();   // 1 thread, 1,000,000 tasks: directory import
    static CMyThreadPool *GetDbInstance();    // 1 thread, 1,000,000 tasks: local databases
    static CMyThreadPool *GetFileInstance();  // 10 threads, 100,000 tasks: file blocks

private:
    CMyThreadPool(const CMyThreadPool &) = delete;
    CMyThreadPool &operator=(const CMyThreadPool &) = delete;

    void workerLoop();

    int32_t m_nThreadCount = 10;
    int32_t m_nQueueLimit = 50;
    std::vector<std::thread> m_vecThreads;
    std::deque<CTask *> m_queTasks;
    mutable std::mutex m_mutex;
    std::condition_variable m_condWake;
    int m_nState = STATE_STOPPED;
    bool m_bStopped = false;  // stop() has run: no task is accepted any more
};
