/*
 * Exercises a worker-thread pool and a registry that maps numbers to living objects. Pool tests
 * queue tasks that note their id in a journal, hold workers at a known point with a gate, and poll
 * until the journal shows the expected ids. Tasks keep plain pointers to the journal and gate, so
 * these have to outlive the workers using them. The registry tests compare numbers and addresses
 * directly, then let a pool job post a result back to the test thread, where it arrives only when
 * posted events are sent.
 */
#include "KxTestSupport.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/CTask.h"
#include "runtime/CThreadPortectBase.h"
#include "runtime/CThreadPortectManager.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A latch the test opens by hand; tasks block on it to keep a worker busy.
class Gate
{
public:
    void open()
    {
        // The flag changes under the mutex, so a waiter cannot check it, miss the notification and
        // then sleep for good.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cond.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers spurious wake-ups and a gate opened before the wait; the gate never
        // closes again, so later waits return at once.
        m_cond.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_open = false;
};

// What the tasks of one test report: which ran, in what order, and which were deleted.
struct Journal
{
    // Guards both vectors. Tests read them without it only after the workers have ended.
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<int> deleted;
    // Atomic, so a test can poll it without the mutex.
    std::atomic<int> started{0};
};

// Records its id once when run and once when destroyed, which lets a test tell a task that ran
// from one that was merely freed. It owns neither the journal nor the gate.
class JournalTask : public CTask
{
public:
    JournalTask(Journal *journal, int id, Gate *gate = nullptr)
        : m_journal(journal)
        , m_id(id)
        , m_gate(gate)
    {
    }
    ~JournalTask() override
    {
        // A task may be destroyed on a worker or on the test's thread, so the lock is needed here
        // too.
        std::lock_guard<std::mutex> lock(m_journal->mutex);
        m_journal->deleted.push_back(m_id);
    }
    void run() override
    {
        // Counted before the wait, so a test can see that a worker is inside this task while the
        // gate is still shut.
        ++m_journal->started;
        if (m_gate)
            m_gate->wait();
        // Locked only after the wait; a held task would otherwise block every other use of the
        // journal.
        std::lock_guard<std::mutex> lock(m_journal->mutex);
        m_journal->ran.push_back(m_id);
    }

private:
    Journal *m_journal;
    int m_id;
    Gate *m_gate;
};

// Waits on plain atomics without running the event loop, so nothing posted to this thread is
// delivered meanwhile.
bool holdUntil(const std::function<bool()> &cond)
{
    // The bound of five seconds turns a condition that never comes true into a false result
    // instead of a hang.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > bound)
            return false;
        std::this_thread::yield();
    }
    return true;
}

class FunctionTask : public CTask
{
public:
    // Whatever the body captures by reference must live until the task has finished running.
    explicit FunctionTask(std::function<void()> body)
        : m_body(std::move(body))
    {
    }
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

// The member pointer selects ran or deleted. The copy is made under the lock because workers may
// still be appending.
std::vector<int> snapshot(Journal &j, std::vector<int> Journal::*field)
{
    std::lock_guard<std::mutex> lock(j.mutex);
    return j.*field;
}

// Gives 0 to n-1 in order, so range(3) is {0, 1, 2}; zero or less gives an empty vector.
std::vector<int> range(int n)
{
    std::vector<int> r;
    for (int i = 0; i < n; ++i)
        r.push_back(i);
    return r;
}

} // namespace

// One argument below 1 is enough for a refusal: {5, 0} fails despite its valid thread count. A
// refused init leaves the pool stopped with its limits of 10 threads and 50 queued tasks.
TEST(CMyThreadPool, InitRejectsNonPositiveArguments)
{
    struct Row
    {
        int threads;
        int queue;
    };
    for (const Row &r : {Row{0, 5}, Row{5, 0}, Row{-1, 1}, Row{0, 0}}) {
        CMyThreadPool pool;
        kxtest::MessageCapture capture;
        EXPECT_EQ(pool.init(r.threads, r.queue), -1);
        capture.stop();
        EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("pool_size<1 or  queue_size <1")});
        EXPECT_EQ(pool.getState(), CMyThreadPool::STATE_STOPPED);
        EXPECT_EQ(pool.getThreadCount(), 10);
        EXPECT_EQ(pool.getQueueLimit(), 50);
    }
}

