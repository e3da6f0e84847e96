#include "runtime/CMyThreadPool.h"

#include "runtime/CTask.h"
#include "runtime/RuntimeLog.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <system_error>

CMyThreadPool::CMyThreadPool()
    : m_pState(std::make_shared<State>())
{
}

CMyThreadPool::~CMyThreadPool()
{
    stop();
    // Tasks queued before init was ever called.
    std::deque<CTask *> dropped;
    {
        std::lock_guard<std::mutex> lock(m_pState->mutex);
        dropped.swap(m_pState->tasks);
    }
    for (CTask *task : dropped)
        delete task;
}

int CMyThreadPool::init(int nThreads, int nQueueLimit)
{
    if (nThreads < 1 || nQueueLimit < 1) {
        qCWarning(lcKxRuntime, "pool_size<1 or  queue_size <1");
        return -1;
    }
    State &state = *m_pState;
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.nState == STATE_RUNNING || state.bStopped)
        return -1;  // started once already; a pool is not restarted
    state.nThreadCount = nThreads;
    state.nQueueLimit = nQueueLimit;
    state.nState = STATE_RUNNING;
    int started = 0;
    for (int i = 0; i < nThreads; ++i) {
        try {
            state.threads.emplace_back(&CMyThreadPool::workerLoop, m_pState);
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
    State &state = *m_pState;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.bStopped || int(state.tasks.size()) >= state.nQueueLimit)
            return false;
        state.tasks.push_back(pTask);
    }
    state.wake.notify_one();
    return true;
}

int CMyThreadPool::stop()
{
    // Only this share is used below: a task that stops its own pool may delete the pool as soon
    // as this returns, and a second stop may return (and the pool be deleted) while this one
    // still waits for the workers.
    const std::shared_ptr<State> state = m_pState;
    std::vector<std::thread> threads;
    std::deque<CTask *> dropped;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->nState == STATE_STOPPED)
            return 0;
        state->nState = STATE_STOPPED;
        state->bStopped = true;
        threads.swap(state->threads);
    }
    state->wake.notify_all();
    for (std::thread &t : threads) {
        if (t.get_id() == std::this_thread::get_id())
            t.detach(); // a task stopping its own pool: this worker ends when the task returns
        else
            t.join();
    }
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        dropped.swap(state->tasks);
    }
    for (CTask *task : dropped)
        delete task;
    return 0;
}

int CMyThreadPool::getThreadCount() const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return m_pState->nThreadCount;
}

int CMyThreadPool::getQueueLimit() const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return m_pState->nQueueLimit;
}

int CMyThreadPool::getQueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return int(m_pState->tasks.size());
}

int CMyThreadPool::getState() const
{
    std::lock_guard<std::mutex> lock(m_pState->mutex);
    return m_pState->nState;
}

void CMyThreadPool::workerLoop(std::shared_ptr<State> state)
{
    for (;;) {
        CTask *task = nullptr;
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            // The predicate is tested under the lock before every wait: no wake-up is lost.
            state->wake.wait(
                lock, [&state] { return state->nState == STATE_STOPPED || !state->tasks.empty(); });
            if (state->nState == STATE_STOPPED)
                return;
            task = state->tasks.front();
            state->tasks.pop_front();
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

enum SharedPool { OrgPool, DbPool, FilePool, SharedPoolCount };

struct SharedPoolSize
{
    int threads;
    int queueLimit;
};
const SharedPoolSize kSharedPoolSizes[SharedPoolCount]
    = { { 1, 1000000 }, { 1, 1000000 }, { 10, 100000 } };

std::mutex g_sharedMutex;
CMyThreadPool *g_sharedPools[SharedPoolCount] = {};

CMyThreadPool *sharedPool(SharedPool which)
{
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    CMyThreadPool *&pool = g_sharedPools[which];
    if (!pool) {
        pool = new CMyThreadPool;
        pool->init(kSharedPoolSizes[which].threads, kSharedPoolSizes[which].queueLimit);
    }
    return pool;
}

} // namespace

CMyThreadPool *CMyThreadPool::GetOrgInstance()
{
    return sharedPool(OrgPool);
}

CMyThreadPool *CMyThreadPool::GetDbInstance()
{
    return sharedPool(DbPool);
}

CMyThreadPool *CMyThreadPool::GetFileInstance()
{
    return sharedPool(FilePool);
}

void CMyThreadPool::ReleaseSharedPools()
{
    // A task that ends while its pool stops may make another shared pool on first use (the
    // directory import starts the display flags on the database pool): that one is found and
    // stopped by the next pass.
    for (int pass = 0; pass < SharedPoolCount + 1; ++pass) {
        CMyThreadPool *pools[SharedPoolCount];
        {
            std::lock_guard<std::mutex> lock(g_sharedMutex);
            std::copy(std::begin(g_sharedPools), std::end(g_sharedPools), pools);
        }
        if (std::all_of(std::begin(pools), std::end(pools), [](CMyThreadPool *p) { return !p; }))
            return;
        // Stopped while still listed: a task that asks for a pool meanwhile gets a stopped one,
        // which refuses its work, rather than a fresh pool that would outlive the shutdown.
        for (CMyThreadPool *pool : pools) {
            if (pool)
                pool->stop();
        }
        {
            std::lock_guard<std::mutex> lock(g_sharedMutex);
            for (int i = 0; i < SharedPoolCount; ++i) {
                if (g_sharedPools[i] == pools[i])
                    g_sharedPools[i] = nullptr;
            }
        }
        for (CMyThreadPool *pool : pools)
            delete pool;
    }
}
