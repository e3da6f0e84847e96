#include "KxClientCoreTest.h"

#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "resources/KxClientResources.h"
#include "runtime/CIMEventBus.h"
#include "teams/CTeamMemberParam.h"

#include <QCoreApplication>
#include <QFile>

namespace kxclienttest {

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

void ClientCoreTest::startClient(const char *fixtureJson, const char *user, const char *password)
{
    startCore(fixtureJson);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(installTranslations(programDir()));
    ASSERT_TRUE(QFile::link(emotionPicturesDir(), programDir() + QStringLiteral("/emotion")));
    Localizer *localizer = Localizer::GetInstance();
    localizer->SetLanguage(Localizer::English);
    ASSERT_TRUE(localizer->InitApplication(QCoreApplication::instance()));
    // The directory is not under test: message events wait only for the team list.
    CIMEventBus::GetInstance()->setOrgFetchedCheck([] { return true; });
    KxInitClientResources();
    signIn(user, password);
}

void ClientCoreTest::TearDown()
{
    Localizer::Release();
    kxtest::LocalCoreTest::TearDown();
}

bool ClientCoreTest::waitForMembers(const QString &teamId, int count)
{
    return kxtest::waitUntil(
        [&] {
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
    ASSERT_TRUE(waitForMembers(OPS, 8));
}

QString ClientCoreTest::programDir() const
{
    return install.folders()->applicationDir();
}

} // namespace kxclienttest
