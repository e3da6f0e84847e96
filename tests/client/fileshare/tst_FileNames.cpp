// Names of received files: base names only, paths inside their folder, taken names numbered by
// the one counter of the process.
#include "fileshare/KxFileNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileNames, HostileNamesAreReducedOrRefused)
{
    const struct
    {
        const char *row;
        const char *name;
        // An empty base means the name is refused: nothing usable is left after the last slash or
        // backslash, or only a dot name is.
        const char *base;
    } rows[] = {
        { "plain", "a.txt", "a.txt" },
        { "a path", "/tmp/x/b.pdf", "b.pdf" },
        { "a Windows path", "c:\\evil\\b.txt", "b.txt" },
        { "up and out", "../../etc/passwd", "passwd" },
        { "empty", "", "" },
        { "dot", ".", "" },
        { "dot dot", "..", "" },
        { "a folder", "dir/", "" },
        { "ends in dot dot", "a\\..", "" },
    };
    for (const auto &r : rows)
        EXPECT_EQ(KxFileNames::baseName(QString::fromUtf8(r.name)), QString::fromUtf8(r.base))
            << r.row;
    EXPECT_EQ(KxFileNames::pathInside("/home/u/filerecv/", "a.txt"), "/home/u/filerecv/a.txt");
    // A name that would leave the folder yields an empty path instead of a corrected one, so
    // callers have to check for empty before they open anything.
    EXPECT_TRUE(KxFileNames::pathInside("/home/u/filerecv", "../a.txt").isEmpty());
    EXPECT_TRUE(KxFileNames::pathInside("/home/u/filerecv", "..").isEmpty());
    EXPECT_TRUE(KxFileNames::pathInside(QString(), "a.txt").isEmpty());
}

TEST(FileNames, TakenNamesGetTheNextFreeNumberOfTheProcess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto touch = [&](const char *name) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        return f.open(QIODevice::WriteOnly);
    };
    ASSERT_TRUE(touch("a.txt"));
    ASSERT_TRUE(touch("a(1).txt"));
    ASSERT_TRUE(touch("README"));
    // The counter belongs to the process, so it is set here; otherwise the numbers expected below
    // would depend on which tests ran before.
    KxFileNames::setNextSaveAsNumber(1);
    // The first collision of a run: 1 is taken, 2 is free.
    EXPECT_EQ(
        KxFileNames::freeName(dir.path(), "a.txt", KxFileNames::nextSaveAsNumber), "a(2).txt");
    // The next collision of any file tries 3 first.
    EXPECT_EQ(
        KxFileNames::freeName(dir.path(), "README", KxFileNames::nextSaveAsNumber), "README(3)");
    EXPECT_EQ(
        KxFileNames::freeName(dir.path(), "x.tar.gz", KxFileNames::nextSaveAsNumber), "x.tar.gz")
        << "a free name stays";
    // The draws so far: a.txt took 1 (refused, since a(1).txt exists) and 2, README took 3,
    // x.tar.gz took none. This direct call is a draw as well and uses up 4.
    EXPECT_EQ(KxFileNames::nextSaveAsNumber(), 4) << "a free name draws no number";
    EXPECT_TRUE(KxFileNames::freeName(dir.path(), "..", KxFileNames::nextSaveAsNumber).isEmpty());
}