// A single worker makes the order predictable, so the journal must read 0 to 199 exactly. The
// inner block destroys the pool first, after which the vectors can be read without the lock.
TEST(CMyThreadPool, OneThreadRunsTasksInOrderAndFreesThem)
{
    Journal j;
    {
        CMyThreadPool pool;
        ASSERT_EQ(pool.init(1, 1000), 0);
        EXPECT_EQ(pool.getState(), CMyThreadPool::STATE_RUNNING);
        EXPECT_EQ(pool.init(1, 1000), -1);  // not started twice
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(pool.addTask(new JournalTask(&j, i)));
        // Waits for deletions rather than runs, since a task is deleted only after it has run.
        ASSERT_TRUE(kxtest::waitUntil([&] { return snapshot(j, &Journal::deleted).size() == 200; }));
    }
    EXPECT_EQ(j.ran, range(200));
    EXPECT_EQ(j.deleted, range(200));
}

TEST(CMyThreadPool, PlainFunctionTask)
{
    // Static because a member function of a local class cannot use the automatic variables of the
    // enclosing function.
    static std::atomic<int> sum{0};
    struct Local
    {
        static int add(void *data)
        {
            sum += *static_cast<int *>(data);
            return 0;
        }
    };
    // Declared before the pool because the tasks keep pointers to these elements. The sum waited
    // for is 1 + 2 + 3 = 6, in whatever order the two workers add.
    int values[] = {1, 2, 3};
    CMyThreadPool pool;
    ASSERT_EQ(pool.init(2, 10), 0);
    for (int &v : values)
        ASSERT_TRUE(pool.addTask(new CTask(&Local::add, &v)));
    EXPECT_TRUE(kxtest::waitUntil([] { return sum == 6; }));
    EXPECT_FALSE(pool.addTask(nullptr));
}

namespace {

// A pool whose only worker is held inside task 0 until the test opens the gate.
class BusyPoolTest : public ::testing::Test
{
protected:
    // Returns once the worker is inside task 0. From then on the queue is empty and further tasks
    // can only wait, which makes queue counts exact.
    void startBusy(int queueLimit)
    {
        ASSERT_EQ(m_pool.init(1, queueLimit), 0);
        ASSERT_TRUE(m_pool.addTask(new JournalTask(&m_journal, 0, &m_gate)));
        ASSERT_TRUE(kxtest::waitUntil([&] { return m_journal.started == 1; }));
    }

    Journal m_journal;
    Gate m_gate;
    CMyThreadPool m_pool;  // declared last: stopped before the journal and gate go
};

} // namespace

TEST_F(BusyPoolTest, QueueLimitCountsOnlyWaitingTasks)
{
    // With a limit of 2, task 0 is running and takes no place; tasks 1 and 2 fill the queue and
    // task 3 is refused.
    startBusy(2);
    EXPECT_TRUE(m_pool.addTask(new JournalTask(&m_journal, 1)));
    EXPECT_TRUE(m_pool.addTask(new JournalTask(&m_journal, 2)));
    auto *refused = new JournalTask(&m_journal, 3);
    EXPECT_FALSE(m_pool.addTask(refused));
    EXPECT_EQ(m_pool.getQueuedCount(), 2);
    delete refused;  // still the caller's
    m_gate.open();
    // Three ids are expected: the held task and the two accepted ones, in the order they were
    // added.
    ASSERT_TRUE(kxtest::waitUntil([&] { return snapshot(m_journal, &Journal::ran).size() == 3; }));
    EXPECT_EQ(snapshot(m_journal, &Journal::ran), (std::vector<int>{0, 1, 2}));
}

