// The core's one start and one shutdown: what they make, stop and release, and in what order.
#include "KxTestModels.h"
#include "KxTestSupport.h"
#include "lifecycle/KxCore.h"
#include "models/hub/CIMModels.h"
#include "platform/CKnownFolders.h"
#include "runtime/CIMBaseEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/CMyThreadPool.h"
#include "runtime/CServerInfo.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CTask.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMCommandTypes.h"
#include "session/command/CIMTcpCommand.h"
#include "session/command/ICmdResultHandler.h"
#include "session/http/CHttpClient.h"

#include <QDir>
#include <QFile>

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

namespace {

// Counts the events of one type the bus delivered.
struct Delivered : CIMEventHandler
{
    Delivered() { subscribeEvent(IMEVENT_ROLE); }
    void HandleEvent(CIMEvent *) override { ++count; }
    int count = 0;
};

} // namespace

// One process starts and ends the core twice, each start with its own values: the second core
// holds nothing of the first.
TEST(KxCoreStart, StartsAndEndsTwiceInOneProcess)
{
    kxtest::TempInstallation install;
    ASSERT_TRUE(install.isValid());
    ASSERT_TRUE(install.writeAppKey("velka-test"));
    kxtest::FakeLocalizer localizer;
    // The second core lives below folders of its own.
    kxtest::TempDataRoot second;
    auto secondFolders = std::make_shared<CKnownFolders>(second.path());
    ASSERT_TRUE(QDir().mkpath(secondFolders->applicationDir() + QStringLiteral("/settings")));
    QFile ini(secondFolders->applicationDir() + QStringLiteral("/settings/sys_prod.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[sys]\r\nAppKey=velka-second\r\n");
    ini.close();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        KxCoreConfig config;
        if (round == 2)
            config.knownFolders = secondFolders;
        config.productName = QStringLiteral("Velka%1").arg(round);
        config.version = QStringLiteral("9.%1").arg(round);
        config.localizer = round == 1 ? &localizer : nullptr;
        config.msgServers = { CServerInfo(QStringLiteral("127.0.0.%1").arg(round), 7000 + round),
            CServerInfo(QStringLiteral("127.0.1.1"), 7100) };
        config.msgSessionKey = QStringLiteral("SessionKey%1").arg(round, 6, 10, QLatin1Char('0'));
        config.snServerUrl = QStringLiteral("https://sn%1.test/mpm-api").arg(round);
        config.ssoTokenUrl = QStringLiteral("https://portal%1.test/sso/jump").arg(round);
        config.loginHrefServerUrl = QStringLiteral("https://mam%1.test/mam-api").arg(round);
        config.caBundlePath
            = install.folders()->applicationDir() + QStringLiteral("/ca%1.pem").arg(round);
        config.busIntervalMs = 3 * round;
        config.dispatcherTickMs = 50 * round;
        ASSERT_TRUE(KxCore::start(config));

        CIMModels *hub = CIMModels::instanceIfCreated();
        ASSERT_NE(hub, nullptr);
        const auto settings = [hub] { return hub->getSystemSettings(); };
        EXPECT_TRUE(hub->getRootPath().contains(config.productName));
        EXPECT_EQ(hub->getRootPath().startsWith(second.path()), round == 2)
            << hub->getRootPath().toStdString();
        EXPECT_EQ(settings()->getAppKey(), round == 1 ? "velka-test" : "velka-second");
        EXPECT_EQ(settings()->getAppVersion(), config.version);
        EXPECT_EQ(settings()->getMsgServerIP(), QStringLiteral("127.0.0.%1").arg(round));
        EXPECT_EQ(settings()->getMsgServerPort(), 7000 + round);
        EXPECT_EQ(settings()->getMsgSessionKey(), config.msgSessionKey);
        EXPECT_EQ(settings()->getSNServerUrl(), config.snServerUrl);
        EXPECT_EQ(settings()->getSsoToken(), config.ssoTokenUrl);
        EXPECT_EQ(hub->getLoginHrefServerURL(), config.loginHrefServerUrl);
        EXPECT_EQ(CHttpClient::getCaBundlePath(), config.caBundlePath);
        EXPECT_EQ(hub->getResString(QStringLiteral("IDS_X")),
            round == 1 ? QStringLiteral("<IDS_X>") : QString());
        CIMEventBus *bus = CIMEventBus::instanceIfCreated();
        ASSERT_NE(bus, nullptr);
        EXPECT_TRUE(bus->isStarted());
        EXPECT_EQ(bus->dispatchInterval(), config.busIntervalMs);
        ASSERT_NE(CIMCommandHandler::instanceIfCreated(), nullptr);
        EXPECT_EQ(
            CIMCommandHandler::instanceIfCreated()->getTickInterval(), config.dispatcherTickMs);
        EXPECT_NE(CIMBussHandlers::instanceIfCreated(), nullptr);

        // The bus runs on the event loop from the start on.
        Delivered delivered;
        bus->postEvent(new CountedEvent);
        EXPECT_TRUE(kxtest::waitUntil([&] { return delivered.count == 1; }));

        KxCore::shutdown();
        EXPECT_EQ(CIMModels::instanceIfCreated(), nullptr);
        EXPECT_EQ(CIMBussHandlers::instanceIfCreated(), nullptr);
        EXPECT_EQ(CIMCommandHandler::instanceIfCreated(), nullptr);
        EXPECT_EQ(CIMEventBus::instanceIfCreated(), nullptr);
    }
    CHttpClient::setCaBundlePath(QString());
}

// The defaults are the client's: its identity and the intervals the system runs with.
TEST(KxCoreStart, DefaultsAreTheClientsAndAStartWithoutAppKeyFails)
{
    const KxCoreConfig defaults;
    EXPECT_EQ(defaults.applicationName, QStringLiteral("VelkaConnect"));
    EXPECT_EQ(defaults.productName, QStringLiteral("VelkaConnectProd"));
    EXPECT_EQ(defaults.version, QStringLiteral("1.0.2"));
    EXPECT_EQ(defaults.busIntervalMs, CIMEventBus::DefaultIntervalMs);
    EXPECT_EQ(defaults.dispatcherTickMs, CIMCommandHandler::DEFAULT_TICK_MS);
    EXPECT_EQ(defaults.localizer, nullptr);
    EXPECT_TRUE(defaults.msgServers.isEmpty());

    kxtest::TempInstallation install; // no app key
    ASSERT_TRUE(install.isValid());
    EXPECT_FALSE(KxCore::start(defaults));
    EXPECT_EQ(CIMEventBus::instanceIfCreated(), nullptr); // nothing after the hub was made
    EXPECT_EQ(CIMCommandHandler::instanceIfCreated(), nullptr);
    KxCore::shutdown();
    EXPECT_EQ(CIMModels::instanceIfCreated(), nullptr);
}
