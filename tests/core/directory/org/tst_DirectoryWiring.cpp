// How the directory is wired into the core: message events wait for the first refresh, an old
// org.db gets its full-text index back, and the refresh's own bookkeeping.
#include "DownloadTestSupport.h"
#include "models/people/CIMGroupModel.h"
#include "directory/db/tb_org_search_historyTable.h"
#include "directory/db/tb_versionTable.h"

#include <QDir>
#include <QHostAddress>
#include <QSqlDatabase>
#include <QTcpServer>

using namespace orgtest;

namespace {

// One message event, which waits in the bus until the core is ready.
class MessageEvents : public CIMEventHandler
{
public:
    MessageEvents() { subscribeEvent(IMEVENT_NEW_MESSAGE_GOT); }
    void HandleEvent(CIMEvent *) override { ++received; }
    int received = 0;
};

} // namespace

TEST_F(DownloadTest, MessageEventsWaitForTheFirstDirectoryRefresh)
{
    MessageEvents messages;
    // The team list is in (nobody signs in here): only the directory holds the event back.
    CIMModels::GetInstance()->GetGroupModel()->setGroupGot(true);
    CIMEventBus::GetInstance()->postEvent(new CIMEvent(IMEVENT_NEW_MESSAGE_GOT));
    // Other events overtake it: a role answer comes through meanwhile.
    CIMEventBus::GetInstance()->postEvent(new CIMRoleEvent());
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->roles.size() == 1; }));
    EXPECT_EQ(messages.received, 0);
    EXPECT_FALSE(CIMEventBus::GetInstance()->isOrgFetchedLatched());

    ASSERT_TRUE(refresh(QString(), false));
    ASSERT_TRUE(kxtest::waitUntil([&] { return messages.received == 1; }));
    EXPECT_TRUE(CIMEventBus::GetInstance()->isOrgFetchedLatched());
}

TEST_F(DownloadTest, OneKindRefreshesEndAfterTheirOneRequest)
{
    ASSERT_TRUE(refresh(QString(), false));
    const int before = packageQueries().size();
    orgHandler()->RefreshOrgGroup(QString(), REFRESH_ORG_USER, false, "users");
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->saved.size() == 2; }, 60000));
    ASSERT_TRUE(drainPools());
    EXPECT_EQ(lastCode(), 0);
    EXPECT_EQ(packageQueries().size(), before + 1);
    EXPECT_EQ(rows("tb_org_user"), 200);

    // Departments alone leave the users as they are.
    orgHandler()->RefreshOrgGroup(QString(), REFRESH_ORG_DEPT, false, "depts");
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->saved.size() == 3; }, 60000));
    ASSERT_TRUE(drainPools());
    EXPECT_EQ(lastCode(), 0);
    EXPECT_EQ(rows("tb_org_user"), 200);
    EXPECT_EQ(rows("tb_org_dept"), 20);
}

TEST_F(DownloadTest, TheCallersTextMayHoldTheSeparator)
{
    const QString text = QStringLiteral("a&_&_b&_&_");
    ASSERT_TRUE(refresh(QString(), false, text));
    EXPECT_EQ(lastCode(), 0);
    EXPECT_EQ(events->refreshed.last().getUserParam(), text);
    EXPECT_EQ(events->saved.last().getUserParam(), text);
}

TEST_F(DirectoryTest, AnOldOrgDbGetsItsFullTextIndexBackOnThePool)
{
    // A file of layout 1.1.3: users with their flags, no full-text table yet.
    CIMModels::GetInstance()->getUserAccount()->changeCurrentAccount("upgrader", QString(), 1);
    const QString path = CIMModels::GetInstance()->getUserHomePath() + "org.db";
    {
        ImDbDatabase layout;
        QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "old-orgdb");
        old.setDatabaseName(path);
        ASSERT_TRUE(old.open());
        QSqlQuery q(old);
        QString userTable = layout.gettb_org_userTable()->createStatement();
        ASSERT_TRUE(q.exec(layout.gettb_org_deptTable()->createStatement()));
        ASSERT_TRUE(q.exec(userTable));
        ASSERT_TRUE(q.exec(layout.gettb_org_search_historyTable()->createStatement()));
        ASSERT_TRUE(q.exec(layout.gettb_versionTable()->createStatement()));
        ASSERT_TRUE(q.exec("insert into tb_version (id, name, version) values (1, 'version', '1.1.3')"));
        ASSERT_TRUE(q.exec("insert into tb_org_user (uid, cn, dispFlag) values ('x', 'X', 1), "
                           "('y', 'Y', 1), ('z', 'Z', 0)"));
        old.close();
    }
    QSqlDatabase::removeDatabase("old-orgdb");
    ImDbDatabase *upgraded = kxdir::orgDatabase();
    ASSERT_EQ(upgraded->getDBPath(), path);
    ASSERT_TRUE(upgraded->init());
    ASSERT_TRUE(drainPools());
    EXPECT_EQ(column("select memberaccount from tb_org_search order by memberaccount"),
        (QStringList { "x", "y" }));
    EXPECT_EQ(column("select version from tb_version"), QStringList { "1.1.4" });
}

