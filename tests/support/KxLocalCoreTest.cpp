/*
 * Brings up the core inside the test process, wired to local servers and fake platform services,
 * and takes it down again after the test. The certificate authority is made once per suite;
 * servers, core and event log are made anew by each start. Tests then drive the core through its
 * handlers and judge it by two records: the events copied from the bus and the requests the HTTP
 * server received. Sign-in and settling use the log, so they need a completed start.
 */
#include "KxLocalCoreTest.h"

#include "LocalImServer.h"
#include "lifecycle/KxCore.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CServerInfo.h"
#include "runtime/CSystemSettings.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMConnectHandler.h"
#include "session/command/CIMLoginResultEvent.h"
#include "session/http/CHttpClient.h"
#include "session/net/CIMMsgSession.h"

namespace kxtest {

TestCertificateAuthority *LocalCoreTest::s_ca = nullptr;
QString LocalCoreTest::s_caError;

namespace {

// Its own class lets the log tell a marker from another event of type IMEVENT_NONE.
struct DrainMarker : CIMEvent
{
    DrainMarker()
        : CIMEvent(IMEVENT_NONE)
    {
    }
};

} // namespace

bool EventLog::drain(int ms)
{
    subscribeEvent(IMEVENT_NONE);
    // Waiting for this marker's own number keeps a late one from an earlier, timed-out drain from
    // counting: after one such timeout the second call needs two markers seen, not one.
    const int posted = ++m_nMarkersPosted;
    CIMEventBus::GetInstance()->postEvent(new DrainMarker);
    return waitUntil([&] { return m_nMarkersSeen >= posted; }, ms);
}

void EventLog::HandleEvent(CIMEvent *event)
{
    if (dynamic_cast<DrainMarker *>(event)) {
        ++m_nMarkersSeen;
        return;
    }
    const auto found = m_copiers.find(event->GetEventType());
    if (found == m_copiers.end())
        return;
    // A copier whose class does not match gives null and is skipped. An event that fits two
    // recorded classes, such as a base and its derived class, is stored twice.
    for (const auto &copy : found->second)
        if (std::shared_ptr<CIMEvent> e = copy(event))
            m_events.push_back(e);
}

void LocalCoreTest::SetUpTestSuite()
{
    s_ca = new TestCertificateAuthority;
    // The failure is only noted here; startCore() asserts on the text, so it must not stay empty
    // when create() gives no reason.
    if (!s_ca->create(&s_caError) && s_caError.isEmpty())
        s_caError = QStringLiteral("no CA");
}

void LocalCoreTest::TearDownTestSuite()
{
    delete s_ca;
    s_ca = nullptr;
}

CIMModels *LocalCoreTest::hub() const
{
    return CIMModels::GetInstance();
}

CIMBussHandlers *LocalCoreTest::handlers() const
{
    return CIMBussHandlers::GetInstance();
}

void LocalCoreTest::startCore(const char *fixtureJson)
{
    ASSERT_TRUE(s_caError.isEmpty()) << s_caError.toStdString();
    ASSERT_TRUE(install.isValid());
    // Set before the first global change, so that TearDown() also cleans up when a later assertion
    // leaves this function half-way.
    m_bStarted = true;
    previousNetwork = KxPlatform::setNetworkState(network);
    previousIdle = KxPlatform::setIdleTime(idle);
    ASSERT_TRUE(install.writeAppKey("velka-test"));

    CLocalFixture fixture;
    ASSERT_TRUE(fixture.loadJson(fixtureJson));
    CLocalServerOptions options;
    options.tlsCertPath = s_ca->serverCertPath();
    options.tlsKeyPath = s_ca->serverKeyPath();
    // The servers start before the configuration is filled in, because it takes the port and the
    // HTTPS address from them.
    servers = std::make_unique<CLocalServerSet>();
    QString error;
    ASSERT_TRUE(servers->start(fixture, options, &error)) << error.toStdString();

    KxCoreConfig config;
    config.productName = QStringLiteral("Velka");
    config.version = QStringLiteral("2.3.4");
    config.localizer = &localizer;
    config.msgServers = { CServerInfo(QStringLiteral("127.0.0.1"), servers->imServer()->port()) };
    config.msgSessionKey = QStringLiteral("VelkaTestKey0001");
    const QString web = servers->httpServer()->httpsUrl(QString());
    config.userActionServerUrl = web + QStringLiteral("/kafka-producer/actions/sendmsg");
    config.loginHrefServerUrl = web + QStringLiteral("/mam-api");
    // The sign-in asks for the user's service numbers. Unless a test serves them, the request
    // is refused at once on this machine, never sent to a host outside to wait on a name
    // lookup (a slow one kept a command pending past the tests' bounds).
    config.snServerUrl = QStringLiteral("https://127.0.0.1:1/mpm-api");
    config.caBundlePath = s_ca->caPath();
    config.busIntervalMs = 5;
    config.dispatcherTickMs = 10;
    ASSERT_TRUE(KxCore::start(config));
    settings = hub()->getSystemSettings();
    // The log subscribes only after the start, so events delivered before this point are not in
    // it.
    events = std::make_unique<EventLog>();
    events->record<CIMLoginResultEvent>(IMEVENT_LOGIN_RESULT);
    dispatcher = CIMCommandHandler::GetInstance();
    CIMMsgSession *session = dispatcher->getMsgSession();
    session->setTickInterval(5);
    session->setConnectTimeout(2000);
    session->setSilenceTimeout(1000000000); // the fake clock jumps
}

void LocalCoreTest::TearDown()
{
    // Without a start the saved pointers are still null and must not replace the platform's own
    // services.
    if (!m_bStarted)
        return;
    // The core stops first, while the servers and fakes it was using still exist. The log and
    // servers follow, and the process-wide settings are put back last for the next test.
    KxCore::shutdown();
    events.reset();
    servers.reset();
    CHttpClient::setCaBundlePath(QString());
    KxPlatform::setIdleTime(previousIdle);
    KxPlatform::setNetworkState(previousNetwork);
}

void LocalCoreTest::signIn(const char *user, const char *password)
{
    // Counted before the request, so an earlier result cannot pass for this one: on a second
    // sign-in with one result logged, the wait is for two.
    const int before = events->all<CIMLoginResultEvent>().size();
    handlers()->GetConnectHandler()->Login(user, password);
    ASSERT_TRUE(events->waitFor<CIMLoginResultEvent>(before + 1));
    ASSERT_EQ(events->last<CIMLoginResultEvent>().getErrorCode(), 0);
}

bool LocalCoreTest::settle(int ms)
{
    // The order matters: the marker goes out only once no command is pending, behind the events
    // posted by then. Each wait has its own limit, so the default can take up to 20 seconds; if
    // the first fails, no marker is posted.
    return waitUntil([&] { return dispatcher->getPendingCommandCount() == 0; }, ms)
        && events->drain(ms);
}

QList<LocalHttpServer::Request> LocalCoreTest::requestsTo(const QString &path) const
{
    QList<LocalHttpServer::Request> out;
    for (const LocalHttpServer::Request &r : servers->httpServer()->requests())
        if (r.path == path)
            out.append(r);
    return out;
}

QList<LocalHttpServer::Request> LocalCoreTest::requestsUnder(const QString &pathStart) const
{
    QList<LocalHttpServer::Request> out;
    for (const LocalHttpServer::Request &r : servers->httpServer()->requests())
        if (r.path.startsWith(pathStart))
            out.append(r);
    return out;
}

} // namespace kxtest
