// A core started through KxCore::start in this process, signed in to the local server, gets a
// message from a kx-testpeer only once the post-login steps have refreshed the directory: with
// the role request answered, refused and timed out.
#include "KxPeerServer.h"
#include "KxTestModels.h"
#include "KxTestSupport.h"
#include "LocalDirectoryService.h"
#include "directory/org/CIMOrgHandler.h"
#include "lifecycle/CIMPostLoginSteps.h"
#include "lifecycle/KxCore.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeIdleTime.h"
#include "platform/fakes/FakeNetworkState.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMConnectHandler.h"
#include "session/command/CIMLoginResultEvent.h"
#include "session/http/CHttpClient.h"
#include "session/net/CIMMsgSession.h"
#include "store/messages/CIMMessageEvents.h"
#include "store/messages/CMessageItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using kxtest::peerCommand;

namespace {

const char kDirectory[] = R"({"directory": {"generate": {"departments": 3, "users": 12}}})";

// The senders of the new messages the bus delivered, and the login results.
struct Delivered : CIMEventHandler
{
    // Subscribing in the constructor means the object has to exist before the sign-in starts; made
    // later, it could miss the login result that startAndSignIn waits for.
    Delivered()
    {
        subscribeEvent(IMEVENT_NEW_MESSAGE_GOT);
        subscribeEvent(IMEVENT_LOGIN_RESULT);
    }
    void HandleEvent(CIMEvent *event) override
    {
        if (const auto *got = eventAs<CIMNewMessageGotEvent>(event))
            senders << (got->getMessageItem() ? got->getMessageItem()->m_strFromJID : QString());
        else if (const auto *login = eventAs<CIMLoginResultEvent>(event))
            logins << login->getErrorCode();
    }
    QStringList senders;
    QList<int> logins;
};

// Runs its work when a command fails, before handlers subscribed later hear of it.
struct OnCommandError : CIMEventHandler
{
    explicit OnCommandError(std::function<void()> work)
        : m_work(std::move(work))
    {
        subscribeEvent(IMEVENT_CMD_ERROR);
    }
    void HandleEvent(CIMEvent *) override { m_work(); }
    std::function<void()> m_work;
};

// One way the server treats alice's role request, with the outcome expected. answers and failures
// are compared with the counters of CIMPostLoginSteps, and in the three rows they add up to one,
// since a single request is sent.
struct Row
{
    const char *name;
    CLocalDirectoryService::AccessList accessList;
    int answers;
    int failures;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name where it
// would otherwise dump the bytes of the struct.
void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

const Row kRows[] = {
    { "Answered", CLocalDirectoryService::AccessList::Answer, 1, 0 },
    { "Refused", CLocalDirectoryService::AccessList::Refuse, 0, 1 },
    { "TimedOut", CLocalDirectoryService::AccessList::Silent, 0, 1 },
};

class PostLoginStepsTest : public ::testing::TestWithParam<Row>
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_server.start(kxtest::peerFixtureWith(kDirectory).constData(), &error))
            << error.toStdString();
        ASSERT_TRUE(install.isValid());
        ASSERT_TRUE(install.writeAppKey("velka-test"));
        // The setters return the object they replace; keeping it here is what lets TearDown put
        // the process-wide state back for later tests.
        previousNetwork = KxPlatform::setNetworkState(network);
        previousIdle = KxPlatform::setIdleTime(idle);
        previousTimeouts = CHttpClient::getDefaultTimeouts();
    }
    void TearDown() override
    {
        // Gives steps still under way up to ten seconds to end before the core they use is taken
        // down. The result isn't checked, so a timeout simply goes on to the shutdown.
        kxtest::waitUntil([] { return CIMPostLoginSteps::isSettled(); }, 10000);
        KxCore::shutdown();
        // Restoring comes after the shutdown, so the running core never changes over from the
        // fakes to the previous network and idle sources.
        CHttpClient::setDefaultTimeouts(previousTimeouts);
        CHttpClient::setCaBundlePath(QString());
        KxPlatform::setIdleTime(previousIdle);
        KxPlatform::setNetworkState(previousNetwork);
    }

    // Starts this process's core against the local server and signs alice in.
    bool startAndSignIn(Delivered &delivered)
    {
        KxCoreConfig config;
        config.productName = QStringLiteral("Velka");
        config.localizer = &localizer;
        config.msgServers = { CServerInfo(QStringLiteral("127.0.0.1"), m_server.im()->port()) };
        config.msgSessionKey = QStringLiteral("VelkaTestKey0001");
        const QString web = m_server.servers().httpServer()->httpsUrl(QString());
        config.userActionServerUrl = web + QStringLiteral("/kafka-producer/actions/sendmsg");
        config.loginHrefServerUrl = web + QStringLiteral("/mam-api");
        config.snServerUrl = web + QStringLiteral("/mpm-api");
        config.caBundlePath = m_server.caPath();
        config.busIntervalMs = 5;
        config.dispatcherTickMs = 10;
        if (!KxCore::start(config))
            return false;
        CIMMsgSession *session = CIMCommandHandler::GetInstance()->getMsgSession();
        session->setTickInterval(5);
        session->setConnectTimeout(2000);
        CIMBussHandlers::GetInstance()->GetConnectHandler()->Login("alice", "alice-pass");
        // The wait ends at the first login result, good or bad, and only error code 0 counts as
        // signed in. A refused login thus returns false without using up the 20 seconds.
        return kxtest::waitUntil([&] { return !delivered.logins.isEmpty(); }, 20000)
            && delivered.logins.first() == 0;
    }

    int requestsTo(const char *path) const
    {
        int n = 0;
        for (const LocalHttpServer::Request &r : m_server.servers().httpServer()->requests())
            n += r.path == QLatin1String(path);
        return n;
    }

    kxtest::PeerServer m_server { QStringLiteral(KX_TESTPEER_PROGRAM) };
    kxtest::TempInstallation install;
    // The core gets a raw pointer to this, so it must outlive the core; TearDown shuts the core
    // down before the fixture's members are destroyed.
    kxtest::FakeLocalizer localizer;
    std::shared_ptr<FakeNetworkState> network = std::make_shared<FakeNetworkState>(true);
    std::shared_ptr<FakeIdleTime> idle = std::make_shared<FakeIdleTime>(0);
    std::shared_ptr<INetworkState> previousNetwork;
    std::shared_ptr<IIdleTime> previousIdle;
    CHttpTimeouts previousTimeouts;
};

} // namespace