TEST_F(BusyPoolTest, StopEndsWorkersAndDeletesQueuedTasksUnrun)
{
    startBusy(100);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(m_pool.addTask(new JournalTask(&m_journal, i)));

    // stop waits for the worker, which waits for the gate. It therefore needs its own thread,
    // leaving this one free to open the gate.
    std::thread stopper([&] { EXPECT_EQ(m_pool.stop(), 0); });
    // The state changes while stop is still waiting. Opening the gate any earlier could let the
    // worker take task 1 before it sees the stop.
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_pool.getState() == CMyThreadPool::STATE_STOPPED; }));
    m_gate.open();  // the running task finishes; the worker then sees the stop
    stopper.join();

    EXPECT_EQ(m_journal.ran, std::vector<int>{0});
    std::vector<int> deleted = m_journal.deleted;
    // Sorted because the order between deleting the running task and the queued ones is not part
    // of the check.
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(m_pool.getQueuedCount(), 0);

    auto *late = new JournalTask(&m_journal, 9);
    EXPECT_FALSE(m_pool.addTask(late));  // a stopped pool takes nothing it would never run
    delete late;
    EXPECT_EQ(m_pool.stop(), 0);  // already stopped
}

TEST(CMyThreadPool, TasksQueuedBeforeInitRunAfterIt)
{
    Journal j;
    {
        CMyThreadPool pool;
        // A pool that has not been started accepts tasks, unlike one that has been stopped.
        ASSERT_TRUE(pool.addTask(new JournalTask(&j, 0)));
        // No thread to run it yet.
        EXPECT_NE(pool.getState(), CMyThreadPool::STATE_RUNNING);
        EXPECT_TRUE(snapshot(j, &Journal::ran).empty());
        ASSERT_EQ(pool.init(1, 10), 0);
        ASSERT_TRUE(kxtest::waitUntil([&] { return snapshot(j, &Journal::ran).size() == 1; }));
    }
    Journal never;
    {
        CMyThreadPool pool;  // never started: its queue is freed with it
        ASSERT_TRUE(pool.addTask(new JournalTask(&never, 0)));
    }
    EXPECT_TRUE(never.ran.empty());
    // Id 0 among the deleted and none among the run: the destructor freed the task without running
    // it.
    EXPECT_EQ(never.deleted, std::vector<int>{0});
}

TEST(CMyThreadPool, SeveralThreadsRunConcurrently)
{
    Journal j;
    Gate gate;
    CMyThreadPool pool;
    ASSERT_EQ(pool.init(4, 10), 0);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(pool.addTask(new JournalTask(&j, i, &gate)));
    // All four are inside run at once, which only four workers can do.
    EXPECT_TRUE(kxtest::waitUntil([&] { return j.started == 4; }));
    // Reached even if the wait above fails, because EXPECT carries on; the held tasks could not
    // finish with the gate shut.
    gate.open();
    EXPECT_TRUE(kxtest::waitUntil([&] { return snapshot(j, &Journal::ran).size() == 4; }));
}

TEST(CMyThreadPool, ATaskThatThrowsDoesNotEndItsWorker)
{
    class Throwing : public CTask
    {
    public:
        void run() override { throw std::runtime_error("boom"); }
    };
    Journal j;
    CMyThreadPool pool;
    // With one worker, the second task can run only if that same thread survived the exception.
    ASSERT_EQ(pool.init(1, 10), 0);
    // Capturing starts before the task is queued, since the worker may report the exception at any
    // moment after that.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(pool.addTask(new Throwing));
    ASSERT_TRUE(pool.addTask(new JournalTask(&j, 1)));
    EXPECT_TRUE(kxtest::waitUntil([&] { return snapshot(j, &Journal::ran).size() == 1; }));
    // The single worker has already run the later task, so its report of the earlier one is
    // expected to be written by now.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("boom"), std::string::npos);
}

