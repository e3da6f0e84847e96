#include "UserFixture.h"

#include "session/user/CIMMAMHandler.h"

namespace usertest {

TestCertificateAuthority *UserTest::s_ca = nullptr;
QString UserTest::s_caError;

EventLog::EventLog()
{
    copier<CIMCmdErrorEvent>(IMEVENT_CMD_ERROR);
    copier<CIMLoginResultEvent>(IMEVENT_LOGIN_RESULT);
    copier<CIMCacheChangedEvent>(IMEVENT_CACHE_CHANGED);
    copier<CIMRosterGroupListFetechedEvent>(IMEVENT_ROSTER_GROUP_LIST_FETECHED);
    copier<CIMRosterRosterListFetechedEvent>(IMEVENT_ROSTER_ROSTER_LIST_FETECHED);
    copier<CIMRosterRosterAddedEvent>(IMEVENT_ROSTER_ROSTER_ADDED);
    copier<CIMRosterRosterMovedEvent>(IMEVENT_ROSTER_ROSTER_MOVED);
    // 304 is posted by two classes: each copier takes only its own.
    copier<CIMRosterRosterRemovedEvent>(IMEVENT_ROSTER_ROSTER_REMOVED);
    copier<CIMRosterRosterBlackedEvent>(IMEVENT_ROSTER_ROSTER_BLACKED);
    copier<CIMRosterGroupAddedEvent>(IMEVENT_ROSTER_GROUP_ADDED);
    copier<CIMRosterGroupRemovedEvent>(IMEVENT_ROSTER_GROUP_REMOVED);
    copier<CIMRosterGroupRenamedEvent>(IMEVENT_ROSTER_GROUP_RENAMED);
    copier<CIMUserPortraitUploadedEvent>(IMEVENT_USER_PORTRAIT_UPLOADED);
    copier<CIMUserPortraitFetchedEvent>(IMEVENT_USER_PORTRAIT_FETCHED);
    copier<CIMUserInfoFetchedEvent>(IMEVENT_USER_INFO_FETCHED);
    copier<CIMUserExtInfoFetchedEvent>(IMEVENT_USER_EXT_INFO_FETCHED);
    copier<CIMUserSignUpdatedEvent>(IMEVENT_USER_SIGN_UPDATED);
    copier<CIMUserOnlineStatusFetchedEvent>(IMEVENT_USER_ONLINE_STATUS_FETCHED);
    copier<CIMUserMAMLoginEvent>(IMEVENT_USER_MAM_LOGIN);
    copier<CIMPhoneAreaGotEvent>(IMEVENT_PHONE_AREA_GOT);
    copier<CIMInputStatusEvent>(IMEVENT_INPUT_STATUS);
    copier<CIMLoginHrefGotEvent>(IMEVENT_LOGIN_HREF_GOT);
    copier<CIMFavoriteListFetechedEvent>(IMEVENT_FAVORITE_LIST_FETECHED);
    copier<CIMFavoriteItemAddedEvent>(IMEVENT_FAVORITE_ITEM_ADDED);
    copier<CIMFavoriteItemRemovedEvent>(IMEVENT_FAVORITE_ITEM_REMOVED);
    for (const auto &entry : m_copiers)
        subscribeEvent(entry.first);
}

void EventLog::HandleEvent(CIMEvent *event)
{
    const auto found = m_copiers.find(event->GetEventType());
    if (found == m_copiers.end())
        return;
    for (const auto &copy : found->second)
        if (std::shared_ptr<CIMEvent> e = copy(event))
            m_events.push_back(e);
}

void UserTest::SetUpTestSuite()
{
    s_ca = new TestCertificateAuthority;
    if (!s_ca->create(&s_caError) && s_caError.isEmpty())
        s_caError = QStringLiteral("no CA");
}

void UserTest::TearDownTestSuite()
{
    delete s_ca;
    s_ca = nullptr;
}

void UserTest::SetUp()
{
    ASSERT_TRUE(s_caError.isEmpty()) << s_caError.toStdString();
    ASSERT_TRUE(install.isValid());
    previousNetwork = KxPlatform::setNetworkState(network);
    previousIdle = KxPlatform::setIdleTime(idle);
    ASSERT_TRUE(install.writeAppKey("velka-test"));
    ASSERT_TRUE(hub()->init("VelkaConnect", "Velka", "2.3.4"));
    hub()->SetLocalizer(&localizer);
    settings = hub()->getSystemSettings();
    settings->setMsgSessionKey(QStringLiteral("VelkaTestKey0001"));
    CHttpClient::setCaBundlePath(s_ca->caPath());

    CLocalFixture fixture;
    ASSERT_TRUE(fixture.loadJson(fixtureJson()));
    CLocalServerOptions options;
    options.tlsCertPath = s_ca->serverCertPath();
    options.tlsKeyPath = s_ca->serverKeyPath();
    servers = std::make_unique<CLocalServerSet>();
    QString error;
    ASSERT_TRUE(servers->start(fixture, options, &error)) << error.toStdString();
    settings->setMsgServers(
        { new CServerInfo(QStringLiteral("127.0.0.1"), servers->imServer()->port()) });
    const QString web = servers->httpServer()->httpsUrl(QString());
    settings->setUserActionServerUrl(web + QStringLiteral("/kafka-producer/actions/sendmsg"));
    hub()->setLoginHrefServerURL(web + QStringLiteral("/mam-api"));

    CIMEventBus *bus = CIMEventBus::GetInstance();
    bus->setDispatchInterval(5);
    bus->startEventBus();
    events = std::make_unique<EventLog>();
    dispatcher = CIMCommandHandler::GetInstance();
    dispatcher->setTickInterval(10);
    CIMMsgSession *session = dispatcher->getMsgSession();
    session->setTickInterval(5);
    session->setConnectTimeout(2000);
    session->setSilenceTimeout(1000000000); // the fake clock jumps
    handlers();
}

void UserTest::TearDown()
{
    CIMCommandHandler::Release();
    CIMBussHandlers::Release();
    events.reset();
    servers.reset();
    CIMModels::Release();
    CIMEventBus::Release();
    CHttpClient::setCaBundlePath(QString());
    KxPlatform::setIdleTime(previousIdle);
    KxPlatform::setNetworkState(previousNetwork);
}

void UserTest::login(const char *user, const char *password)
{
    const int before = events->all<CIMLoginResultEvent>().size();
    const int records = service()->usageRecords().size();
    handlers()->GetConnectHandler()->Login(user, password);
    ASSERT_TRUE(events->waitFor<CIMLoginResultEvent>(before + 1));
    ASSERT_EQ(events->last<CIMLoginResultEvent>().getErrorCode(), 0);
    // The follow-ups ran in the same pass as the result: the usage record is on its way.
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return service()->usageRecords().size() > records; }));
}

QList<LocalHttpServer::Request> UserTest::requestsTo(const QString &path) const
{
    QList<LocalHttpServer::Request> out;
    for (const LocalHttpServer::Request &r : servers->httpServer()->requests())
        if (r.path == path)
            out.append(r);
    return out;
}

} // namespace usertest
