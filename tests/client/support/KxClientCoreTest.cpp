#include "KxClientCoreTest.h"

#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CIMEventBus.h"
#include "teams/CTeamMemberParam.h"

#include <QCoreApplication>
#include <QFile>

namespace kxclienttest {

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
    signIn(user, password);
}

void ClientCoreTest::TearDown()
{
    Localizer::Release();
    kxtest::LocalCoreTest::TearDown();
}

bool ClientCoreTest::waitForMembers(const QString &teamId, int count)
{
    return kxtest::waitUntil([&] {
        QList<CTeamMemberParam> members;
        CIMGroupModel *groups = hub()->GetGroupModel();
        return groups && groups->getGroupMembers(teamId, members) >= 0
            && members.size() >= count;
    });
}

QString ClientCoreTest::programDir() const
{
    return install.folders()->applicationDir();
}

} // namespace kxclienttest