namespace {

// Set when the thread that armed it has ended (thread-local objects die with their thread).
struct ThreadEnd
{
    // Stays null until armed; the flag it points to must outlive the thread.
    std::atomic<bool> *flag = nullptr;
    ~ThreadEnd()
    {
        if (flag)
            *flag = true;
    }
};

void armThreadEnd(std::atomic<bool> *flag)
{
    // Each thread gets its own object, built on its first call here and destroyed when that thread
    // exits. A second call on the same thread only replaces the flag.
    thread_local ThreadEnd end;
    end.flag = flag;
}

} // namespace

// A task stops its pool, or deletes it, and the pool's memory is gone before the task returns:
// its worker must still end cleanly without touching that memory. The pool lives in a buffer
// that is overwritten once the pool is destroyed, so any later use of it shows.
TEST(CMyThreadPool, StoppedFromItsOwnTask)
{
    struct Row
    {
        const char *name;
        bool taskDeletesPool; // else the task stops it and the owner deletes it meanwhile
        int threads; // with two, stop also waits for the other worker's task
    };
    for (const Row &r :
        { Row { "stop, owner deletes", false, 2 }, Row { "task deletes", true, 1 } }) {
        SCOPED_TRACE(r.name);
        // A local buffer remains readable after the pool's destructor has run, which freed heap
        // memory would not.
        alignas(CMyThreadPool) unsigned char storage[sizeof(CMyThreadPool)];
        auto *pool = new (storage) CMyThreadPool;
        ASSERT_EQ(pool->init(r.threads, 10), 0);
        // Placement new needs an explicit destructor call, made once per row: by the task or by
        // the owner.
        auto destroyPool = [&] {
            pool->~CMyThreadPool();
            std::memset(storage, 0xA5, sizeof storage);
        };

        Journal j;
        // go starts the stop, release lets the stopping task return after the pool is gone, and
        // busy holds the second worker.
        Gate go, release, busy;
        std::atomic<bool> inStopper { false }, stopped { false }, workerEnded { false };
        auto *stopper = new FunctionTask([&] {
            // Must run on the worker itself, because the thread-local object belongs to the
            // calling thread.
            armThreadEnd(&workerEnded);
            inStopper = true;
            go.wait();
            // Both branches run on a worker of this very pool, so neither may wait for the calling
            // thread to end.
            if (r.taskDeletesPool)
                destroyPool();
            else
                EXPECT_EQ(pool->stop(), 0);
            stopped = true;
            release.wait(); // the task goes on after the pool is gone
        });
        // The second worker is occupied first, so once the stopper runs no worker is free and task
        // 1 stays queued.
        if (r.threads == 2) {
            ASSERT_TRUE(pool->addTask(new JournalTask(&j, 0, &busy)));
            ASSERT_TRUE(kxtest::waitUntil([&] { return j.started == 1; }));
        }
        ASSERT_TRUE(pool->addTask(stopper));
        ASSERT_TRUE(kxtest::waitUntil([&] { return inStopper.load(); }));
        ASSERT_TRUE(pool->addTask(new JournalTask(&j, 1))); // queued: never runs
        go.open();
        // The state is read only in the row where the owner destroys the pool. In the other row
        // the task may have destroyed it as soon as go opened.
        if (r.threads == 2) {
            ASSERT_TRUE(kxtest::waitUntil(
                [&] { return pool->getState() == CMyThreadPool::STATE_STOPPED; }));
            // Opened after the stop has begun, so this worker ends instead of taking task 1.
            busy.open();
        }
        ASSERT_TRUE(kxtest::waitUntil([&] { return stopped.load(); }));
        // The stopping task is still blocked on release here, so the pool disappears while its
        // worker is inside run.
        if (!r.taskDeletesPool)
            destroyPool();
        release.open();
        // Waits for the thread's end, not just the task's, so what the worker does after run is
        // covered by the byte check. It also keeps the captured locals alive long enough.
        ASSERT_TRUE(kxtest::waitUntil([&] { return workerEnded.load(); }));

        const std::vector<int> ran = r.threads == 2 ? std::vector<int> { 0 } : std::vector<int> {};
        EXPECT_EQ(snapshot(j, &Journal::ran), ran);
        std::vector<int> deleted = snapshot(j, &Journal::deleted);
        std::sort(deleted.begin(), deleted.end());
        // The stopper writes nothing to the journal. Two threads give the busy task 0 and the
        // queued task 1; one thread gives task 1 alone.
        EXPECT_EQ(deleted, r.threads == 2 ? (std::vector<int> { 0, 1 }) : std::vector<int> { 1 });
        // A late write into the pool's old memory would change at least one byte from the fill
        // value.
        EXPECT_TRUE(std::all_of(
            std::begin(storage), std::end(storage), [](unsigned char b) { return b == 0xA5; }));
    }
}

