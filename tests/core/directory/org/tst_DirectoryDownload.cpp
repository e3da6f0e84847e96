// The directory download and import against the local server's user service.
#include "DownloadTestSupport.h"

#include "directory/package/COrgPackageReader.h"
#include "directory/pb/IM.OrgDept.pb.h"
#include "directory/pb/IM.OrgUser.pb.h"

#include <QDateTime>
#include <QDir>

using namespace orgtest;

TEST(LocalDirectory, PackagesReadBackThroughTheClientsReader)
{
    CLocalDirectory dir = CLocalDirectory::generate(3, 4);
    CLocalDirectory::Record negative;
    negative.texts.insert(1, "minus");
    negative.hasDisplayId = true;
    negative.displayId = -5;
    dir.addUser(negative);
    kxtest::TempDataRoot root;
    const QString zip = root.filePath("orgUser");
    ASSERT_TRUE(kxtest::writeFile(zip, dir.userPackage()));
    QList<IM::OrgUser::User *> users;
    bool complete = false;
    ASSERT_EQ(COrgPackageReader::GetInstance()->getDeptUser(users, zip, root.path(), &complete), 0);
    EXPECT_TRUE(complete);
    ASSERT_EQ(users.size(), 5);
    EXPECT_EQ(users[0]->uid(), "u000001");
    EXPECT_EQ(users[4]->displayid(), -5);
    qDeleteAll(users);

    ASSERT_TRUE(kxtest::writeFile(zip, dir.departmentPackage(3)));
    QList<IM::OrgDept::Dept *> depts;
    ASSERT_EQ(COrgPackageReader::GetInstance()->getDept(depts, zip, root.path(), &complete), 0);
    EXPECT_FALSE(complete);
    EXPECT_EQ(depts.size(), 2);
    qDeleteAll(depts);
    // The reader removed what it unpacked.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList { "orgUser" });
}

TEST_F(DownloadTest, FullRefreshImportsUnderTheRulesAndEndsWithCodeZero)
{
    roles->setUsersExclude({ "u000007" });
    ASSERT_TRUE(refresh(QString(), false, "first"));
    ASSERT_EQ(events->refreshed.size(), 1);
    EXPECT_EQ(events->refreshed[0].getErrorCode(), 0);
    EXPECT_EQ(events->refreshed[0].getUserParam(), QStringLiteral("first"));
    EXPECT_EQ(events->saved[0].getUserParam(), QStringLiteral("first"));
    EXPECT_EQ(lastCode(), 0);
    // 200 comes before 201.
    EXPECT_LT(events->types.indexOf(200), events->types.indexOf(201));
    EXPECT_EQ(rows("tb_org_dept"), 20);
    EXPECT_EQ(rows("tb_org_user"), 199);
    EXPECT_TRUE(column("select uid from tb_org_user where uid = 'u000007'").isEmpty());
    // The display flags were recomputed and the full-text index refilled after the write.
    EXPECT_EQ(rows("tb_org_search"), 199);
    EXPECT_TRUE(orgHandler()->getOrgFetched());
    EXPECT_FALSE(orgHandler()->isRefreshing());
    EXPECT_FALSE(QFileInfo::exists(CIMOrgHandler::incompleteMarkerPath()));
    // The import's collections are gone with the refresh.
    EXPECT_EQ(CIMOrgHandler::deptMapSize(), 0);
    EXPECT_EQ(CIMOrgHandler::userPoolSize(), 0);
    QList<CIMOrgUserParam> none;
    EXPECT_FALSE(orgHandler()->getUserCacheMap(none));

    // Ancestors were computed nearest first: department 20's parent is 3, whose parent is 1,
    // whose parent 0 is no department of the package (the walk ends after it).
    EXPECT_EQ(column("select parentDeptList from tb_org_dept where departmentNumber = '20'"),
        QStringList { ",3,1,0" });
    // Every full request went without a modify stamp, with the app key and the token.
    const QList<QUrlQuery> queries = packageQueries();
    ASSERT_EQ(queries.size(), 2);
    for (const QUrlQuery &q : queries) {
        EXPECT_EQ(q.queryItemValue("appKey"), QStringLiteral("velka-test"));
        EXPECT_EQ(q.queryItemValue("accessToken"), QStringLiteral("alice-access-token"));
        EXPECT_FALSE(q.hasQueryItem("modifytimestamp"));
    }
}

