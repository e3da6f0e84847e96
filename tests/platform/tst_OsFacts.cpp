/*
 * Checks the facts reported about the machine: firmware texts read from files, the kernel, the
 * configurable system name and version, and the numeric locale id. The firmware folder is a
 * constructor argument, so the first test plants its own files and the others name a folder that
 * is not there.
 */
#include "KxTestSupport.h"
#include "platform/COsFacts.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(OsFacts, ReadsFirmwareFilesAndKernel)
{
    kxtest::TempDataRoot root;
    ASSERT_TRUE(kxtest::writeFile(root.filePath(QStringLiteral("board_vendor")), "LENOVO\n"));
    // Blanks at both ends and the newline must go, so this reads back as 20XW004, while the blank
    // inside "Dell Inc." stays.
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
    // An empty text is not stored as the version; it clears the setting, and the default 10
    // answers again.
    facts.setOsVersionText(QString());
    EXPECT_EQ(facts.osVersionText(), QStringLiteral("10"));
    EXPECT_EQ(facts.osName(), QStringLiteral("Windows"));
    facts.setOsName(QStringLiteral("Android"));
    EXPECT_EQ(facts.osName(), QStringLiteral("Android"));
    facts.setOsName(QString());
    EXPECT_EQ(facts.osName(), QStringLiteral("Windows"));
    EXPECT_EQ(facts.boardVendor(), QString());
}

TEST(OsFacts, NumbersALocaleAsTheSystemDoes)
{
    // The low ten bits are the language and the bits above them the region: 0x0804 is 2 << 10 |
    // 0x04, and the five Chinese rows share the 0x04.
    const struct
    {
        const char *locale;
        quint32 id;
    } rows[] = {
        { "zh_CN", 0x0804 }, { "zh_TW", 0x0404 }, { "zh_HK", 0x0c04 }, { "zh_SG", 0x1004 },
        { "zh_MO", 0x1404 }, { "en_US", 0x0409 }, { "en_GB", 0x0809 }, { "de_DE", 0x0407 },
        { "ja_JP", 0x0411 }, { "eo", 0 }, // a language the system has no number for
    };
    for (const auto &row : rows)
        EXPECT_EQ(IOsFacts::localeIdOf(QLocale(QLatin1String(row.locale))), row.id) << row.locale;
    // The desktop's own locale answers through the same table.
    COsFacts facts(QStringLiteral("/nonexistent"));
    // Compared with the function's own answer, since the locale differs between machines.
    EXPECT_EQ(facts.systemLocaleId(), IOsFacts::localeIdOf(QLocale::system()));
}
