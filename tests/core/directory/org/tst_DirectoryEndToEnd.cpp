// Sign in to the local server, fetch the roles, download and import a directory of realistic
// size, then query and search it, as the client does.
#include "DownloadTestSupport.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "directory/org/CIMSearchHistoryModel.h"
#include "directory/org/CIMSearchResultHandler.h"
#include "platform/fakes/FakeIdleTime.h"
#include "platform/fakes/FakeNetworkState.h"
#include "runtime/CServerInfo.h"
#include "session/command/CIMCommandHandler.h"
#include "session/net/CIMMsgSession.h"

#include <QJsonDocument>

using namespace orgtest;

namespace {

const char kFixture[] = R"({
  "enterprise": {"appKey": "velka-test"},
  "im": {"key": "VelkaTestKey0001"},
  "servers": {"user_server": {"ip": "127.0.0.1"}},
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-access-token-e2e",
     "secretKey": "alice-secret",
     "roles": [{"code": "CONTACT_USER_EXCLUDE", "value": "u000007"},
               {"code": "CONTACT_USER_HIDE", "value": "u000008"}]}
  ],
  "directory": {"generate": {"departments": 1000, "users": 20000}}
})";

class EndToEndTest : public DownloadTest
{
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        if (HasFatalFailure())
            return;
        previousNetwork = KxPlatform::setNetworkState(network);
        previousIdle = KxPlatform::setIdleTime(idle);
        settings->setMsgSessionKey(QStringLiteral("VelkaTestKey0001"));
        CLocalFixture serverFixture;
        ASSERT_TRUE(serverFixture.loadJson(kFixture));
        CLocalServerOptions options;
        options.tlsCertPath = ca->serverCertPath();
        options.tlsKeyPath = ca->serverKeyPath();
        QString error;
        ASSERT_TRUE(servers.start(serverFixture, options, &error)) << error.toStdString();
        settings->setMsgServers({ new CServerInfo(QStringLiteral("127.0.0.1"), servers.imServer()->port()) });
        CIMCommandHandler *dispatcher = CIMCommandHandler::GetInstance();
        dispatcher->setTickInterval(10);
        dispatcher->getMsgSession()->setTickInterval(5);
    }
    void TearDown() override
    {
        DownloadTest::TearDown();
        KxPlatform::setIdleTime(previousIdle);
        KxPlatform::setNetworkState(previousNetwork);
    }

    kxtest::FakeClock clock;
    std::shared_ptr<FakeNetworkState> network = std::make_shared<FakeNetworkState>(true);
    std::shared_ptr<FakeIdleTime> idle = std::make_shared<FakeIdleTime>(0);
    std::shared_ptr<INetworkState> previousNetwork;
    std::shared_ptr<IIdleTime> previousIdle;
    CLocalServerSet servers;
};

} // namespace

TEST_F(EndToEndTest, SignInImportsTheDirectoryAndAnswersQueriesAndSearches)
{
    kxtest::CoreDebugLines debug;
    kxtest::MessageCapture capture;
    kxtest::ClientDirectoryStart steps;
    // The client's order: the roles, then on their answer the refresh.
    registry->GetConnectHandler()->Login("alice", "alice-pass");
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->saved.size() == 1; }, 120000));
    ASSERT_TRUE(drainPools());
    capture.stop();
    EXPECT_EQ(steps.roleAnswers, 1);
    EXPECT_EQ(steps.lastRoleCode, 1);
    EXPECT_EQ(events->refreshed.size(), 1);
    EXPECT_EQ(events->refreshed[0].getErrorCode(), 0);
    EXPECT_EQ(events->saved[0].getErrorCode(), 0);
    EXPECT_EQ(roles->getUsersExclude(), QStringList { "u000007" });

    EXPECT_EQ(rows("tb_org_dept"), 1000);
    EXPECT_EQ(rows("tb_org_user"), 19999);
    // The hidden user is stored and findable; hiding changes no display flag.
    EXPECT_EQ(rows("tb_org_search"), 19999);

    // The access token went to the server in every request and never into the output.
    const QString output = capture.text();
    EXPECT_FALSE(output.contains(QStringLiteral("alice-access-token-e2e")));
    EXPECT_TRUE(output.contains(QStringLiteral("accessToken="))) << "the requests were logged";

    // Queries: the root under "0", its children in display order, users of one department.
    int tag = 0;
    org->fetchOrgGroup("0", &tag);
    org->fetchOrgGroup("1", &tag);
    org->fecthOrgUser("2", &tag);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return events->deptLists.size() == 2 && events->userLists.size() == 1; }, 20000));
    EXPECT_EQ(numbersOf(events->deptLists[0].getOrgDeptList()), QStringList { "1" });
    const QList<CIMOrgDeptParam> children = events->deptLists[1].getOrgDeptList();
    EXPECT_EQ(children.size(), 8);
    for (int i = 1; i < children.size(); ++i)
        EXPECT_LE(children[i - 1].displayId().toInt(), children[i].displayId().toInt());
    const QList<CIMOrgUserParam> deptUsers = events->userLists[0].getOrgUserList();
    EXPECT_FALSE(deptUsers.isEmpty());
    for (const CIMOrgUserParam &u : deptUsers) {
        EXPECT_EQ(u.departmentnumber(), QStringLiteral("2"));
        EXPECT_NE(u.empstatus(), QStringLiteral("4"));
        EXPECT_NE(u.uid(), QStringLiteral("u000008")) << "hidden users are not listed";
    }
    int members = 0;
    ASSERT_TRUE(org->getDeptTotalMemberCount("1", members));
    EXPECT_EQ(members, 19999);

    // Local search: an id, and a name by its Chinese first character, bounded by the caller.
    CIMSearchResultHandler *search = registry->GetSearchResultHandler();
    search->doSearch("u000123", 50, &tag);
    search->doSearch(QString::fromUtf8("张"), 5, &tag);
    search->doSearch("nobody-matches-this", 50, &tag);
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->searches.size() == 3; }, 20000));
    EXPECT_EQ(uidsOf(events->searches[0].getInfo().GetOrgResultObj()), QStringList { "u000123" });
    EXPECT_EQ(events->searches[0].getUserParam(), &tag);
    const QList<CIMOrgUserParam> named = events->searches[1].getInfo().GetOrgResultObj();
    EXPECT_EQ(named.size(), 5);
    for (const CIMOrgUserParam &u : named)
        EXPECT_TRUE(u.cn().startsWith(QString::fromUtf8("张"))) << u.cn().toStdString();
    EXPECT_EQ(events->searches[2].getInfo().GetSearchText(), QStringLiteral("nobody-matches-this"));
    EXPECT_TRUE(events->searches[2].getInfo().GetOrgResultObj().isEmpty());

    // The history keeps the newest ten keys of the user.
    CIMSearchHistoryModel *history = CIMModels::GetInstance()->getSearchHistoryModel();
    for (int i = 1; i <= 12; ++i)
        history->setSearchKey("alice", QStringLiteral("key%1").arg(i), SEARCHHISTORY_MODEL_TYPE_ORG);
    const QList<CIMSearchHistroyItem> newest
        = history->getSearchHistory("alice", QString(), SEARCHHISTORY_MODEL_TYPE_ORG);
    ASSERT_EQ(newest.size(), 10);
    EXPECT_EQ(newest.first().getSearchKey(), QStringLiteral("key12"));
    EXPECT_EQ(newest.last().getSearchKey(), QStringLiteral("key3"));

    // A second refresh that may keep the local directory downloads nothing: code 2.
    http.clearRequests();
    servers.httpServer()->clearRequests();
    ASSERT_TRUE(refresh(QString(), true, "again"));
    EXPECT_EQ(lastCode(), 2);
    EXPECT_EQ(events->saved.last().getUserParam(), QStringLiteral("again"));
    int packageRequests = 0;
    for (const LocalHttpServer::Request &r : servers.httpServer()->requests())
        packageRequests += r.path.contains(QLatin1String("/organization/")) ? 1 : 0;
    EXPECT_EQ(packageRequests, 0);
}
