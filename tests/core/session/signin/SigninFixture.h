#pragma once

// Sign-in end to end: the dispatcher and the connection handler against the in-process local
// server on 127.0.0.1, with the fake clock, network state and idle time.

#include "KxTestJson.h"
#include "KxTestModels.h"
#include "KxTestSupport.h"
#include "LocalDirectoryService.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "TestCertificateAuthority.h"
#include "directory/org/CIMOrgHandler.h"
#include "lifecycle/CIMPostLoginSteps.h"
#include "lifecycle/KxCore.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeIdleTime.h"
#include "platform/fakes/FakeNetworkState.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CIMEventHandler.h"
#include "runtime/CServerInfo.h"
#include "runtime/CSystemSettings.h"
#include "runtime/CUserSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMConnectHandler.h"
#include "session/command/CIMDisconnectEvent.h"
#include "session/command/CIMHttpCommand.h"
#include "session/command/CIMLoginResultEvent.h"
#include "session/command/CIMTcpCommand.h"
#include "session/command/ICmdResultHandler.h"
#include "session/http/CHttpClient.h"
#include "session/net/CIMMsgSession.h"
#include "store/CUserAccount.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonObject>
#include <QList>

#include <gtest/gtest.h>

#include <memory>

namespace signintest {

const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"file_server": {"ip": "127.0.0.9", "port": 6109}, "user_server": {"ip": "127.0.0.1"}},
  "directory": {"generate": {"departments": 3, "users": 12}},
  "users": [
    {"username": "alice", "password": "alice-pass", "mobile": "13800000001",
     "email": "alice@velka.test", "accessToken": "alice-access-token-77",
     "secretKey": "alice-secret-key-88", "privileges": {"FILE_LIMIT": "50", "GROUP_ACCESS": "0"},
     "roles": []},
    {"username": "bob", "password": "bob-pass"},
    {"username": "carol", "password": "carol-pass",
     "loginError": {"code": 12005, "msg": "account locked"}},
    {"username": "dave", "password": "dave-pass", "loginError": {"code": 12000}}
  ]
})";

// Copies of the events 50, 51 and 2 that the bus delivered.
class EventRecorder : public CIMEventHandler
{
public:
    EventRecorder()
    {
        subscribeEvent(IMEVENT_LOGIN_RESULT);
        subscribeEvent(IMEVENT_DISCONNECT);
        subscribeEvent(IMEVENT_ALERT_CMD_ERROR);
    }
    void HandleEvent(CIMEvent *pEvent) override
    {
        switch (pEvent->GetEventType()) {
        case IMEVENT_LOGIN_RESULT:
            logins.append(*static_cast<CIMLoginResultEvent *>(pEvent));
            break;
        case IMEVENT_DISCONNECT:
            disconnects.append(*static_cast<CIMDisconnectEvent *>(pEvent));
            break;
        case IMEVENT_ALERT_CMD_ERROR:
            alerts.append(*static_cast<CIMAlertCmdErrorEvent *>(pEvent));
            break;
        default:
            break;
        }
    }

    QList<CIMLoginResultEvent> logins;
    QList<CIMDisconnectEvent> disconnects;
    QList<CIMAlertCmdErrorEvent> alerts;
};

// One delivered command result.
struct CmdResult
{
    int id = 0;
    bool error = false;
    Json::Value result; // TCP
    QByteArray body; // HTTP
    int httpErrorCode = 0; // OnCmdError
    bool viaOnCmdError = false;
};

// Issues commands and keeps what comes back. `delivered` outlives the handler.
class CommandRecorder : public ICmdResultHandler
{
public:
    explicit CommandRecorder(int *delivered = nullptr)
        : m_pDelivered(delivered)
    {
    }

    void OnCmdComplete(CIMBaseCommand *command) override
    {
        CmdResult r;
        r.id = int(command->getCommandId());
        if (auto *tcp = dynamic_cast<CIMTcpCommand *>(command)) {
            r.error = tcp->isError();
            r.result = tcp->getResult();
        } else if (auto *http = dynamic_cast<CIMHttpCommand *>(command)) {
            r.body = http->getResponse();
        }
        results.append(r);
        if (m_pDelivered)
            ++*m_pDelivered;
    }
    void OnCmdError(int code, const QString &, CIMBaseCommand *command) override
    {
        CmdResult r;
        r.id = int(command->getCommandId());
        r.error = true;
        r.httpErrorCode = code;
        r.viaOnCmdError = true;
        results.append(r);
        if (m_pDelivered)
            ++*m_pDelivered;
    }