TEST_F(DownloadTest, ARunningRefreshRefusesASecondOne)
{
    EXPECT_GT(orgHandler()->RefreshOrgGroup(QString(), REFRESH_ORG_ALL, false, "a"), 0);
    EXPECT_EQ(orgHandler()->RefreshOrgGroup(QString(), REFRESH_ORG_ALL, false, "b"), 0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->saved.size() == 1; }, 60000));
    ASSERT_TRUE(drainPools());
    EXPECT_EQ(events->saved[0].getUserParam(), QStringLiteral("a"));
    EXPECT_EQ(packageQueries().size(), 2);
}

TEST_F(DownloadTest, AUsableLocalDirectoryIsKeptOrUpdatedByStamp)
{
    ASSERT_TRUE(refresh(QString(), false));
    growOrgDb();
    // keepLocal with a usable org.db: no request at all, code 2 and the caller's text.
    http.clearRequests();
    ASSERT_TRUE(refresh(QString(), true, "kept"));
    EXPECT_EQ(lastCode(), 2);
    EXPECT_EQ(events->refreshed.last().getUserParam(), QStringLiteral("kept"));
    EXPECT_TRUE(packageQueries().isEmpty());

    // An update since a stamp: the packages are saved, not read; the tables stay.
    const QString stamp = QStringLiteral("2016-01-02 03:04:05");
    ASSERT_TRUE(refresh(stamp, false, "update"));
    EXPECT_EQ(lastCode(), 0);
    const QString seconds = QString::number(
        QDateTime::fromString(stamp, "yyyy-MM-dd hh:mm:ss").toSecsSinceEpoch());
    const QList<QUrlQuery> queries = packageQueries();
    ASSERT_EQ(queries.size(), 2);
    for (const QUrlQuery &q : queries)
        EXPECT_EQ(q.queryItemValue("modifytimestamp"), seconds);
    const QString dir = db()->getDbDir();
    EXPECT_TRUE(QFileInfo::exists(dir + "deptUpdate"));
    EXPECT_TRUE(QFileInfo::exists(dir + "userUpdate"));
    EXPECT_EQ(rows("tb_org_user"), 200);

    // A stamp that does not parse asks for everything since the end of time.
    ASSERT_TRUE(refresh(QStringLiteral("yesterday"), false));
    EXPECT_EQ(packageQueries().last().queryItemValue("modifytimestamp"), QStringLiteral("4294967295"));
}

TEST_F(DownloadTest, AnExpiryHeaderStartsOneFullRefreshAndNoMore)
{
    // Both replies of the first refresh report expiry: one full refresh follows and succeeds.
    service->setExpiredAnswers(2);
    ASSERT_TRUE(refresh(QString(), false, "caller"));
    EXPECT_EQ(events->saved.size(), 1);
    EXPECT_EQ(lastCode(), 0);
    EXPECT_EQ(packageQueries().size(), 4);
    EXPECT_EQ(rows("tb_org_user"), 200);

    // A server that reports expiry every time: the restart's expiry ends the refresh.
    service->setExpiredAnswers(-1);
    http.clearRequests();
    ASSERT_TRUE(refresh(QString(), false));
    EXPECT_EQ(lastCode(), 200);
    EXPECT_EQ(packageQueries().size(), 4);
    EXPECT_FALSE(orgHandler()->isRefreshing());
    // The stored directory was left alone.
    EXPECT_EQ(rows("tb_org_user"), 200);
}

TEST_F(DownloadTest, ARefusedRequestEndsTheRefreshWithCode200)
{
    service->setRefused(true);
    ASSERT_TRUE(refresh(QString(), false, "mine"));
    EXPECT_EQ(events->refreshed.last().getErrorCode(), 200);
    EXPECT_EQ(lastCode(), 200);
    EXPECT_TRUE(events->saved.last().getUserParam().isEmpty());
    EXPECT_TRUE(orgHandler()->getOrgFetched());
    // The late reply of the other request does not pair with the next refresh's.
    service->setRefused(false);
    ASSERT_TRUE(refresh(QString(), false, "next"));
    EXPECT_EQ(lastCode(), 0);
    EXPECT_EQ(rows("tb_org_user"), 200);
}

