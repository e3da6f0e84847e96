// The core's one shutdown: what it stops and releases, and in what order.
#include "KxTestModels.h"
#include "KxTestSupport.h"
#include "lifecycle/KxCore.h"
#include "models/hub/CIMModels.h"
#include "runtime/CIMBaseEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/CTask.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMTcpCommand.h"
#include "session/command/ICmdResultHandler.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> g_eventsMade { 0 };
std::atomic<int> g_eventsDeleted { 0 };
std::atomic<int> g_posts { 0 };

class CountedEvent : public CIMBaseEvent
{
public:
    CountedEvent()
        : CIMBaseEvent(IMEVENT_ROLE)
    {
        ++g_eventsMade;
    }
    ~CountedEvent() override { ++g_eventsDeleted; }
};

// Posts one event, then queues its successor on the same shared pool: work that keeps posting
// into the bus until its pool refuses more.
class PostingTask : public CTask
{
public:
    using Pool = CMyThreadPool *(*)();
    explicit PostingTask(Pool pool)
        : m_pool(pool)
    {
    }
    void run() override
    {
        CIMEventBus::GetInstance()->postEvent(new CountedEvent);
        ++g_posts;
        auto *next = new PostingTask(m_pool);
        if (!m_pool()->addTask(next))
            delete next;
    }

private:
    Pool m_pool;
};

class Recorder : public ICmdResultHandler
{
public:
    void OnCmdComplete(CIMBaseCommand *) override { ++results; }
    void OnCmdError(int, const QString &, CIMBaseCommand *) override { ++results; }
    int results = 0;
};

} // namespace

// The pools stop before the bus goes: a job still posting would otherwise post into a bus being
// deleted, or make a new one that outlives the shutdown.
TEST(KxCoreShutdown, WorkersStopBeforeTheBusGoes)
{
    CIMEventBus::GetInstance(); // not started: every posted event stays queued
    const PostingTask::Pool pools[] = { &CMyThreadPool::GetDbInstance,
        &CMyThreadPool::GetOrgInstance, &CMyThreadPool::GetFileInstance };
    for (PostingTask::Pool pool : pools) {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(pool()->addTask(new PostingTask(pool)));
    }
    ASSERT_TRUE(kxtest::waitUntil([] { return g_posts > 300; }));

    KxCore::shutdown();
    EXPECT_EQ(CIMEventBus::instanceIfCreated(), nullptr);
    EXPECT_EQ(g_eventsDeleted.load(), g_eventsMade.load()); // each once, by the bus's release
}

TEST(KxCoreShutdown, EverythingGoesAndComesBackFresh)
{
    kxtest::TempInstallation install;
    ASSERT_TRUE(install.isValid());
    ASSERT_TRUE(install.writeAppKey("velka-test"));
    ASSERT_TRUE(CIMModels::GetInstance()->init("VelkaConnect", "Velka", "1.2.3"));
    CIMBussHandlers::GetInstance();
    CIMCommandHandler *dispatcher = CIMCommandHandler::GetInstance();
    ASSERT_NE(CIMCommandHandler::context(), nullptr);
    Recorder recorder; // outlives the dispatcher
    const int id = dispatcher->DoCommand(
        new CIMTcpCommand(&recorder, TCP_CMD_REFRESH_ONLINE_STATUS, nullptr));
    ASSERT_TRUE(dispatcher->isCommandPending(id));
    CIMEventBus::GetInstance()->postEvent(new CountedEvent);
    const int deletedBefore = g_eventsDeleted;

    KxCore::shutdown();
    EXPECT_EQ(recorder.results, 0); // a released dispatcher delivers nothing
    EXPECT_EQ(CIMCommandHandler::context(), nullptr); // the hub is gone
    EXPECT_EQ(CIMEventBus::instanceIfCreated(), nullptr);
    EXPECT_EQ(g_eventsDeleted, deletedBefore + 1);

    KxCore::shutdown(); // nothing left: creates nothing
    EXPECT_EQ(CIMEventBus::instanceIfCreated(), nullptr);

    CIMCommandHandler *fresh = CIMCommandHandler::GetInstance();
    EXPECT_EQ(fresh->getPendingCommandCount(), 0);
    const int next
        = fresh->DoCommand(new CIMTcpCommand(&recorder, TCP_CMD_REFRESH_ONLINE_STATUS, nullptr));
    EXPECT_GT(next, id); // ids are never reused within a run
    EXPECT_EQ(CMyThreadPool::GetDbInstance()->getState(), CMyThreadPool::STATE_RUNNING);
    KxCore::shutdown();
    EXPECT_EQ(recorder.results, 0);
}
