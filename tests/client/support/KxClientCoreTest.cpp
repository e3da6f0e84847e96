/*
 * Puts up the client's core inside the test process against a local server, adds the client's
 * translations, emoji pictures and English localizer, and signs users in. The fatal ASSERT macros
 * return from their own function alone, so a method that builds on another checks HasFatalFailure
 * before it goes on. runPostLoginSteps has to come before login, which waits for the directory
 * only when those steps exist. TearDown ends the steps first, then the localizer, then the core.
 * startSsoService stands apart: it needs no core and runs its servers on a thread of their own.
 */
#include "KxClientCoreTest.h"

#include "KxServerThread.h"
#include "LocalHttpServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "LocalSsoService.h"
#include "TestCertificateAuthority.h"
#include "foundation/Localizer.h"
#include "lifecycle/CIMPostLoginSteps.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "resources/KxClientResources.h"
#include "runtime/CIMEventBus.h"
#include "teams/CTeamMemberParam.h"

#include <QCoreApplication>
#include <QFile>

namespace kxclienttest {

// Only alice, bob and carol are users here; dave to hank exist just as members of Ops. The ids are
// repeated in OPS and CHAT (16 and 17 digits), and signInToTeams counts on the eight members, so
// these change together.
const char kTeamFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-token"},
    {"username": "bob", "password": "bob-pass", "accessToken": "bob-token"},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token"}
  ],
  "teams": [
    {"team_id": "1000000000000001", "name": "Ops", "type": "group",
     "members": [{"account": "alice", "role": 1}, {"account": "bob", "role": 2},
                 {"account": "carol"}, {"account": "dave"}, {"account": "erin"},
                 {"account": "frank"}, {"account": "gina"}, {"account": "hank"}]},
    {"team_id": "10000000000000002", "name": "Chat", "type": "discussion",
     "members": [{"account": "alice", "role": 1}, {"account": "bob"}]}
  ]
})";

// bob is in both teams and alice in Ops alone, which gives tests a team she is outside of. The ids
// are repeated in TEAM_OPS and TEAM_OTHER.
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

// Defined here because the header only forward-declares CIMPostLoginSteps, and the unique_ptr
// needs the complete type.
ClientCoreTest::ClientCoreTest() = default;

ClientCoreTest::~ClientCoreTest() = default;

void ClientCoreTest::startClientCore(const char *fixtureJson)
{
    startCore(fixtureJson);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(installTranslations(programDir()));
    // QFile::link fails when the name is already there, so this needs a program folder without an
    // emotion entry.
    ASSERT_TRUE(QFile::link(emotionPicturesDir(), programDir() + QStringLiteral("/emotion")));
    Localizer *localizer = Localizer::GetInstance();
    localizer->SetLanguage(Localizer::English);
    ASSERT_TRUE(localizer->InitApplication(QCoreApplication::instance()));
    // The directory is not under test: message events wait only for the team list.
    CIMEventBus::GetInstance()->setOrgFetchedCheck([] { return true; });
    KxInitClientResources();
}

void ClientCoreTest::startClient(const char *fixtureJson, const char *user, const char *password)
{
    startClientCore(fixtureJson);
    if (HasFatalFailure())
        return;
    signIn(user, password);
}

namespace {
// A bound against hangs, not a measure: a test's own directory of 20,000 users takes a good
// while to import under the sanitizers on a busy machine.
constexpr int kPostLoginBoundMs = 120000;
} // namespace

void ClientCoreTest::TearDown()
{
    // The wait's result is not asserted: after kPostLoginBoundMs the teardown goes on either way.
    if (m_postLogin) {
        // The directory's transfers end before the core does: none is cut off mid-way.
        kxtest::waitUntil([] { return CIMPostLoginSteps::isSettled(); }, kPostLoginBoundMs);
        m_postLogin.reset();
    }
    Localizer::Release();
    kxtest::LocalCoreTest::TearDown();
}

void ClientCoreTest::runPostLoginSteps()
{
    m_postLogin = std::make_unique<CIMPostLoginSteps>();
    m_postLogin->setRunAfterLogin(true);
}

void ClientCoreTest::login(const char *user, const char *password)
{
    signIn(user, password);
    if (HasFatalFailure() || !m_postLogin)
        return;
    // Being settled is not enough, as it may hold before the first refresh has begun; the refresh
    // count shows that one took place.
    ASSERT_TRUE(kxtest::waitUntil(
        [this] { return m_postLogin->refreshes() > 0 && CIMPostLoginSteps::isSettled(); },
        kPostLoginBoundMs))
        << "the directory's first refresh after the sign-in did not end";
}

bool ClientCoreTest::waitForMembers(const QString &teamId, int count)
{
    return kxtest::waitUntil(
        [&] {
            // The list is made anew for each poll, so members of an earlier poll are not counted
            // twice. No group model yet, or a negative result, means "keep waiting"; more members
            // than asked for also pass.
            QList<CTeamMemberParam> members;
            CIMGroupModel *groups = hub()->GetGroupModel();
            return groups && groups->getGroupMembers(teamId, members) >= 0
                && members.size() >= count;
        },
        20000);
}

void ClientCoreTest::signInToTeams(const char *user, const char *password)
{
    startClient(kTeamFixture, user, password);
    if (HasFatalFailure())
        return;
    // Eight is the whole member list of Ops in kTeamFixture: alice, bob and six without a role.
    ASSERT_TRUE(waitForMembers(OPS, 8));
}

QString ClientCoreTest::programDir() const
{
    return install.folders()->applicationDir();
}

CLocalTeamServer &ClientCoreTest::teamServer() const
{
    return servers->imServer()->teams();
}

// Asks the server's own records, where waitForMembers asks the client's model. An unknown team
// gives false.
bool ClientCoreTest::isTeamMember(const QString &teamId, const QString &user) const
{
    CLocalTeamServer &teams = teamServer();
    CLocalTeamServer::Team *team = teams.team(teamId);
    return team && teams.member(*team, user) != nullptr;
}

bool startSsoService(kxtest::ServerThread &thread, const char *fixtureJson, QString *httpsUrl,
    QString *error, QString *httpUrl)
{
    const TestCertificateAuthority *ca = TestCertificateAuthority::shared(error);
    if (!ca)
        return false;
    CLocalServerOptions options;
    options.tlsCertPath = ca->serverCertPath();
    options.tlsKeyPath = ca->serverKeyPath();
    if (!thread.start(fixtureJson, options, error))
        return false;
    // The URLs are read on the servers' thread and written through the caller's pointers, so this
    // relies on run() returning only once the lambda has ended. httpsUrl must not be null; httpUrl
    // may be.
    thread.run([&] {
        LocalHttpServer *http = thread.servers()->httpServer();
        const QString path = thread.servers()->ssoService()->path();
        *httpsUrl = http->httpsUrl(path);
        if (httpUrl)
            *httpUrl = http->httpUrl(path);
    });
    return true;
}

} // namespace kxclienttest
