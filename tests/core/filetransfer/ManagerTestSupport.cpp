/*
 * Runs a transfer manager against a file server in the same process and records its signals in one
 * ordered list, which the waiting helpers search by session id. The fixture starts the server,
 * then the manager, then the recorder; the teardown drops the recorder first and the server last.
 * The helpers that start transfers return a session id, and that id is the key for every later
 * wait or count. Draining the file pool is independent of the fixture and works on the shared pool
 * alone.
 */
#include "ManagerTestSupport.h"

#include "FileTestSupport.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/CTask.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSemaphore>

#include <atomic>
#include <memory>

namespace filetest {

ManagerRecorder::ManagerRecorder(CIMFileTransferManager *manager)
{
    // The outer lambda binds a signal name and returns the slot, so five signals share one body.
    // The task arrives by reference and is stored by value, which keeps its state as it was at
    // that signal.
    const auto on = [this](const char *name) {
        return [this, name](const QString &id, CIMFileTaskParam &task) {
            all.append({ QString::fromLatin1(name), id, task });
        };
    };
    connect(manager, &CIMFileTransferManager::FileTaskFinished, this, on("FileTaskFinished"));
    connect(manager, &CIMFileTransferManager::FileTaskError, this, on("FileTaskError"));
    connect(manager, &CIMFileTransferManager::FileTaskPause, this, on("FileTaskPause"));
    connect(manager, &CIMFileTransferManager::FileTaskDisconnect, this, on("FileTaskDisconnect"));
    connect(manager, &CIMFileTransferManager::FileTaskInfoRsp, this, on("FileTaskInfoRsp"));
    // This signal carries only an id, so the entry's task stays default constructed.
    connect(manager, &CIMFileTransferManager::FilePrepared, this,
        [this](const QString &id) { all.append({ QStringLiteral("FilePrepared"), id, {} }); });
}

QList<ManagerSignal> ManagerRecorder::signalsOf(const QString &sessionId) const
{
    QList<ManagerSignal> out;
    for (const ManagerSignal &s : all)
        if (s.sessionId == sessionId)
            out.append(s);
    return out;
}

int ManagerRecorder::count(const QString &sessionId, const QString &name) const
{
    int n = 0;
    for (const ManagerSignal &s : all)
        n += s.sessionId == sessionId && s.name == name;
    return n;
}

// Works by exclusion: whatever is recorded under another name than these two counts as an end. A
// further signal connected in the recorder would therefore count as one too, unless it is excluded
// here.
QList<ManagerSignal> ManagerRecorder::ends(const QString &sessionId) const
{
    QList<ManagerSignal> out;
    for (const ManagerSignal &s : signalsOf(sessionId))
        if (s.name != QLatin1String("FileTaskInfoRsp") && s.name != QLatin1String("FilePrepared"))
            out.append(s);
    return out;
}

void ManagerTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    server = std::make_unique<CLocalFileServer>();
    server->setAppKey(QStringLiteral("velka-test"));
    ASSERT_TRUE(server->openStore(dir.filePath(QStringLiteral("store"))));
    // The server must be listening before startManager, which hands server->port() to the manager.
    ASSERT_TRUE(server->listen(0));
    startManager();
}

void ManagerTest::startManager()
{
    manager = CIMFileTransferManager::GetInstance();
    manager->setFileServer(QStringLiteral("127.0.0.1"), server->port());
    manager->setAppKey(QStringLiteral("velka-test"));
    manager->setTickInterval(5);
    manager->setSessionTickInterval(2);
    recorder = std::make_unique<ManagerRecorder>(manager);
}

void ManagerTest::TearDown()
{
    // With the recorder gone its connections are gone too, so nothing emitted during the release
    // is recorded.
    recorder.reset();
    CIMFileTransferManager::Release();
    settle();
    // A test that provokes protocol errors on purpose clears this flag. The errors are read after
    // the manager's release and the settling, so those late exchanges are covered as well.
    if (expectProtocolClean) {
        EXPECT_TRUE(server->protocolErrors().isEmpty())
            << server->protocolErrors().join('\n').toStdString();
    }
    server.reset();
}

