#include "KxClientCoreTest.h"

#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "lifecycle/CIMPostLoginSteps.h"

#include <QCoreApplication>

namespace kxclienttest {

const char kClientFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}, "map_server": {}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token",
     "profile": {"uid": "alice", "name": "Alice Liddell"}, "sign": "first words"},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token",
     "profile": {"uid": "bob", "name": "Bob Builder"}},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token"}
  ],
  "teams": [
    {"team_id": "1000000000000001", "name": "Ops", "type": "group", "join_mode": "needVerify",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]},
    {"team_id": "1000000000000003", "name": "Other", "type": "group",
     "members": [{"account": "bob", "role": 1}]}
  ]
})";

ClientCoreTest::ClientCoreTest() = default;

ClientCoreTest::~ClientCoreTest() = default;

void ClientCoreTest::SetUp()
{
    startCore(fixtureJson());
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(installTranslations(install.folders()->applicationDir()));
    Localizer *localizer = Localizer::GetInstance();
    localizer->SetLanguage(Localizer::English);
    ASSERT_TRUE(localizer->InitApplication(QCoreApplication::instance()));
    m_postLogin = std::make_unique<CIMPostLoginSteps>();
    m_postLogin->setRunAfterLogin(true);
}

void ClientCoreTest::TearDown()
{
    // The directory's transfers end before the core does: none is cut off mid-way.
    kxtest::waitUntil([] { return CIMPostLoginSteps::isSettled(); }, 10000);
    m_postLogin.reset();
    Localizer::Release();
    kxtest::LocalCoreTest::TearDown();
}

void ClientCoreTest::login(const char *user, const char *password)
{
    signIn(user, password);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(kxtest::waitUntil(
        [this] { return m_postLogin->refreshes() > 0 && CIMPostLoginSteps::isSettled(); }, 10000))
        << "the directory's first refresh after the sign-in did not end";
}

CLocalTeamServer &ClientCoreTest::teamServer() const
{
    return servers->imServer()->teams();
}

bool ClientCoreTest::isTeamMember(const QString &teamId, const QString &user) const
{
    CLocalTeamServer &teams = teamServer();
    CLocalTeamServer::Team *team = teams.team(teamId);
    return team && teams.member(*team, user) != nullptr;
}

} // namespace kxclienttest
