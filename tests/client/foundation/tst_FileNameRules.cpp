/*
 * Checks which names a received file may have and which path it is then stored under. Each name
 * row goes through both the yes-or-no rule and the function that builds the target, so the two
 * cannot drift apart. The folder rows cover how the save folder is joined with filerecv, including
 * a save folder that names nothing.
 */
#include "foundation/KxFileNameRules.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

struct NameRow
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in its table.
    const char *label;
    QString name;
    bool plain;
};

class FileNameRulesTest : public ::testing::TestWithParam<NameRow>
{
};

TEST_P(FileNameRulesTest, PlainNamesOnlyNameAFileInsideTheReceiveFolder)
{
    const NameRow &row = GetParam();
    EXPECT_EQ(KxFileNameRules::isPlainFileName(row.name), row.plain);
    // A refused name must give an empty target, not a repaired one. A plain name goes in unchanged
    // behind the receive folder.
    const QString target = KxFileNameRules::receivedFileTarget(QStringLiteral("/s/save"), row.name);
    if (row.plain)
        EXPECT_EQ(target, QStringLiteral("/s/save/filerecv/") + row.name);
    else
        EXPECT_TRUE(target.isEmpty()) << target.toStdString();
}

// Both kinds of slash are refused on every platform. A dot inside a name is fine, but one at the
// front is not, and two in a row are refused even in a..b, which has no separator. The last row
// builds its text in pieces, because the zero character has to sit in the middle of the string.
INSTANTIATE_TEST_SUITE_P(Names, FileNameRulesTest,
    ::testing::Values(NameRow { "plain", QStringLiteral("report.pdf"), true },
        NameRow { "spaces_and_unicode", QStringLiteral("年报 2026 (final).docx"), true },
        NameRow { "dot_inside", QStringLiteral("a.b.c"), true },
        NameRow { "empty", QString(), false }, NameRow { "dot", QStringLiteral("."), false },
        NameRow { "dotdot", QStringLiteral(".."), false },
        NameRow { "parent_slash", QStringLiteral("../x"), false },
        NameRow { "parent_backslash", QStringLiteral("..\\x"), false },
        NameRow { "sub_folder", QStringLiteral("a/b"), false },
        NameRow { "backslash", QStringLiteral("a\\b"), false },
        NameRow { "absolute", QStringLiteral("/etc/passwd"), false },
        NameRow { "drive", QStringLiteral("C:\\Windows\\x.dll"), false },
        NameRow { "hidden", QStringLiteral(".bashrc"), false },
        NameRow { "double_dot_inside", QStringLiteral("a..b"), false },
        NameRow { "nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), false }),
    [](const ::testing::TestParamInfo<NameRow> &info) { return std::string(info.param.label); });

struct FolderRow
{
    const char *label;
    QString save;
    QString folder;
};

class ReceiveFolderTest : public ::testing::TestWithParam<FolderRow>
{
};

TEST_P(ReceiveFolderTest, TrailingSeparatorsLeaveOneBeforeFilerecv)
{
    // Trailing separators of either kind are stripped before the folder name is added, so
    // /s/save/// and /s/save give the same result.
    EXPECT_EQ(KxFileNameRules::receiveFolder(GetParam().save), GetParam().folder);
}

// The last two rows give an empty folder: a save folder made of separators alone counts as none
// and does not turn into a folder at the root.
INSTANTIATE_TEST_SUITE_P(Folders, ReceiveFolderTest,
    ::testing::Values(
        FolderRow { "none", QStringLiteral("/s/save"), QStringLiteral("/s/save/filerecv") },
        FolderRow { "one", QStringLiteral("/s/save/"), QStringLiteral("/s/save/filerecv") },
        FolderRow { "several", QStringLiteral("/s/save///"), QStringLiteral("/s/save/filerecv") },
        FolderRow {
            "backslashes", QStringLiteral("/s/save\\\\\\"), QStringLiteral("/s/save/filerecv") },
        FolderRow { "empty", QString(), QString() },
        FolderRow { "only_separators", QStringLiteral("//"), QString() }),
    [](const ::testing::TestParamInfo<FolderRow> &info) { return std::string(info.param.label); });

TEST(FileNameRules, NoSaveFolderNamesNoTarget)
{
    // The name itself is a plain one, so the empty result comes from the missing save folder.
    EXPECT_TRUE(KxFileNameRules::receivedFileTarget(QString(), QStringLiteral("a.txt")).isEmpty());
}

} // namespace