TEST_F(DownloadTest, ALoopInTheParentsEndsAtADepartmentSeen)
{
    CLocalDirectory dir;
    const auto dept = [&dir](const char *number, const char *parent) {
        CLocalDirectory::Record r;
        r.texts.insert(1, number);
        r.texts.insert(5, parent);
        dir.addDepartment(r);
    };
    dept("a", "b");
    dept("b", "c");
    dept("c", "a");
    dept("d", "d"); // its own parent: no ancestors
    service->setDirectory(dir);
    ASSERT_TRUE(refresh(QString(), false));
    EXPECT_EQ(lastCode(), 0);
    EXPECT_EQ(column("select parentDeptList from tb_org_dept where departmentNumber = 'a'"),
        QStringList { ",b,c" });
    EXPECT_EQ(column("select parentDeptList from tb_org_dept where departmentNumber = 'd'"),
        QStringList { "" });
    // The ancestor walk of the rules meets the loop too: a and the path to it are stored.
    roles->setDeptsInclude({ "a" });
    ASSERT_TRUE(refresh(QString(), false));
    EXPECT_EQ(column("select departmentNumber from tb_org_dept order by rowid"),
        (QStringList { "a", "b", "c" }));
}

TEST_F(DownloadTest, AnOrgDbThatDoesNotOpenEndsTheRefreshWithCode200)
{
    // The file's place is taken by a folder: SQLite cannot open it.
    CIMModels::GetInstance()->getUserAccount()->changeCurrentAccount("blocked", QString(), 1);
    ASSERT_TRUE(QDir().mkpath(CIMModels::GetInstance()->getUserHomePath() + "org.db"));
    ASSERT_TRUE(refresh(QString(), false, "blocked"));
    EXPECT_EQ(events->refreshed.last().getErrorCode(), 200);
    EXPECT_EQ(lastCode(), 200);
    EXPECT_FALSE(orgHandler()->isRefreshing());
    EXPECT_TRUE(orgHandler()->getOrgFetched());
}

TEST_F(DownloadTest, UsersOfARunningImportAreServedFromMemoryAsPlainValues)
{
    // A user service that accepts and never answers keeps the refresh open.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    settings->setUserServerPort(silent.serverPort());
    ASSERT_GT(orgHandler()->RefreshOrgGroup(QString(), REFRESH_ORG_ALL, false, "open"), 0);

    // The user package of an earlier refresh reaches the import meanwhile: its users wait in
    // memory for a write that this refresh will do.
    CLocalDirectory dir = CLocalDirectory::generate(2, 0);
    const auto user = [&dir](const char *uid, const char *dept, int order) {
        CLocalDirectory::Record r;
        r.texts.insert(1, uid);
        r.texts.insert(2, QByteArray("Name ") + uid);
        r.texts.insert(3, "Velka");
        r.texts.insert(6, dept);
        r.texts.insert(9, "1");
        r.hasDisplayId = true;
        r.displayId = order;
        dir.addUser(r);
    };
    user("m1", "2", 10);
    user("m2", "2", 9);
    user("m3", "1", 1);
    auto *task = new OrgPackageTask;
    task->bytes = dir.userPackage();
    task->size = task->bytes.size();
    task->kind = ORG_PACKAGE_USER_FULL;
    task->handlerId = orgHandler()->getSeq();
    task->generation = -1;
    CIMOrgHandler::setDestroy(false); // as the hand-over of a package does
    orgHandler()->bufferHandle(task);

    QList<CIMOrgUserParam> held;
    ASSERT_TRUE(orgHandler()->getUserCacheMap(held));
    ASSERT_EQ(held.size(), 3);
    EXPECT_EQ(held[0].companyname(), QStringLiteral("Velka"));
    EXPECT_EQ(held[0].departmentnumber(), QStringLiteral("2"));
    // The copies keep no pointer into the import's pool.
    EXPECT_EQ(held[0].getCache().companyname, nullptr);
    // One pooled copy of each distinct text: "Velka", "2", "1" and the empty text.
    EXPECT_EQ(CIMOrgHandler::userPoolSize(), 4);
    QList<CIMOrgUserParam> inDept;
    ASSERT_TRUE(org->getDeptUsers("2", inDept));
    EXPECT_EQ(uidsOf(inDept), (QStringList { "m2", "m1" }));
    CIMOrgUserParam one;
    ASSERT_TRUE(org->getUserInfo("m3", one, false));
    EXPECT_EQ(one.cn(), QStringLiteral("Name m3"));
    // The refresh did not end: no event, the wait for the first refresh goes on.
    EXPECT_TRUE(events->saved.isEmpty());
    EXPECT_TRUE(orgHandler()->isRefreshing());
}