void ManagerTest::settle()
{
    CIMFileTransferManager *live = CIMFileTransferManager::instanceIfCreated();
    // Only a task's tick reports; a manager that never had one has no timer running.
    if (live && (live->taskCount() > 0 || live->tickCount() > 0)) {
        // The target is relative to the current count: at tick 7 the wait ends at tick 10.
        const int until = live->tickCount() + 3;
        EXPECT_TRUE(kxtest::waitUntil([&] { return live->tickCount() >= until; }));
    }
    // The plain call leaves deferred deletions pending while control has not returned to the event
    // loop, so the second call names their type. Coming second, it also catches deletions
    // requested by the events just delivered.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ManagerSignal ManagerTest::waitEnd(const QString &sessionId, int timeoutMs)
{
    // The result of the wait can be ignored because the list read afterwards decides. An end
    // recorded before this call is found at once.
    kxtest::waitUntil([&] { return !recorder->ends(sessionId).isEmpty(); }, timeoutMs);
    const QList<ManagerSignal> ends = recorder->ends(sessionId);
    return ends.isEmpty() ? ManagerSignal() : ends.first();
}

bool ManagerTest::waitStatus(const QString &sessionId, int status, int timeoutMs)
{
    return kxtest::waitUntil(
        [&] {
            // The task is looked up anew on each poll, so no pointer is kept between polls, and an
            // unknown session just counts as not there yet.
            CIMFileTask *task = manager->taskOf(sessionId);
            return task && task->getStatus() == status;
        },
        timeoutMs);
}

// Does no waiting of its own; pass the returned id to waitEnd.
QString ManagerTest::uploadOffline(const QString &path, const QString &sessionId)
{
    return manager->uploadOfflineFile(path, QStringLiteral("alice"), QStringLiteral("bob"),
        QStringLiteral("token"), QStringLiteral("param"), 0, sessionId, true);
}

QString ManagerTest::downloadOffline(const QString &path, const QString &taskId, unsigned action)
{
    return manager->downloadOfflineFile(path, taskId, QStringLiteral("bob"),
        QStringLiteral("token"), QString(), action, QString(), true);
}

QString writePattern(const kxtest::TempDataRoot &dir, const QString &name, int size, uint32_t seed)
{
    const QString path = dir.filePath(name);
    // Calling patternBytes with the same size and seed gives a test the expected content again.
    kxtest::writeFile(path, patternBytes(size, seed));
    return path;
}

namespace {

// Holds a thread of the pool until every one of its threads holds a marker.
struct PoolMarker : CTask
{
    // Shared ownership, because drainFilePool returns without waiting for the markers to leave
    // run().
    std::shared_ptr<std::atomic<int>> started;
    // Blocks the marker until the test has seen every thread hold one.
    std::shared_ptr<QSemaphore> release;
    void run() override
    {
        // Counted before blocking: the permits come only after the count is complete or the wait
        // has timed out.
        ++*started;
        release->acquire();
    }
};

} // namespace

bool drainFilePool()
{
    // The queue is first in, first out: once a marker runs on every thread at once, each job
    // taken before them has run to its end.
    CMyThreadPool *pool = CMyThreadPool::GetFileInstance();
    // A blocked thread cannot take a second marker, so as many starts as threads means one on
    // each. With 4 threads and one still busy on an older job, the count stays at 3 and the wait
    // goes on.
    const int threads = pool->getThreadCount();
    auto started = std::make_shared<std::atomic<int>>(0);
    auto release = std::make_shared<QSemaphore>(0);
    for (int i = 0; i < threads; ++i) {
        auto *marker = new PoolMarker;
        marker->started = started;
        marker->release = release;
        if (!pool->addTask(marker))
            return false;
    }
    const bool drained = kxtest::waitUntil([&] { return *started == threads; }, 30000);
    // Released after a timeout too, or the markers would hold their threads for good. The
    // semaphore keeps the permits for markers that start late.
    release->release(threads);
    return drained;
}

} // namespace filetest