// The shutdown's part: the shared pools stop (their workers have ended on return) and are made
// anew by the next call of their accessor.
TEST(CMyThreadPool, ReleasedSharedPoolsAreMadeAnew)
{
    CMyThreadPool *db = CMyThreadPool::GetDbInstance();
    Journal j;
    Gate gate;
    ASSERT_TRUE(db->addTask(new JournalTask(&j, 0, &gate)));
    ASSERT_TRUE(db->addTask(new JournalTask(&j, 1)));
    ASSERT_TRUE(kxtest::waitUntil([&] { return j.started == 1; }));
    // The worker is held in task 0 until the release has stopped the pool.
    std::thread opener([&] {
        // The release blocks the main thread until the worker ends, so another thread has to open
        // the gate. The time limit makes sure it is opened even if the stopped state never shows.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (CMyThreadPool::GetDbInstance()->getState() != CMyThreadPool::STATE_STOPPED
            && std::chrono::steady_clock::now() < bound)
            std::this_thread::yield();
        // A task on the stack works here only because a refused task stays with the caller.
        CTask refused;
        EXPECT_FALSE(CMyThreadPool::GetDbInstance()->addTask(&refused)); // stopped, not new
        gate.open();
    });
    CMyThreadPool::ReleaseSharedPools();
    opener.join();
    EXPECT_EQ(
        snapshot(j, &Journal::ran), std::vector<int> { 0 }); // ended before the release returned
    // Both tasks were freed, though only task 0 ran: the release dropped the queued one.
    EXPECT_EQ(snapshot(j, &Journal::deleted).size(), 2u);

    // The accessor returns a pool that is already running, without an init by the caller.
    CMyThreadPool *again = CMyThreadPool::GetDbInstance();
    EXPECT_EQ(again->getState(), CMyThreadPool::STATE_RUNNING);
    ASSERT_TRUE(again->addTask(new JournalTask(&j, 2)));
    EXPECT_TRUE(kxtest::waitUntil([&] { return snapshot(j, &Journal::ran).size() == 2; }));
    // This also ends the worker before the journal it wrote to goes out of scope.
    CMyThreadPool::ReleaseSharedPools();
    CMyThreadPool::ReleaseSharedPools(); // nothing left: creates none
}

TEST(CMyThreadPool, SharedPools)
{
    struct Row
    {
        const char *name;
        CMyThreadPool *(*get)();
        int threads;
        int queue;
    };
    // One thread each for org and db means their tasks run one at a time; file spreads its tasks
    // over ten.
    const Row rows[] = {
        {"org", &CMyThreadPool::GetOrgInstance, 1, 1000000},
        {"db", &CMyThreadPool::GetDbInstance, 1, 1000000},
        {"file", &CMyThreadPool::GetFileInstance, 10, 100000},
    };
    for (const Row &r : rows) {
        CMyThreadPool *pool = r.get();
        ASSERT_NE(pool, nullptr) << r.name;
        // A second call must return the same pool, not another one with equal settings.
        EXPECT_EQ(pool, r.get()) << r.name;
        EXPECT_EQ(pool->getThreadCount(), r.threads) << r.name;
        EXPECT_EQ(pool->getQueueLimit(), r.queue) << r.name;
        EXPECT_EQ(pool->getState(), CMyThreadPool::STATE_RUNNING) << r.name;
        Journal j;
        ASSERT_TRUE(pool->addTask(new JournalTask(&j, 1))) << r.name;
        // The shared pool outlives this journal, so the wait is for the deletion, the task's last
        // entry in it.
        EXPECT_TRUE(kxtest::waitUntil([&] { return snapshot(j, &Journal::deleted).size() == 1; })) << r.name;
    }
    EXPECT_NE(CMyThreadPool::GetOrgInstance(), CMyThreadPool::GetDbInstance());
}