    QList<CmdResult> results;

private:
    int *m_pDelivered;
};

class SigninTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The user service's HTTPS listener uses the program's throw-away CA.
        QString caError;
        ca = TestCertificateAuthority::shared(&caError);
        ASSERT_TRUE(ca) << caError.toStdString();
        ASSERT_TRUE(install.isValid());
        previousNetwork = KxPlatform::setNetworkState(network);
        previousIdle = KxPlatform::setIdleTime(idle);
        ASSERT_TRUE(install.writeAppKey("velka-test"));
        KxCoreConfig config;
        config.productName = QStringLiteral("Velka");
        config.version = QStringLiteral("1.2.3");
        config.localizer = &localizer;
        config.msgSessionKey = QStringLiteral("VelkaTestKey0001");
        // The login's follow-ups (the usage record, the app-management login) stay on this
        // machine: they meet a closed port.
        ASSERT_TRUE(closedPort.isValid());
        const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(closedPort.port());
        config.userActionServerUrl = nowhere + QStringLiteral("/actions");
        config.mapServerUrl = nowhere + QStringLiteral("/mam-api");
        // The user service's HTTPS listener uses the program's throw-away CA.
        config.caBundlePath = ca->caPath();
        config.busIntervalMs = 5;
        config.dispatcherTickMs = 10;
        ASSERT_TRUE(KxCore::start(config));
        settings = CIMModels::GetInstance()->getSystemSettings();
        events = std::make_unique<EventRecorder>();

        dispatcher = CIMCommandHandler::GetInstance();
        dispatcher->setReconnectDelayRange(1000, 1000);
        CIMMsgSession *session = dispatcher->getMsgSession();
        session->setTickInterval(5);
        session->setConnectTimeout(2000);
        // The fake clock jumps; only tests of the silence close want it.
        session->setSilenceTimeout(1000000000);
        // A silent server never answers the request for encryption either.
        session->setEncryptionWait(200);
        connector = CIMBussHandlers::GetInstance()->GetConnectHandler();
        startUserService();
        clientSteps = std::make_unique<CIMPostLoginSteps>();
        clientSteps->setRunAfterLogin(true);
    }

    // The user service (roles and directory) over HTTPS, as the login reply names it.
    void startUserService()
    {
        CLocalFixture fixture;
        ASSERT_TRUE(fixture.loadJson(kFixture));
        userService = std::make_unique<LocalHttpServer>();
        directory = std::make_unique<CLocalDirectoryService>(fixture);
        directory->attach(userService.get());
        QString error;
        ASSERT_TRUE(userService->listenHttps(ca->serverCertPath(), ca->serverKeyPath(), 0, &error))
            << error.toStdString();
    }

    bool orgFetched() const
    {
        CIMOrgHandler *org = CIMBussHandlers::GetInstance()->GetOrgHandler();
        return org && org->getOrgFetched() && !org->isRefreshing();
    }

    void TearDown() override
    {
        // The client's steps end before the core does: no transfer is cut off mid-way.
        kxtest::waitUntil([] { return CIMPostLoginSteps::isSettled(); }, 10000);
        clientSteps.reset();
        KxCore::shutdown();
        events.reset();
        server.reset();
        directory.reset();
        userService.reset();
        // The connections the user service closed go now, not at a turn of the loop that
        // never comes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CHttpClient::setCaBundlePath(QString());
        KxPlatform::setIdleTime(previousIdle);
        KxPlatform::setNetworkState(previousNetwork);
    }

    // Starts the IM listener and points the installation's message server at it.
    void startServer(bool encrypt = false)
    {
        CLocalFixture fixture;
        ASSERT_TRUE(fixture.loadJson(kFixture));
        fixture.encrypt = encrypt;
        server = std::make_unique<CLocalImServer>(fixture);
        ASSERT_TRUE(server->listen(0));
        if (userService)
            server->setHttpPorts(0, userService->httpsPort());
        useServerPort(server->port());
    }
    void useServerPort(int port)
    {
        settings->setMsgServers({ new CServerInfo(QStringLiteral("127.0.0.1"), port) });
    }

    bool waitLogins(int n, int ms = 5000)
    {
        return kxtest::waitUntil([&] { return events->logins.size() >= n; }, ms);
    }
    bool waitDisconnects(int n)
    {
        return kxtest::waitUntil([&] { return events->disconnects.size() >= n; });
    }
    bool waitStatus(int status)
    {
        return kxtest::waitUntil([&] { return dispatcher->getSessionStatus() == status; });
    }

    // Signs alice in and waits for the result.
    void loginAlice()
    {
        if (!server)
            startServer();
        const int before = events->logins.size();
        connector->Login("alice", "alice-pass");
        ASSERT_TRUE(waitLogins(before + 1));
        ASSERT_EQ(events->logins.last().getErrorCode(), 0);
        ASSERT_EQ(dispatcher->getSessionStatus(), IM_SESSION_LOGGED_IN);
        // The client's steps after a sign-in: roles, then the first directory refresh.
        ASSERT_TRUE(kxtest::waitUntil([&] { return orgFetched(); }, 30000));
    }

    // Delivers every event queued on the bus, pass after pass.
    void drainEvents()
    {
        while (CIMEventBus::GetInstance()->dispatchPendingEvents() > 0) { }
    }
    // Runs the dispatcher's tick n times, then delivers what it posted: what the dispatcher
    // would do by itself on its next ticks has happened.
    void runTicks(int n = 3)
    {
        for (int i = 0; i < n; ++i)
            dispatcher->runTick();
        drainEvents();
    }
    // Whether the dispatcher's next ticks start no connection. A reconnect is only started by
    // the reconnect check of a tick, which moves the state to connecting and counts a try.
    bool ticksStartNoConnection(int n = 3)
    {
        const int tries = dispatcher->getReconnectTries();
        const int accepted = server ? server->acceptedCount() : 0;
        for (int i = 0; i < n; ++i) {
            dispatcher->runTick();
            if (dispatcher->getSessionStatus() == IM_SESSION_CONNECTING)
                return false;
        }
        drainEvents();
        return dispatcher->getReconnectTries() == tries
            && (server ? server->acceptedCount() : 0) == accepted;
    }

    // Moves the fake clock past every due reconnect until done() holds.
    bool driveReconnectsUntil(const std::function<bool()> &done, int ms = 10000)
    {
        return kxtest::waitUntil(
            [&] {
                if (dispatcher->isReconnectScheduled()
                    && CKxClock::monotonicMs() <= dispatcher->getReconnectDueTime())
                    clock.advanceMs(
                        dispatcher->getReconnectDueTime() - CKxClock::monotonicMs() + 1);
                return done();
            },
            ms);
    }

    QList<QJsonObject> serverCommands(const QString &cid) const
    {
        QList<QJsonObject> out;
        for (CLocalImConnection *c : server->connections())
            for (const QByteArray &t : c->texts())
                if (kxtest::jsonObject(t).value("cid").toString() == cid)
                    out.append(kxtest::jsonObject(t));
        return out;
    }

    kxtest::FakeClock clock; // first in, last out: the session thread reads it
    kxtest::TempInstallation install; // the known folders, put back after TearDown
    std::shared_ptr<FakeNetworkState> network = std::make_shared<FakeNetworkState>(true);
    std::shared_ptr<FakeIdleTime> idle = std::make_shared<FakeIdleTime>(0);
    std::shared_ptr<INetworkState> previousNetwork;
    std::shared_ptr<IIdleTime> previousIdle;
    kxtest::FakeLocalizer localizer;
    kxtest::ClosedPort closedPort;
    CSystemSettings *settings = nullptr;
    std::unique_ptr<EventRecorder> events;
    std::unique_ptr<CLocalImServer> server;
    std::unique_ptr<LocalHttpServer> userService;
    std::unique_ptr<CLocalDirectoryService> directory;
    std::unique_ptr<CIMPostLoginSteps> clientSteps;
    const TestCertificateAuthority *ca = nullptr;
    CIMCommandHandler *dispatcher = nullptr;
    CIMConnectHandler *connector = nullptr;
};

} // namespace signintest
