// How the directory is wired into the core: message events wait for the first refresh, an old
// org.db gets its full-text index back, and the refresh's own bookkeeping.
#include "DownloadTestSupport.h"
#include "directory/db/tb_org_search_historyTable.h"
#include "directory/db/tb_versionTable.h"

#include <QSqlDatabase>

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
