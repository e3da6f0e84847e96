// Shared-file records in ShareFiles, and the group shared-file value.
#include "StoreTestSupport.h"

#include "store/CGroupSharedFileItem.h"
#include "store/CSharedFileItem.h"
#include "store/CSharedFileManager.h"

using namespace storetest;

TEST_F(StoreTest, SharedFilesRoundTripWithTheirWholeSize)
{
    // The same manager is used before and after sign-in, so the calls that are refused below and
    // the calls that succeed later go through one object.
    CSharedFileManager *files = account->getSharedFileManager();
    CSharedFileItem item;
    item.m_strJID = "1234567890123456";
    item.m_strFileID = "f-1";
    // The apostrophe would end a quoted SQL string early if the path were pasted into a statement,
    // so the path has to come back unchanged.
    item.m_strFilePath = "/home/u/it's big.iso";
    // 5 << 30 is 5368709120, more than 32 bits can hold; a size cut to 32 bits would come back as
    // 1073741824.
    item.m_nFileSize = qint64(5) << 30;
    item.m_nFileType = 1;
    // Before a sign-in there is no database.
    EXPECT_EQ(files->addSharedFile(&item), 0);
    EXPECT_TRUE(files->getSharedFiles(item.m_strJID).isEmpty());
    EXPECT_FALSE(files->removeSharedFile(1));

    signIn();
    // The date is already on the item before the add that succeeds, so it does not come from the
    // stored row.
    EXPECT_EQ(item.m_strModifyDate, "2026-01-02 10:00:00");
    item.m_nID = files->addSharedFile(&item);
    EXPECT_GT(item.m_nID, 0);
    QList<CSharedFileItem *> back = files->getSharedFiles(item.m_strJID);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.first()->m_nID, item.m_nID);
    EXPECT_EQ(back.first()->m_strFileID, "f-1");
    EXPECT_EQ(back.first()->m_strFilePath, item.m_strFilePath);
    EXPECT_EQ(back.first()->m_nFileSize, qint64(5) << 30);
    EXPECT_EQ(back.first()->m_nFileType, 1);
    EXPECT_EQ(back.first()->m_strModifyDate, "2026-01-02 10:00:00");
    // The caller owns the items of the returned list and has to delete them.
    qDeleteAll(back);

    // One minute passes, so a date taken at the update would read 10:01:00; the check after the
    // update still expects 10:00:00.
    clock.advanceMs(60000);
    CSharedFileItem changed;
    changed.clone(&item);
    // A clone does not take over the row id. The id is set by hand on the next line so that the
    // update finds its row.
    EXPECT_EQ(changed.m_nID, 0);
    changed.m_nID = item.m_nID;
    changed.m_strFilePath = "/new";
    EXPECT_TRUE(files->updateSharedFile(&changed));
    back = files->getSharedFiles(item.m_strJID);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.first()->m_strFilePath, "/new");
    EXPECT_EQ(back.first()->m_strModifyDate, "2026-01-02 10:00:00");
    qDeleteAll(back);

    EXPECT_TRUE(files->getSharedFiles("other").isEmpty());
    // Removing an id that has no row still gives true: the result tells that the removal did not
    // fail, not that a row was deleted.
    EXPECT_TRUE(files->removeSharedFile(9999));
    EXPECT_TRUE(files->removeSharedFile(item.m_nID));
    EXPECT_TRUE(files->getSharedFiles(item.m_strJID).isEmpty());
}

TEST(CGroupSharedFileItem, CloneKeepsTheWholeSizeAndExpiry)
{
    CGroupSharedFileItem item;
    EXPECT_EQ(item.getStatus(), 1);
    item.setShareFileId(7);
    item.setTeamAccount("team");
    item.setFileName("big.iso");
    item.setFileSize(uint64_t(5) << 30);
    // 4000000000 is above the signed 32-bit maximum of 2147483647 but fits into unsigned 32 bits,
    // so a signed copy would turn negative.
    item.setExpireTime(4000000000u);
    CGroupSharedFileItem copy;
    copy.clone(item);
    EXPECT_EQ(copy.getShareFileId(), 7);
    EXPECT_EQ(copy.getTeamAccount(), "team");
    EXPECT_EQ(copy.getFileSize(), int64_t(5) << 30);
    EXPECT_EQ(copy.getExpireTime(), 4000000000u);
}
