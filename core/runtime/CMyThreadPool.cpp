#include "runtime/CMyThreadPool.h"

#include "runtime/CTask.h"
#include "runtime/RuntimeLog.h"

#include <exception>
#include <system_error>

CMyThreadPool::CMyThreadPool() = default;

CMyThreadPool::~CMyThreadPool()
{
    stop();
    // Tasks queued before init was ever called.
    for (CTask *task : m_queTasks)
        delete task;
    m_queTasks.clear();
}

int CMyThreadPool::init(int nThreads, int nQueueLimit)
{
    if (nThreads < 1 || nQueueLimit < 1) {
        qCWarning(lcKxRuntime, "pool_size<1 or  queue_size <1");
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nState == STATE_RUNNING || m_bStopped)
        return -1;  // started once already; a pool is not restarted
    m_nThreadCount = nThreads;
    m_nQueueLimit = nQueueLimit;
    m_nState = STATE_RUNNING;
    int started = 0;
    for (int i = 0; i < nThreads; ++i) {
        try {
            m_vecThreads.emplace_back(&CMyThreadPool::workerLoop, this);
            ++started;
        } catch (const std::system_error &) {
            qCWarning(lcKxRuntime, "create thread failed()!");
        }
    }
    return started - nThreads;
}

bool CMyThreadPool::addTask(CTask *pTask)
{
    if (!pTask)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStopped || int(m_queTasks.size()) >= m_nQueueLimit)
            return false;
        m_queTasks.push_back(pTask);
    }
    m_condWake.notify_one();
    return true;
}

int CMyThreadPool::stop()
{
    std::vector<std::thread> threads;
    std::deque<CTask *> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_nState == STATE_STOPPED)
            return 0;
        m_nState = STATE_STOPPED;
        m_bStopped = true;
        threads.swap(m_vecThreads);
    }
    m_condWake.notify_all();
    for (std::thread &t : threads) {
        if (t.get_id() == std::this_thread::get_id())
            t.detach();  // a task stopping its own pool: joining itself would never return
        else
            t.join();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_queTasks);
    }
    for (CTask *task : dropped)
        delete task;
    return 0;
}

int CMyThreadPool::getThreadCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nThreadCount;
}

int CMyThreadPool::getQueueLimit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nQueueLimit;
}

int CMyThreadPool::getQueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_queTasks.size());
}

int CMyThreadPool::getState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nState;
}

void CMyThreadPool::workerLoop()
{
    for (;;) {
        CTask *task = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The predicate is tested under the lock before every wait: no wake-up is lost.
            m_condWake.wait(lock, [this] { return m_nState == STATE_STOPPED || !m_queTasks.empty(); });
            if (m_nState == STATE_STOPPED)
                return;
            task = m_queTasks.front();
            m_queTasks.pop_front();
        }
        try {
            task->run();
        } catch (const std::exception &e) {
            qCWarning(lcKxRuntime, "CMyThreadPool: task failed: %s", e.what());
        } catch (...) {
            qCWarning(lcKxRuntime, "CMyThreadPool: task failed");
        }
        delete task;
    }
}

namespace {

CMyThreadPool *makeSharedPool(int threads, int queueLimit)
{
    auto *pool = new CMyThreadPool;
    pool->init(threads, queueLimit);
    return pool;
}

} // namespace

CMyThreadPool *CMyThreadPool::GetOrgInstance()
{
    static CMyThreadPool *const pool = makeSharedPool(1, 1000000);
    return pool;
}

CMyThreadPool *CMyThreadPool::GetDbInstance()
{
    static CMyThreadPool *const pool = makeSharedPool(1, 1000000);
    return pool;
}

CMyThreadPool *CMyThreadPool::GetFileInstance()
{
    static CMyThreadPool *const pool = makeSharedPool(10, 100000);
    return pool;
}
