// The users' write at the end of a refresh: a write that fails or is stopped leaves the stored
// directory, reports failure and sets the incomplete marker; a package file that cannot be
// written is a failure; a refresh asked for while the write runs waits for it.
#include "DownloadTestSupport.h"

#include "LocalDirectory.h"

#include <QDir>
#include <QThread>

#include <atomic>

using namespace orgtest;

namespace {

class DirectoryWrite : public DownloadTest
{
protected:
    void TearDown() override
    {
        release = true;
        CIMOrgHandler::setUserWriteObserver(nullptr);
        DownloadTest::TearDown();
    }
    // The stored users a search finds by their id.
    int found(const char *uid)
    {
        QList<tb_org_userRecord> results;
        db()->gettb_org_userTable()->searchByKey(results, QString::fromLatin1(uid), 10);
        return results.size();
    }
    bool shadowLeft()
    {
        return !column("select name from sqlite_master where name = '"
            + tb_org_userTable::shadowTableName() + "'")
                    .isEmpty();
    }
    // Holds the write at the row given until release.
    void gateAt(int row)
    {
        CIMOrgHandler::setUserWriteObserver([this, row](int rows) {
            if (rows == row) {
                held = true;
                while (!release)
                    QThread::yieldCurrentThread();
            }
            return true;
        });
    }

    std::atomic<bool> held { false };
    std::atomic<bool> release { false };
};

} // namespace

TEST_F(DirectoryWrite, AWriteThatFailsKeepsTheStoredUsersAndMarksTheDirectory)
{
    ASSERT_TRUE(refresh(QString(), false));
    ASSERT_EQ(rows("tb_org_user"), 200);

    // A smaller directory whose write is refused after 40 rows.
    service->setDirectory(CLocalDirectory::generate(20, 150));
    CIMOrgHandler::setUserWriteObserver([](int rows) { return rows < 40; });
    kxtest::MessageCapture capture;
    ASSERT_TRUE(refresh(QString(), false, "refused"));
    capture.stop();
    EXPECT_EQ(lastCode(), 200);
    EXPECT_EQ(events->saved.last().getUserParam(), QStringLiteral("refused"));
    EXPECT_EQ(rows("tb_org_user"), 200);
    EXPECT_EQ(found("u000180"), 1) << "the stored users are still found";
    EXPECT_FALSE(shadowLeft());
    EXPECT_TRUE(QFileInfo::exists(CIMOrgHandler::incompleteMarkerPath()));
    EXPECT_TRUE(capture.text().contains("the stored users stay")) << qPrintable(capture.text());
    EXPECT_FALSE(orgHandler()->isRefreshing());

    // The next refresh is whole.
    CIMOrgHandler::setUserWriteObserver(nullptr);
    ASSERT_TRUE(refresh(QString(), false));
    EXPECT_EQ(lastCode(), 0);
    EXPECT_EQ(rows("tb_org_user"), 150);
    EXPECT_EQ(found("u000180"), 0);
    EXPECT_FALSE(QFileInfo::exists(CIMOrgHandler::incompleteMarkerPath()));
}

TEST_F(DirectoryWrite, APackageFileThatCannotBeWrittenIsAFailure)
{
    ASSERT_TRUE(refresh(QString(), false));
    // The package file's place is taken by a folder.
    const QString path = db()->getDbDir() + QStringLiteral("orgUser");
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    ASSERT_TRUE(refresh(QString(), false));
    EXPECT_EQ(lastCode(), 200);
    EXPECT_EQ(rows("tb_org_user"), 200);
    EXPECT_TRUE(QFileInfo::exists(CIMOrgHandler::incompleteMarkerPath()));

    ASSERT_TRUE(QDir(path).removeRecursively());
    ASSERT_TRUE(refresh(QString(), false));
    EXPECT_EQ(lastCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(CIMOrgHandler::incompleteMarkerPath()));
}

TEST_F(DirectoryWrite, ARefreshAskedForDuringTheWriteWaitsForIt)
{
    ASSERT_TRUE(refresh(QString(), false, "first"));
    service->setDirectory(CLocalDirectory::generate(20, 120));
    gateAt(30);
    const int before = events->saved.size();
    ASSERT_GT(orgHandler()->RefreshOrgGroup(QString(), REFRESH_ORG_ALL, false, "second"), 0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return held.load(); }, 60000));

    // Held in the middle of its write: searches read the whole stored directory.
    EXPECT_EQ(rows("tb_org_user"), 200);
    EXPECT_EQ(found("u000150"), 1);
    EXPECT_TRUE(orgHandler()->isRefreshing());
    // A refresh now is not sent yet: it waits for the write.
    EXPECT_EQ(orgHandler()->RefreshOrgGroup(QString(), REFRESH_ORG_ALL, false, "third"), 0);
    EXPECT_EQ(events->saved.size(), before);

    release = true;
    ASSERT_TRUE(kxtest::waitUntil([&] { return events->saved.size() == before + 2; }, 60000));
    ASSERT_TRUE(drainPools());
    ASSERT_TRUE(kxtest::waitUntil([&] { return !orgHandler()->isRefreshing(); }));
    EXPECT_EQ(events->saved.at(before).getUserParam(), QStringLiteral("second"));
    EXPECT_EQ(events->saved.at(before).getErrorCode(), 0);
    EXPECT_EQ(events->saved.at(before + 1).getUserParam(), QStringLiteral("third"));
    EXPECT_EQ(events->saved.at(before + 1).getErrorCode(), 0);
    EXPECT_EQ(rows("tb_org_user"), 120);
    EXPECT_FALSE(shadowLeft());
    EXPECT_TRUE(orgHandler()->getOrgFetched());
    EXPECT_FALSE(QFileInfo::exists(CIMOrgHandler::incompleteMarkerPath()));
}

TEST_F(DirectoryWrite, ALogoutDuringTheWriteStopsItWithoutTouchingTheStoredUsers)
{
    ASSERT_TRUE(refresh(QString(), false));
    service->setDirectory(CLocalDirectory::generate(20, 120));
    gateAt(30);
    const int before = events->saved.size();
    ASSERT_GT(orgHandler()->RefreshOrgGroup(QString(), REFRESH_ORG_ALL, false, "stopped"), 0);
    ASSERT_TRUE(kxtest::waitUntil([&] { return held.load(); }, 60000));
    CIMOrgHandler::setDestroy(true);
    release = true;
    ASSERT_TRUE(kxtest::waitUntil([&] { return !orgHandler()->isRefreshing(); }, 60000));
    ASSERT_TRUE(drainPools());
    EXPECT_EQ(events->saved.size(), before) << "a stopped refresh reports no end";
    EXPECT_EQ(rows("tb_org_user"), 200);
    EXPECT_FALSE(shadowLeft());
    EXPECT_TRUE(QFileInfo::exists(CIMOrgHandler::incompleteMarkerPath()));
    CIMOrgHandler::setDestroy(false);
}
