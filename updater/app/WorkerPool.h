#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Work for a WorkerPool: a worker calls Run and then Release; a task still queued when the
// pool ends gets only Release.
class Task
{
public:
    virtual ~Task() = default;
    virtual void Run() = 0;
    virtual void Release() = 0;
};

// Threads that wait for tasks without using the processor and run each task on one of them,
// waking exactly one idle worker per task. The destructor wakes and joins every worker (a
// running task is waited for) and releases the tasks still queued.
class WorkerPool
{
public:
    enum class Priority { Normal, BelowNormal };

    WorkerPool(int threadCount, Priority priority);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Queues the task, not owned until a worker or the destructor releases it.
    bool Submit(Task *task);
    // Tasks queued or running.
    int PendingCount() const;
    int ThreadCount() const { return int(m_threads.size()); }
    // Workers waiting for work.
    int IdleCount() const;

private:
    void work(Priority priority);

    std::deque<Task *> m_queue;
    std::vector<std::thread> m_threads;
    mutable std::mutex m_queueLock;
    std::condition_variable m_workSignal;
    int m_idleCount = 0;
    int m_pendingCount = 0;
    bool m_running = true;
};