namespace {

class Model : public CThreadPortectBase
{
public:
    Model()
        : CThreadPortectBase(this)
    {
    }
    int value = 0;
};

// A second base in front, so the registered object and the registry base are at different
// addresses.
struct Padding
{
    virtual ~Padding() = default;
    char bytes[24] = {};
};

// Its registry base lies behind Padding, so an entry holding the base's address instead of the
// object's would be noticed. The defaulted copy operations leave registration to the base's own.
class PaddedModel : public Padding, public CThreadPortectBase
{
public:
    PaddedModel()
        : CThreadPortectBase(this)
    {
    }
    PaddedModel(const PaddedModel &other) = default;
    PaddedModel &operator=(const PaddedModel &other) = default;
};

} // namespace

TEST(CThreadPortect, ConsecutiveNumbersAndNullOnceGone)
{
    CThreadPortectManager *registry = CThreadPortectManager::getInstance();
    EXPECT_EQ(registry, CThreadPortectManager::getInstance());
    // Reads the number the next object will get without using it up: a gets next and b gets next +
    // 1.
    const int next = registry->getSeq();
    auto *a = new Model;
    auto *b = new Model;
    EXPECT_EQ(a->getSeq(), next);
    EXPECT_EQ(b->getSeq(), next + 1);
    EXPECT_EQ(registry->getSeq(), next + 2);
    EXPECT_EQ(registry->getTask(a->getSeq()), a);
    EXPECT_EQ(b->getTaskPtr(), b);
    const int seqA = a->getSeq();
    delete a;
    EXPECT_EQ(registry->getTask(seqA), nullptr);
    EXPECT_EQ(b->getTaskPtr(), b);
    delete b;
    EXPECT_EQ(registry->getTask(next + 1), nullptr);
    auto *c = new Model;
    // Both earlier objects are gone, yet c continues with next + 2, so an old number cannot lead
    // to a newer object.
    EXPECT_EQ(c->getSeq(), next + 2);  // numbers are never reused
    delete c;
}

TEST(CThreadPortect, ManagerEntries)
{
    CThreadPortectManager *registry = CThreadPortectManager::getInstance();
    int x = 0, y = 0;
    const int seq = registry->getSeq();
    // Inserting under the upcoming number moves the counter on by one, as the next check shows.
    registry->insertTask(seq, &x);
    EXPECT_EQ(registry->getSeq(), seq + 1);
    EXPECT_EQ(registry->getTask(seq), &x);
    registry->insertTask(seq, &y);  // replaces
    EXPECT_EQ(registry->getTask(seq), &y);
    registry->removeTask(seq);
    registry->removeTask(seq);  // absent: nothing
    EXPECT_EQ(registry->getTask(seq), nullptr);
    // A number that was never given out reads as null, just like a removed one.
    EXPECT_EQ(registry->getTask(-5), nullptr);
}

