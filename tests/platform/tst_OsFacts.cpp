#include "KxTestSupport.h"
#include "platform/COsFacts.h"

#include <gtest/gtest.h>

TEST(OsFacts, ReadsFirmwareFilesAndKernel)
{
    kxtest::TempDataRoot root;
    ASSERT_TRUE(kxtest::writeFile(root.filePath(QStringLiteral("board_vendor")), "LENOVO\n"));
    ASSERT_TRUE(kxtest::writeFile(root.filePath(QStringLiteral("board_name")), "  20XW004 \n"));
    ASSERT_TRUE(kxtest::writeFile(root.filePath(QStringLiteral("sys_vendor")), "Dell Inc.\n"));
    COsFacts facts(root.path());
    EXPECT_EQ(facts.boardVendor(), QStringLiteral("LENOVO"));
    EXPECT_EQ(facts.boardName(), QStringLiteral("20XW004"));
    EXPECT_EQ(facts.systemVendor(), QStringLiteral("Dell Inc."));
    EXPECT_EQ(facts.productFamily(), QString()); // no file
    EXPECT_EQ(facts.kernelName(), QStringLiteral("Linux"));
    EXPECT_FALSE(facts.kernelRelease().isEmpty());
}

TEST(OsFacts, ReportsACurrentSystemAndTheConfiguredText)
{
    COsFacts facts(QStringLiteral("/nonexistent"));
    EXPECT_TRUE(facts.isNtFamily());
    EXPECT_GE(facts.majorVersion(), 10);
    EXPECT_EQ(facts.osVersionText(), QStringLiteral("10"));
    facts.setOsVersionText(QStringLiteral("11"));
    EXPECT_EQ(facts.osVersionText(), QStringLiteral("11"));
    facts.setOsVersionText(QString());
    EXPECT_EQ(facts.osVersionText(), QStringLiteral("10"));
    EXPECT_EQ(facts.boardVendor(), QString());
}
