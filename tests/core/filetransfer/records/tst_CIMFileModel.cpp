// File records through the file model, on a file database in a private folder.
#include "KxTestSupport.h"
#include "directory/db/ImDbDatabase.h"
#include "filetransfer/records/CIMFileModel.h"

#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Equal arguments give equal records, which the checks on untouched items rely on. The path
// follows from the task id: "t1" becomes /home/u/Downloads/t1.bin.
CFileItem item(uint32_t id, const QString &taskId, uint64_t size = 5)
{
    CFileItem f;
    f.setFileId(id);
    f.setFilePath(QStringLiteral("/home/u/Downloads/") + taskId + QStringLiteral(".bin"));
    f.setTaskId(taskId);
    f.setFileSize(size);
    f.setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    f.setFileState(2);
    f.setFileType(1);
    f.setCreateDate(QDate(2026, 5, 6));
    f.setUpdateDate(QDate(2026, 5, 7));
    return f;
}

// Compares field by field, so a failure shows which one differs. A field added to the record is
// covered only once it is set in item() and compared here.
void expectSame(const CFileItem &a, const CFileItem &b)
{
    EXPECT_EQ(a.getFileId(), b.getFileId());
    EXPECT_EQ(a.getFilePath(), b.getFilePath());
    EXPECT_EQ(a.getTaskId(), b.getTaskId());
    EXPECT_EQ(a.getFileSize(), b.getFileSize());
    EXPECT_EQ(a.getMd5(), b.getMd5());
    EXPECT_EQ(a.getFileState(), b.getFileState());
    EXPECT_EQ(a.getFileType(), b.getFileType());
    EXPECT_EQ(a.getCreateDate(), b.getCreateDate());
    EXPECT_EQ(a.getUpdateDate(), b.getUpdateDate());
}

class FileModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ImDbDatabase::setAccountSource({});
        ImDbDatabase::getFileInstance()->setDBInfo(root.filePath("file.db"), DB_FILE);
        model = std::make_unique<CIMFileModel>();
    }
    void TearDown() override
    {
        // The model goes before the database instances it works on; the folder, a member of the
        // fixture, is removed only after both.
        model.reset();
        ImDbDatabase::releaseAllInstances();
    }
    // Counts with its own query rather than through the model, so the model's answers are checked
    // independently. A failed query gives -1, which cannot pass for an empty table.
    int rows()
    {
        QSqlQuery q(ImDbDatabase::getFileInstance()->database());
        return q.exec("select count(*) from tb_file") && q.next() ? q.value(0).toInt() : -1;
    }

    kxtest::TempDataRoot root;
    std::unique_ptr<CIMFileModel> model;
};

} // namespace

TEST(FileItem, StartsEmptyAndCopiesEveryField)
{
    const CFileItem empty;
    EXPECT_EQ(empty.getFileId(), 0u);
    EXPECT_EQ(empty.getFileSize(), 0u);
    EXPECT_TRUE(empty.getFilePath().isEmpty());
    EXPECT_TRUE(empty.getCreateDate().isNull());
    // The low 32 bits of this size are all zero, so a copy through a 32-bit value would give 0.
    const CFileItem full = item(7, "t7", uint64_t(5) << 32);
    CFileItem copy;
    copy.clone(full);
    expectSame(copy, full);
    expectSame(CFileItem(full), full);
}

TEST_F(FileModelTest, RecordsGoInAndOutByTheirIdsAndTaskIds)
{
    // Filled beforehand to show that a failed lookup leaves the caller's record alone.
    CFileItem untouched = item(99, "none");
    EXPECT_FALSE(model->getFile("t1", untouched)) << "empty table";
    expectSame(untouched, item(99, "none"));
    // The unsigned argument selects deletion by file id; a QString selects deletion by task id.
    EXPECT_FALSE(model->deleteFile(1u));

    // Sizes beyond 4 GiB keep all their bits.
    CFileItem a = item(1, "t1", (uint64_t(1) << 32) + 5);
    CFileItem b = item(2, "t2");
    ASSERT_TRUE(model->addFile(a));
    ASSERT_TRUE(model->addFile(b));
    EXPECT_FALSE(model->addFile(a)) << "the same id twice";
    EXPECT_EQ(rows(), 2);
    CFileItem got;
    ASSERT_TRUE(model->getFile("t1", got));
    // A size cut to 32 bits would come back as 5 instead of 4294967301.
    expectSame(got, a);

    // A key is a value, never part of the statement.
    EXPECT_FALSE(model->getFile("t1' or '1'='1", got));
    EXPECT_FALSE(model->deleteFile(QStringLiteral("x' or 1=1 --")));
    // The count shows that the condition inside the key deleted nothing.
    EXPECT_EQ(rows(), 2);

    a.setFilePath("/other/place.bin");
    a.setFileState(5);
    ASSERT_TRUE(model->updateFile(a));
    CFileItem c = item(3, "t3");
    ASSERT_TRUE(model->addOrUpdateFile(c)) << "a new id is added";
    b.setMd5("ffffffffffffffffffffffffffffffff");
    ASSERT_TRUE(model->addOrUpdateFile(b)) << "a known id is replaced";
    EXPECT_EQ(rows(), 3);
    // Both records are read back, since a true result alone does not show that the new values were
    // stored.
    ASSERT_TRUE(model->getFile("t1", got));
    expectSame(got, a);
    ASSERT_TRUE(model->getFile("t2", got));
    expectSame(got, b);

    EXPECT_TRUE(model->deleteFile(QStringLiteral("t2")));
    EXPECT_FALSE(model->deleteFile(QStringLiteral("t2")));
    EXPECT_TRUE(model->deleteFile(3u));
    EXPECT_FALSE(model->deleteFile(3u));
    // Of the three records only t1 remains, and the copy below looks it up.
    EXPECT_EQ(rows(), 1);

    // A copy works on the same database.
    CIMFileModel copy = *model;
    EXPECT_TRUE(copy.getFile("t1", got));
    // The list goes in with one record to show that the call returning false neither clears nor
    // extends it.
    QList<CFileItem> list { a };
    EXPECT_FALSE(copy.getUnHandlerOnlineFiles(list));
    EXPECT_EQ(list.size(), 1);
}