TEST_F(DownloadTest, ADamagedRecordKeepsTheRecordsBeforeItAndTheNextRefreshIsFull)
{
    service->setDamagedRecord("orgs", 3);
    ASSERT_TRUE(refresh(QString(), false));
    EXPECT_EQ(lastCode(), 0);
    EXPECT_EQ(column("select departmentNumber from tb_org_dept order by rowid"),
        (QStringList { "1", "2" }));
    ASSERT_TRUE(QFileInfo::exists(CIMOrgHandler::incompleteMarkerPath()));

    // With the marker a stamp does not turn the next refresh into an update.
    growOrgDb();
    service->setDamagedRecord("orgs", 0);
    http.clearRequests();
    ASSERT_TRUE(refresh(QStringLiteral("2016-01-02 03:04:05"), true));
    EXPECT_EQ(lastCode(), 0);
    for (const QUrlQuery &q : packageQueries())
        EXPECT_FALSE(q.hasQueryItem("modifytimestamp"));
    EXPECT_EQ(rows("tb_org_dept"), 20);
    EXPECT_FALSE(QFileInfo::exists(CIMOrgHandler::incompleteMarkerPath()));
}

TEST_F(DownloadTest, AnUnreadablePackageKeepsTheStoredDirectoryAndEndsWithCode200)
{
    ASSERT_TRUE(refresh(QString(), false));
    ASSERT_EQ(rows("tb_org_user"), 200);
    // Its first record is damaged: nothing usable.
    service->setDamagedRecord("emps", 1);
    ASSERT_TRUE(refresh(QString(), false));
    EXPECT_EQ(lastCode(), 200);
    EXPECT_EQ(rows("tb_org_user"), 200);
    EXPECT_EQ(rows("tb_org_dept"), 20);
    EXPECT_TRUE(QFileInfo::exists(CIMOrgHandler::incompleteMarkerPath()));
}

TEST_F(DownloadTest, DepartmentRulesDecideWhichDepartmentsAndUsersAreStored)
{
    // 1 has children 2..9; 3 has 18..20 below it. Including 3 stores its ancestors too.
    roles->setDeptsInclude({ "3" });
    roles->setDeptsExclude({ "19" });
    roles->setUsersInclude({ "u000001" });
    ASSERT_TRUE(refresh(QString(), false));
    EXPECT_EQ(column("select departmentNumber from tb_org_dept order by rowid"),
        (QStringList { "1", "3", "18", "20" }));
    // Department 1 is stored only as the path to 3: its own users are not, unless included.
    const QString u1dept = column("select departmentnumber from tb_org_user where uid = 'u000001'")
                               .value(0);
    EXPECT_FALSE(u1dept.isEmpty());
    EXPECT_EQ(column("select count(*) from tb_org_user where departmentnumber = '1' and uid <> "
                     "'u000001'"),
        QStringList { "0" });
    // Users of a department the import dropped count as in a visible one and are stored, but
    // the display flags keep them out of the text search: only the users of 3, 18 and 20 (and
    // the included one) are findable.
    EXPECT_GT(rows("tb_org_user where departmentnumber = '19'"), 0);
    EXPECT_GT(rows("tb_org_user where departmentnumber = '5'"), 0);
    const int findable = rows("tb_org_user where departmentnumber in ('3', '18', '20') or uid = "
                              "'u000001'");
    EXPECT_EQ(rows("tb_org_search"), findable);
    EXPECT_EQ(rows("tb_org_user where dispFlag = 1"), findable);
}

TEST_F(DownloadTest, AnotherAppKeyIsJoinedToTheUserId)
{
    CLocalDirectory dir = CLocalDirectory::generate(1, 0);
    for (const char *key : { "", "velka-test", "partner" }) {
        CLocalDirectory::Record user;
        user.texts.insert(1, QByteArray("id-") + (*key ? key : "none"));
        user.texts.insert(6, "1");
        user.texts.insert(24, key);
        dir.addUser(user);
    }
    CLocalDirectory::Record negative;
    negative.texts.insert(1, "id-minus");
    negative.texts.insert(3, QByteArray("威尔卡"));
    negative.texts.insert(6, "1");
    negative.hasDisplayId = true;
    negative.displayId = -5;
    dir.addUser(negative);
    service->setDirectory(dir);
    ASSERT_TRUE(refresh(QString(), false));
    EXPECT_EQ(column("select uid from tb_org_user order by rowid"),
        (QStringList { "id-none", "id-velka-test", "id-partner@partner", "id-minus" }));
    // A user without a display order gets 0, a negative one keeps its sign; the pooled texts
    // are written as they came.
    EXPECT_EQ(column("select displayId from tb_org_user where uid = 'id-none'"), QStringList { "0" });
    EXPECT_EQ(column("select displayId || companyname || departmentnumber from tb_org_user where "
                     "uid = 'id-minus'"),
        QStringList { QString::fromUtf8("-5威尔卡1") });
}

