/*
 * Runs queued tasks on threads started by the constructor. Submit puts a task at the back of the
 * queue and wakes a worker, which takes from the front, runs the task and releases it. One mutex
 * guards the queue, the running flag and both counters. The destructor waits for running tasks to
 * finish, then releases those still queued without running them.
 */
#include "updater/app/WorkerPool.h"

#include "updater/app/UpdaterLog.h"

#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

WorkerPool::WorkerPool(int threadCount, Priority priority)
{
    for (int i = 0; i < threadCount; ++i) {
        try {
            m_threads.emplace_back([this, priority] { work(priority); });
        } catch (const std::system_error &error) {
            qCWarning(lcLiftgate, "a download worker could not start: %s", error.what());
            break;
        }
    }
}

WorkerPool::~WorkerPool()
{
    {
        // Changed under the lock so that a worker between its check and its wait cannot miss the
        // wake-up.
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_running = false;
    }
    m_workSignal.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
    std::deque<Task *> queued;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        queued.swap(m_queue);
        m_pendingCount -= int(queued.size());
    }
    // Released after the lock is dropped, so no task's code runs while it is held.
    for (Task *task : queued) {
        if (task)
            task->Release();
    }
}

void WorkerPool::work(Priority priority)
{
    // One step below normal; a thread's niceness is its own on Linux.
    if (priority == Priority::BelowNormal)
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), ::getpriority(PRIO_PROCESS, 0) + 1);
    for (;;) {
        Task *task = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_queueLock);
            while (m_queue.empty() && m_running) {
                ++m_idleCount;
                m_workSignal.wait(lock);
                --m_idleCount;
            }
            if (!m_running)
                return;
            task = m_queue.front();
            m_queue.pop_front();
        }
        if (task) {
            task->Run();
            task->Release();
        }
        // Counted down after the run, so PendingCount includes running tasks: three submitted,
        // with the first still running, give 3.
        std::lock_guard<std::mutex> lock(m_queueLock);
        --m_pendingCount;
    }
}

bool WorkerPool::Submit(Task *task)
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_queue.push_back(task);
        ++m_pendingCount;
    }
    m_workSignal.notify_one();
    return true;
}

int WorkerPool::PendingCount() const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_pendingCount;
}

int WorkerPool::IdleCount() const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_idleCount;
}