TEST_P(PostLoginStepsTest, MessagesWaitForTheStepsAfterTheSignIn)
{
    const Row &row = GetParam();
    // bob signs in with his own steps, which are over once his users are fetched.
    kxtest::TestPeer *bob = m_server.signIn("bob", "bob-pass");
    ASSERT_TRUE(bob);
    // Bob's fetch is the first request to this path. Waiting for it fixes the count at 1 before
    // alice signs in, and lets setAccessList below change only the answer to her role request.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return requestsTo("/imm-api/apiv2/organization/emps") == 1; }, 20000));
    m_server.servers().directoryService()->setAccessList(row.accessList);

    Delivered delivered;
    ASSERT_TRUE(startAndSignIn(delivered));
    bob->call(peerCommand("send", { { "to", "alice" }, { "text", "before the steps" } }));
    // The message is in: received, stored and posted, but held.
    CIMEventBus *bus = CIMEventBus::GetInstance();
    // Reaching a held event proves that the message has arrived. Without this wait the check for
    // no senders would also pass while the message was still on its way.
    ASSERT_TRUE(kxtest::waitUntil([&] { return bus->heldEventCount() >= 1; }, 20000));
    EXPECT_TRUE(delivered.senders.isEmpty());
    EXPECT_FALSE(CIMBussHandlers::GetInstance()->GetOrgHandler()->getOrgFetched());

    // A request the server never answers fails once the client gives up; the refresh after it
    // runs with the usual time-outs.
    std::unique_ptr<OnCommandError> restore;
    if (row.accessList == CLocalDirectoryService::AccessList::Silent) {
        CHttpTimeouts quick = previousTimeouts;
        quick.setRequestMs(500);
        CHttpClient::setDefaultTimeouts(quick);
        // Must be made before steps: handlers hear an event in the order they subscribed, so the
        // usual time-outs are back when steps reacts to the failure by refreshing the directory.
        restore = std::make_unique<OnCommandError>(
            [this] { CHttpClient::setDefaultTimeouts(previousTimeouts); });
    }
    CIMPostLoginSteps steps;
    EXPECT_NE(steps.requestRoles(), 0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return !delivered.senders.isEmpty(); }, 30000));
    EXPECT_EQ(delivered.senders, QStringList { "bob" });
    EXPECT_EQ(steps.roleAnswers(), row.answers);
    EXPECT_EQ(steps.roleFailures(), row.failures);
    // One refresh is expected in all three rows: a failed role request must still lead to it, or
    // the held message would stay held.
    EXPECT_EQ(steps.refreshes(), 1);
    EXPECT_EQ(steps.pendingRoleRequests(), 0);
    EXPECT_TRUE(CIMBussHandlers::GetInstance()->GetOrgHandler()->getOrgFetched());
    // One request from bob's sign-in and one from alice's refresh.
    EXPECT_EQ(requestsTo("/imm-api/apiv2/organization/emps"), 2);
    EXPECT_TRUE(bob->quit()) << bob->errors().toStdString();
}

// The row name becomes the last part of the test name, as in
// RoleRequest/PostLoginStepsTest.MessagesWaitForTheStepsAfterTheSignIn/Refused, so names in kRows
// must be unique and keep to letters and digits.
INSTANTIATE_TEST_SUITE_P(RoleRequest, PostLoginStepsTest, ::testing::ValuesIn(kRows),
    [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });
