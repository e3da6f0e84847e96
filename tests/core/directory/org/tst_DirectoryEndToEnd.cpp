// Sign in to the local server, fetch the roles, download and import a directory of realistic
// size, then query and search it, as the client does.
#include "DownloadTestSupport.h"
#include "KxPeerServer.h"
#include "LocalImServer.h"
#include "LocalServerSet.h"
#include "directory/org/CIMSearchHistoryModel.h"
#include "directory/db/tb_vcard_userTable.h"
#include "directory/org/CIMSearchResultHandler.h"
#include "LocalDirectoryService.h"
#include "LocalUserService.h"
#include "session/user/CIMUserHandler.h"
#include "platform/fakes/FakeIdleTime.h"
#include "platform/fakes/FakeNetworkState.h"
#include "runtime/CServerInfo.h"
#include "session/command/CIMCommandHandler.h"
#include "session/net/CIMMsgSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace orgtest;

namespace {

// The generated directory: 1,000 departments and 20,000 users, a realistic size; under the
// sanitizers, where the size shows nothing more, fewer users in the same departments.
const int kUsers = kxtest::kSanitized ? 3000 : 20000;
// One user is excluded by alice's roles.
const int kImported = kUsers - 1;
// The record of the user package that is damaged: a quarter in.
const int kDamaged = kUsers / 4 + 1;

// alice with a token, a key and roles of her own; a generated directory.
QByteArray directoryFixture()
{
    return QByteArray(R"({
  "users": [
    {"username": "alice", "password": "alice-pass", "accessToken": "alice-access-token-e2e",
     "secretKey": "alice-secret",
     "roles": [{"code": "CONTACT_USER_EXCLUDE", "value": "u000007"},
               {"code": "CONTACT_USER_HIDE", "value": "u000008"}]},
    {"username": "u000123", "password": "p123", "accessToken": "t123", "sign": "hello from 123"},
    {"username": "carol", "password": "carol-pass", "accessToken": "carol-token",
     "sign": "carol's sign", "profile": {"uid": "carol", "cn": "Carol", "mail": "carol@velka.test",
     "contactExtras": "{\"address\":\"Far away\"}"}}
  ],
  "directory": {"generate": {"departments": 1000, "users": USERS}}
})")
        .replace("USERS", QByteArray::number(kUsers));
}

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
        ASSERT_TRUE(serverFixture.loadJson(
            kxtest::peerFixtureWith(directoryFixture().constData()).constData()));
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

    // Signs in as the client does and waits for the end of the first refresh.
    bool signIn(const char *user = "alice", const char *password = "alice-pass")
    {
        steps = std::make_unique<CIMPostLoginSteps>();
        steps->setRunAfterLogin(true);
        registry->GetConnectHandler()->Login(user, password);
        return kxtest::waitUntil([&] { return events->saved.size() == 1; }, 120000) && drainPools();
    }
    // A role request (the user's asks for the whole directory, the start-up one keeps a usable
    // local one) and the end of the refresh it starts.
    bool rolesAndRefresh(CIMPostLoginSteps::ROLE_REQUEST kind)
    {
        const int before = events->saved.size();
        steps->requestRoles(kind);
        return kxtest::waitUntil([&] { return events->saved.size() > before; }, 120000)
            && drainPools();
    }
    int packageRequests(const char *kind) const
    {
        return servers.directoryService()->packageRequests(
            QStringLiteral("/imm-api/apiv2/organization/") + QLatin1String(kind));
    }
    // The answer of one question of the organisation model.
    template <class List, class Fetch> List await(List &answers, Fetch fetch)
    {
        const int before = answers.size();
        int tag = 0;
        fetch(&tag);
        if (!kxtest::waitUntil([&] { return answers.size() > before; }, 20000))
            return List();
        return answers.mid(before);
    }
    QSet<QString> columnSet(const QString &sql) { return toSet(column(sql)); }
    static QSet<QString> toSet(const QStringList &list) { return QSet<QString>(list.begin(), list.end()); }

    std::unique_ptr<CIMPostLoginSteps> steps;
};

// The generated tree: department 1 is the root, department n > 1 lies under (n - 2) / 8 + 1.
int generatedParent(int n)
{
    return n == 1 ? 0 : (n - 2) / 8 + 1;
}

// The department and every one below it, of the generated 1,000.
QSet<QString> generatedSubtree(int top)
{
    QSet<QString> out { QString::number(top) };
    for (int n = 2; n <= 1000; ++n) {
        for (int p = generatedParent(n); p > 0; p = generatedParent(p)) {
            if (p == top) {
                out.insert(QString::number(n));
                break;
            }
        }
    }
    return out;
}

QString inList(const QSet<QString> &numbers)
{
    QStringList quoted;
    for (const QString &n : numbers)
        quoted << "'" + n + "'";
    return "(" + quoted.join(',') + ")";
}

} // namespace

TEST_F(EndToEndTest, SignInImportsTheDirectoryAndAnswersQueriesAndSearches)
{
    kxtest::CoreDebugLines debug;
    kxtest::MessageCapture capture;
    CIMPostLoginSteps steps;
    steps.setRunAfterLogin(true);
    // The client's order: the roles, then on their answer the refresh.
    registry->GetConnectHandler()->Login("alice", "alice-pass");
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->saved.size() == 1; }, 120000));
    ASSERT_TRUE(drainPools());
    capture.stop();
    EXPECT_EQ(steps.roleAnswers(), 1);
    EXPECT_EQ(steps.lastRoleCode(), 1);
    EXPECT_EQ(events->refreshed.size(), 1);
    EXPECT_EQ(events->refreshed[0].getErrorCode(), 0);
    EXPECT_EQ(events->saved[0].getErrorCode(), 0);
    EXPECT_EQ(roles->getUsersExclude(), QStringList { "u000007" });

    EXPECT_EQ(rows("tb_org_dept"), 1000);
    EXPECT_EQ(rows("tb_org_user"), kImported);
    // The hidden user is stored and findable; hiding changes no display flag.
    EXPECT_EQ(rows("tb_org_search"), kImported);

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
    EXPECT_EQ(members, kImported);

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

TEST_F(EndToEndTest, AnExpiredOrDamagedDirectoryIsFetchedWholeAgain)
{
    // Both replies of the first refresh report expiry: one full refresh follows, no more.
    servers.directoryService()->setExpiredAnswers(2);
    ASSERT_TRUE(signIn());
    EXPECT_EQ(events->saved.size(), 1);
    EXPECT_EQ(events->saved[0].getErrorCode(), 0);
    EXPECT_EQ(packageRequests("orgs"), 2);
    EXPECT_EQ(packageRequests("emps"), 2);
    EXPECT_EQ(rows("tb_org_dept"), 1000);
    EXPECT_EQ(rows("tb_org_user"), kImported);

    // The user package is damaged a quarter in: the users before it are stored (but the
    // excluded one) and the directory is marked incomplete.
    servers.directoryService()->setDamagedRecord("emps", kDamaged);
    ASSERT_TRUE(rolesAndRefresh(CIMPostLoginSteps::ROLES_BY_USER));
    EXPECT_EQ(lastCode(), 0);
    EXPECT_EQ(rows("tb_org_user"), kDamaged - 2);
    EXPECT_EQ(rows("tb_org_search"), kDamaged - 2);
    EXPECT_EQ(column("select max(uid) from tb_org_user"),
        QStringList { QStringLiteral("u%1").arg(kDamaged - 1, 6, 10, QLatin1Char('0')) });
    EXPECT_TRUE(QFileInfo::exists(CIMOrgHandler::incompleteMarkerPath()));

    // So the main window's refresh, which would keep a usable local directory, downloads it all.
    servers.directoryService()->setDamagedRecord("emps", 0);
    servers.httpServer()->clearRequests();
    ASSERT_TRUE(rolesAndRefresh(CIMPostLoginSteps::ROLES_AT_START));
    EXPECT_EQ(lastCode(), 0);
    EXPECT_EQ(rows("tb_org_user"), kImported);
    EXPECT_FALSE(QFileInfo::exists(CIMOrgHandler::incompleteMarkerPath()));
    for (const LocalHttpServer::Request &r : servers.httpServer()->requests()) {
        if (r.path.contains(QLatin1String("/organization/"))) {
            EXPECT_FALSE(QUrlQuery(r.query).hasQueryItem("modifytimestamp")) << r.path.toStdString();
        }
    }

    // A department package damaged at its first record holds nothing usable: both tables stay.
    servers.directoryService()->setDamagedRecord("orgs", 1);
    ASSERT_TRUE(rolesAndRefresh(CIMPostLoginSteps::ROLES_BY_USER));
    EXPECT_EQ(lastCode(), 200);
    EXPECT_EQ(rows("tb_org_dept"), 1000);
    EXPECT_EQ(rows("tb_org_user"), kImported);
}

TEST_F(EndToEndTest, TheAccessListDecidesWhatIsStoredListedAndFound)
{
    // Department 12 included: it, what lies below it and the path to it (2, 1) are stored.
    QJsonArray included;
    included.append(QJsonObject { { "code", "CONTACT_DEPART_INCLUDE" }, { "value", "12" } });
    servers.directoryService()->setRoles("alice", included);
    ASSERT_TRUE(signIn());
    ASSERT_EQ(lastCode(), 0);
    EXPECT_EQ(roles->getDeptsInclude(), QStringList { "12" });
    const QSet<QString> below12 = generatedSubtree(12);
    ASSERT_EQ(below12.size(), 73);
    EXPECT_EQ(columnSet("select departmentNumber from tb_org_dept"),
        below12 + QSet<QString>({ "1", "2" }));
    // The tree lists the path to 12, then 12's children; 16 and its child 123 are not shown.
    const auto groups = [&](const QString &number) {
        return await(events->deptLists, [&](void *tag) { org->fetchOrgGroup(number, tag); });
    };
    QList<CIMOrgGetDeptListEvent> answer = groups("1");
    ASSERT_EQ(answer.size(), 1);
    EXPECT_EQ(numbersOf(answer[0].getOrgDeptList()), QStringList { "2" });
    answer = groups("2");
    ASSERT_EQ(answer.size(), 1);
    EXPECT_EQ(numbersOf(answer[0].getOrgDeptList()), QStringList { "12" });
    answer = groups("12");
    ASSERT_EQ(answer.size(), 1);
    EXPECT_EQ(toSet(numbersOf(answer[0].getOrgDeptList())),
        (QSet<QString> { "90", "91", "92", "93", "94", "95", "96", "97" }));
    answer = groups("16");
    ASSERT_EQ(answer.size(), 1);
    EXPECT_EQ(answer[0].getErrorCode(), 200);
    // Only the users below 12 are findable; 12 matches whole numbers, so the users of 978
    // (under 123) are stored but not findable.
    EXPECT_EQ(rows("tb_org_search"), rows("tb_org_user where departmentnumber in " + inList(below12)));
    EXPECT_EQ(rows("tb_org_user where dispFlag = 1 and departmentnumber not in " + inList(below12)), 0);
    EXPECT_GT(rows("tb_org_user where departmentnumber = '978'"), 0);
    // The member count applies no rule.
    int members = 0;
    ASSERT_TRUE(org->getDeptTotalMemberCount("12", members));
    EXPECT_EQ(members, rows("tb_org_user where departmentnumber in " + inList(below12)));

    // Department 2 excluded, 3 hidden, one user of 10 (below 2) included.
    const QString outsider = column("select uid from tb_org_user where departmentnumber = '10' "
                                    "and empstatus = '1' order by uid limit 1")
                                 .value(0);
    ASSERT_FALSE(outsider.isEmpty());
    QJsonArray rules;
    rules.append(QJsonObject { { "code", "CONTACT_DEPART_EXCLUDE" }, { "value", "2" } });
    rules.append(QJsonObject { { "code", "CONTACT_DEPART_HIDE" }, { "value", "3" } });
    rules.append(QJsonObject { { "code", "CONTACT_USER_INCLUDE" }, { "value", outsider } });
    servers.directoryService()->setRoles("alice", rules);
    ASSERT_TRUE(rolesAndRefresh(CIMPostLoginSteps::ROLES_BY_USER));
    ASSERT_EQ(lastCode(), 0);
    const QSet<QString> below2 = generatedSubtree(2);
    // The import drops what is excluded; hiding is the tree's business.
    EXPECT_EQ(rows("tb_org_dept"), 1000 - below2.size());
    EXPECT_EQ(rows("tb_org_dept where departmentNumber = '3'"), 1);
    answer = groups("1");
    ASSERT_EQ(answer.size(), 1);
    EXPECT_EQ(toSet(numbersOf(answer[0].getOrgDeptList())),
        (QSet<QString> { "4", "5", "6", "7", "8", "9" }));
    // The included user of an excluded department is a role user and findable, the other users
    // of the excluded department are not; a user of the hidden department stays findable.
    const QList<CIMOrgRoleGetUsersEvent> roleUsers
        = await(events->roleUsers, [&](void *tag) { org->fetchRoleUsers(tag); });
    ASSERT_EQ(roleUsers.size(), 1);
    EXPECT_EQ(uidsOf(roleUsers[0].getOrgUserList()), QStringList { outsider });
    EXPECT_EQ(column("select dispFlag from tb_org_user where uid = '" + outsider + "'"),
        QStringList { "1" });
    EXPECT_GT(rows("tb_org_user where departmentnumber = '2'"), 0);
    EXPECT_EQ(rows("tb_org_user where dispFlag = 1 and departmentnumber = '2'"), 0);
    EXPECT_EQ(rows("tb_org_user where dispFlag = 0 and departmentnumber = '3'"), 0);
}

TEST_F(EndToEndTest, CardsAreFetchedFromTheDirectoryOrTheProfileAndCached)
{
    ASSERT_TRUE(signIn());
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    servers.httpServer()->clearRequests();
    // A directory user: the card from org.db with the sign of the extended profile; no
    // profile request.
    cards->fetchUserVCardInfo("u000123");
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->cards.size() == 1; }, 20000));
    ASSERT_EQ(events->cards[0].getErrorCode(), 0);
    ASSERT_EQ(events->cards[0].getUserInfo().size(), 1);
    const CIMVCardParam fetched = events->cards[0].getUserInfo()[0];
    EXPECT_EQ(fetched.uid(), QStringLiteral("u000123"));
    EXPECT_EQ(fetched.sign(), QStringLiteral("hello from 123"));
    EXPECT_EQ(fetched.en(), QStringLiteral("User 123"));
    EXPECT_EQ(fetched.workAddr(), QStringLiteral("Room 123"));
    EXPECT_EQ(fetched.departmentnumber(),
        column("select departmentnumber from tb_org_user where uid = 'u000123'").value(0));
    int profileRequests = 0;
    for (const LocalHttpServer::Request &r : servers.httpServer()->requests())
        profileRequests += r.path.endsWith(QLatin1String("/emp/getEmp")) ? 1 : 0;
    EXPECT_EQ(profileRequests, 0);

    // Someone the directory does not know: the card comes from the profile.
    cards->fetchUserVCardInfo("carol");
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->cards.size() == 2; }, 20000));
    ASSERT_EQ(events->cards[1].getUserInfo().size(), 1);
    EXPECT_EQ(events->cards[1].getUserInfo()[0].cn(), QStringLiteral("Carol"));
    EXPECT_EQ(events->cards[1].getUserInfo()[0].sign(), QStringLiteral("carol's sign"));
    EXPECT_EQ(events->cards[1].getUserInfo()[0].workAddr(), QStringLiteral("Far away"));

    // Both are cached and stored: the card file answers without the directory.
    for (const char *uid : { "u000123", "carol" }) {
        tb_vcard_userRecord row;
        EXPECT_TRUE(ImDbDatabase::getVCardInstance()->gettb_vcard_userTable()->selectByKey(uid, row))
            << uid;
        std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(uid, false));
        ASSERT_TRUE(card) << uid;
        EXPECT_FALSE(card->sign().isEmpty()) << uid;
    }
    // The hub's display names come from the cards.
    EXPECT_EQ(CIMModels::GetInstance()->getDisplayNameByJID("carol", JID_TYPE_USER),
        QStringLiteral("Carol"));
}

TEST_F(EndToEndTest, TheSignedInUsersCardFeedsTheUsageRecordAndTakesANewHeadPhoto)
{
    settings->setUserActionServerUrl(
        servers.httpServer()->httpsUrl(QString()) + QStringLiteral("/kafka-producer/actions/sendmsg"));
    ASSERT_TRUE(signIn("u000123", "p123"));
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo("u000123", true));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->photo().isEmpty());

    // The uploaded photo reaches the cached card.
    const QString picked = install.path() + QStringLiteral("/mine.png");
    ASSERT_TRUE(kxtest::writeFile(picked, "my new photo"));
    registry->GetUserHandler()->uploadPortrait("u000123", picked);
    ASSERT_TRUE(kxtest::waitUntil([&] {
        card.reset(cards->getUserVCardInfo("u000123", false));
        return card && !card->photo().isEmpty();
    }, 20000));
    EXPECT_EQ(kxtest::readFile(card->photo()), "my new photo");

    // The usage record of the logout names the user's department and position from the card.
    const QStringList facts = column("select departmentnumber || '|' || departmentname || '|' || "
                                     "position from tb_org_user where uid = 'u000123'");
    ASSERT_EQ(facts.size(), 1);
    const int before = servers.userService()->usageRecords().size();
    registry->GetConnectHandler()->LogOut();
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return servers.userService()->usageRecords().size() > before; }, 20000));
    const QJsonObject record = servers.userService()->usageRecords().last().value("record").toObject();
    EXPECT_EQ(record.value("action_type").toString(), "logout");
    EXPECT_EQ(record.value("user_dept_number").toString() + "|" + record.value("user_dept").toString()
            + "|" + record.value("user_post").toString(),
        facts[0]);
}