// A job's result reaches its object on the object's own thread, where the object is looked up
// and used in one step; the job itself never gets the object.
TEST(CThreadPortect, ResultsReachTheOwnerOnItsThreadWhileItLives)
{
    struct Row
    {
        const char *name;
        bool goneBeforeTheJob;
        bool goneBeforeTheDelivery; // after the job handed its result over
        bool delivered;
    };
    const Row rows[] = {
        { "alive", false, false, true },
        { "gone before the job", true, false, false },
        { "gone between hand-off and delivery", false, true, false },
    };
    CThreadPortectManager *registry = CThreadPortectManager::getInstance();
    CMyThreadPool pool;
    ASSERT_EQ(pool.init(1, 10), 0);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        auto *model = new Model;
        const int seq = model->getSeq();
        Gate gate;
        // sawObject starts as true, the opposite of the expected result, so the check passes only
        // if the job really looked.
        std::atomic<bool> jobDone { false }, sawObject { true }, sawAlive { false },
            posted { false };
        bool delivered = false;
        std::thread::id deliveredOn;
        kxtest::MessageCapture capture;
        // The job gets the number by value and no pointer to the model, which may be deleted
        // before the job runs.
        ASSERT_TRUE(pool.addTask(new FunctionTask([&, seq] {
            gate.wait();
            // On a worker the lookup gives null even while the object lives, and logs a message;
            // hasTask is the question a worker can ask.
            sawObject = registry->getTask(seq) != nullptr; // never on a worker
            sawAlive = registry->hasTask(seq);
            // The result says whether the object was there at hand-off, not that delivery will
            // follow: in the third row posted is true and delivered stays false.
            posted = CThreadPortectBase::postToOwner<Model>(seq, [&](Model *m) {
                m->value = 42;
                delivered = true;
                deliveredOn = std::this_thread::get_id();
            });
            jobDone = true;
        })));
        if (r.goneBeforeTheJob) {
            delete model;
            model = nullptr;
        }
        gate.open();
        // Waiting without the event loop keeps the posted result pending, which leaves room for
        // the third row to delete the model first.
        ASSERT_TRUE(holdUntil([&] { return jobDone.load(); }));
        capture.stop();
        if (r.goneBeforeTheDelivery) {
            delete model;
            model = nullptr;
        }
        // Runs the pending delivery on this thread, within the iteration whose locals it refers
        // to. If the model is gone, the callback is not called.
        QCoreApplication::sendPostedEvents();

        EXPECT_FALSE(sawObject);
        EXPECT_EQ(sawAlive, !r.goneBeforeTheJob);
        EXPECT_EQ(posted, !r.goneBeforeTheJob);
        EXPECT_EQ(
            capture.text().contains(QStringLiteral("off its own thread")), !r.goneBeforeTheJob);
        EXPECT_EQ(delivered, r.delivered);
        if (r.delivered) {
            EXPECT_EQ(deliveredOn, std::this_thread::get_id());
            EXPECT_EQ(model->value, 42);
        }
        // In the rows where the model went earlier the pointer is null, and deleting null does
        // nothing.
        delete model;
    }
}

TEST(CThreadPortect, CopiesAndAssignmentsKeepTheirOwnEntries)
{
    CThreadPortectManager *registry = CThreadPortectManager::getInstance();
    auto *source = new PaddedModel;
    // Without differing addresses, the checks below could not tell the object's address from its
    // base's.
    ASSERT_NE(static_cast<void *>(source), static_cast<void *>(static_cast<CThreadPortectBase *>(source)));
    auto *copy = new PaddedModel(*source);
    EXPECT_NE(copy->getSeq(), source->getSeq());
    // The copy's entry must hold the copy's own full address, not the one taken over from the
    // source.
    EXPECT_EQ(copy->getTaskPtr(), static_cast<void *>(copy));
    EXPECT_EQ(source->getTaskPtr(), static_cast<void *>(source));

    PaddedModel assigned;
    const int assignedSeq = assigned.getSeq();
    // Assignment leaves the target's number and entry alone; taking the source's would leave two
    // objects sharing one entry.
    assigned = *source;
    EXPECT_EQ(assigned.getSeq(), assignedSeq);
    EXPECT_EQ(assigned.getTaskPtr(), static_cast<void *>(&assigned));

    const int sourceSeq = source->getSeq();
    delete source;
    EXPECT_EQ(registry->getTask(sourceSeq), nullptr);
    // Removing the source's entry must not touch the entries of objects copied or assigned from
    // it.
    EXPECT_EQ(copy->getTaskPtr(), static_cast<void *>(copy));
    EXPECT_EQ(assigned.getTaskPtr(), static_cast<void *>(&assigned));
    const int copySeq = copy->getSeq();
    delete copy;
    EXPECT_EQ(registry->getTask(copySeq), nullptr);
}
