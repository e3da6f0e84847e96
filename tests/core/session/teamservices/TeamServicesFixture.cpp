#include "TeamServicesFixture.h"

#include "LocalUserService.h"
#include "models/people/CIMGroupModel.h"
#include "platform/KxPlatform.h"
#include "runtime/CIMCmdErrorEvent.h"
#include "runtime/CIMEventBus.h"
#include "runtime/CServerInfo.h"
#include "session/command/CIMConnectHandler.h"
#include "session/command/CIMLoginResultEvent.h"
#include "session/http/CHttpClient.h"
#include "session/net/CIMMsgSession.h"
#include "session/teamservices/CAppTaskmngTaskCreatedEvent.h"
#include "teams/CTeamMemberParam.h"
#include "teams/TeamEvents.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace teamtest {

const char kTeamId[] = "1000000000000001";
const char kOtherTeamId[] = "1000000000000002";

namespace {

const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "profile": {"uid": "alice", "name": "Alice Liddell"}},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token",
     "profile": {"uid": "bob", "name": "Bob Builder"}}
  ]
})";

} // namespace

TestCertificateAuthority *TeamServicesTest::s_ca = nullptr;
QString TeamServicesTest::s_caError;

void EventLog::HandleEvent(CIMEvent *event)
{
    const auto found = m_copiers.find(event->GetEventType());
    if (found == m_copiers.end())
        return;
    if (std::shared_ptr<CIMEvent> e = found->second(event))
        m_events.push_back(e);
}

void TeamServicesTest::SetUpTestSuite()
{
    s_ca = new TestCertificateAuthority;
    if (!s_ca->create(&s_caError) && s_caError.isEmpty())
        s_caError = QStringLiteral("no CA");
}

void TeamServicesTest::TearDownTestSuite()
{
    delete s_ca;
    s_ca = nullptr;
}

void TeamServicesTest::SetUp()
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
    ASSERT_TRUE(fixture.loadJson(kFixture));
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
    events->record<CIMLoginResultEvent>(IMEVENT_LOGIN_RESULT);
    events->record<CIMCmdErrorEvent>(IMEVENT_CMD_ERROR);
    events->record<CIMGroupPortraitUploadedEvent>(IMEVENT_GROUP_PORTRAIT_UPLOADED);
    events->record<CIMGroupPortraitFetchedEvent>(IMEVENT_GROUP_PORTRAIT_FETCHED);
    events->record<CIMGroupBulletinAddedEvent>(IMEVENT_GROUP_BULLETIN_ADDED);
    events->record<CIMGroupBulletinUpdatedEvent>(IMEVENT_GROUP_BULLETIN_UPDATED);
    events->record<CIMGroupBulletinRemovedEvent>(IMEVENT_GROUP_BULLETIN_REMOVED);
    events->record<CIMGroupBulletinGetListEvent>(IMEVENT_GROUP_BULLETIN_GET_LIST);
    events->record<CIMGroupShareFileAddedEvent>(IMEVENT_GROUP_SHARE_FILE_ADDED);
    events->record<CIMGroupShareFileRemovedEvent>(IMEVENT_GROUP_SHARE_FILE_REMOVED);
    events->record<CIMGroupShareFileGetListEvent>(IMEVENT_GROUP_SHARE_FILE_GET_LIST);
    events->record<CAppTaskmngTaskCreatedEvent>(IMEVENT_APP_TASKMNG_TASK_CREATED);
    dispatcher = CIMCommandHandler::GetInstance();
    dispatcher->setTickInterval(10);
    CIMMsgSession *session = dispatcher->getMsgSession();
    session->setTickInterval(5);
    session->setConnectTimeout(2000);
    session->setSilenceTimeout(1000000000); // the fake clock jumps
    handlers();

    handlers()->GetConnectHandler()->Login("alice", "alice-pass");
    ASSERT_TRUE(events->waitFor<CIMLoginResultEvent>());
    ASSERT_EQ(events->last<CIMLoginResultEvent>().getErrorCode(), 0);
    // The sign-in's own follow-ups are answered before a test looks at what was sent.
    kxtest::spinFor(50);
}

void TeamServicesTest::TearDown()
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

void TeamServicesTest::addTeam(const QString &id, const QString &name,
                               const QString &announcement)
{
    CTeamParam team;
    team.setTeamId(id.toStdString());
    team.setName(name.toStdString());
    team.setOwner("alice");
    team.setAnnouncement(announcement.toStdString());
    hub()->GetGroupModel()->addGroup(team);
    QList<CTeamMemberParam> members;
    for (const char *account : { "alice", "bob" }) {
        CTeamMemberParam member;
        member.setTeamId(id.toStdString());
        member.setAccount(account);
        members.append(member);
    }
    hub()->GetGroupModel()->refreshGroupMembers(id, members);
}

CTeamParam TeamServicesTest::team(const QString &id) const
{
    CTeamParam out;
    hub()->GetGroupModel()->findGroupByID(id, out);
    return out;
}

QJsonObject TeamServicesTest::lastSent(const QString &cid) const
{
    QJsonObject found;
    for (CLocalImConnection *connection : servers->imServer()->connections()) {
        for (const QByteArray &text : connection->texts()) {
            const QJsonObject envelope = QJsonDocument::fromJson(text).object();
            if (envelope.value(QStringLiteral("cid")).toString() == cid)
                found = envelope.value(QStringLiteral("data")).toObject();
        }
    }
    return found;
}

void TeamServicesTest::answer(const QString &cid, const QJsonValue &data)
{
    servers->imServer()->setCommandReply(QStringLiteral("team"), cid,
                                         QJsonObject{ { QStringLiteral("data"), data } });
}

void TeamServicesTest::answerError(const QString &cid)
{
    servers->imServer()->setCommandReply(
        QStringLiteral("team"), cid,
        QJsonObject{ { QStringLiteral("err"),
                       QJsonObject{ { QStringLiteral("code"), 500 },
                                    { QStringLiteral("msg"), QStringLiteral("refused") } } } });
}

void TeamServicesTest::expire(int commandId)
{
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return servers->imServer()->lastConnection()
            && !servers->imServer()->lastConnection()->texts().isEmpty();
    }));
    kxtest::spinFor(30);
    clock.advanceMs(dispatcher->getCommandTimeout() + 1000);
    dispatcher->runTick();
    ASSERT_FALSE(dispatcher->isCommandPending(commandId));
}

bool TeamServicesTest::waitDone(int commandId) const
{
    return kxtest::waitUntil([&] { return !dispatcher->isCommandPending(commandId); });
}

QList<LocalHttpServer::Request> TeamServicesTest::requestsTo(const QString &pathStart) const
{
    QList<LocalHttpServer::Request> out;
    for (const LocalHttpServer::Request &r : servers->httpServer()->requests())
        if (r.path.startsWith(pathStart))
            out.append(r);
    return out;
}

} // namespace teamtest