TEST_F(DownloadTest, TheAccessListComesFromTheUsersFixtureRoles)
{
    CIMPostLoginSteps steps;
    const QString sync = CIMPostLoginSteps::roleUserParam(CIMPostLoginSteps::ROLES_BY_USER);
    EXPECT_EQ(sync, QStringLiteral("role_org_get_flat&&0"));
    steps.requestRoles(CIMPostLoginSteps::ROLES_BY_USER);
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->roles.size() == 1; }, 20000));
    EXPECT_EQ(events->roles[0].getErrorCode(), 1);
    EXPECT_EQ(events->roles[0].getUserParam(), sync);
    EXPECT_EQ(events->roles[0].getType(), 1);
    EXPECT_EQ(roles->getUsersExclude(), QStringList { "u000007" });
    EXPECT_TRUE(CIMModels::GetInstance()->isOrgRoleChanged());
    EXPECT_TRUE(QFileInfo::exists(CIMRoleModel::filePath()));
    // The answer started a refresh (without keeping the local directory: the user asked for
    // it); its import cleared the changed flag.
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->saved.size() == 1; }, 60000));
    ASSERT_TRUE(drainPools());
    EXPECT_FALSE(CIMModels::GetInstance()->isOrgRoleChanged());
    EXPECT_EQ(rows("tb_org_user"), 199);

    // The same rules again: no file write, the flag stays clear.
    ASSERT_TRUE(QFile::remove(CIMRoleModel::filePath()));
    steps.requestRoles(CIMPostLoginSteps::ROLES_BY_USER);
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->roles.size() == 2; }, 20000));
    EXPECT_FALSE(QFileInfo::exists(CIMRoleModel::filePath()));
    EXPECT_FALSE(CIMModels::GetInstance()->isOrgRoleChanged());

    // A wrong token is refused: the request fails, the rules stay, the error event names it.
    settings->setMapAccessToken(QStringLiteral("stolen"));
    steps.requestRoles(CIMPostLoginSteps::ROLES_AT_START);
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->errors.size() == 1; }, 20000));
    EXPECT_EQ(events->errors[0].getCommandType(), 1100);
    EXPECT_EQ(events->errors[0].getUserParam(), "role_org_get_flat&&1");
    EXPECT_EQ(roles->getUsersExclude(), QStringList { "u000007" });
    EXPECT_EQ(events->roles.size(), 2);
}

TEST_F(DownloadTest, TextsThatAreNotUtf8AreStoredAsTheyRead)
{
    CLocalDirectory dir = CLocalDirectory::generate(1, 0);
    const QByteArray broken("Na\xff me\xc3", 7);
    CLocalDirectory::Record user;
    user.texts.insert(1, "broken");
    user.texts.insert(2, broken); // cn
    user.texts.insert(3, broken); // companyname, pooled
    user.texts.insert(6, "1");
    dir.addUser(user);
    service->setDirectory(dir);
    kxtest::MessageCapture capture;
    ASSERT_TRUE(refresh(QString(), false));
    capture.stop();
    EXPECT_EQ(lastCode(), 0);
    const QString read = QString::fromUtf8(broken);
    EXPECT_EQ(column("select cn from tb_org_user where uid = 'broken'"), QStringList { read });
    EXPECT_EQ(column("select companyname from tb_org_user where uid = 'broken'"), QStringList { read });
    // The stored bytes are the text's own UTF-8.
    EXPECT_EQ(column("select hex(cn) from tb_org_user where uid = 'broken'"),
        QStringList { QString::fromLatin1(read.toUtf8().toHex().toUpper()) });
    EXPECT_TRUE(capture.text().contains(QLatin1String("broken"))) << "the user is named in the log";
}
