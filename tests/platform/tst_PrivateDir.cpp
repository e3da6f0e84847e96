#include "KxTestSupport.h"
#include "platform/CPrivateDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

bool makeDir(const QString &path, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    return ::mkdir(native.constData(), 0700) == 0 && ::chmod(native.constData(), mode) == 0;
}

// The base of tempDir() points into the test's own folder for the test's lifetime, so the
// user's real private folder under the system temp folder is never planted on.
class PrivateDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        CPrivateDir::setTempBase(root.path());
        privatePath = root.filePath(QStringLiteral("velkaconnect-%1").arg(::getuid()));
    }
    void TearDown() override { CPrivateDir::setTempBase(QString()); }

    kxtest::TempDataRoot root;
    QString privatePath;
};

} // namespace

TEST_F(PrivateDirTest, MakesItsFolderOwnerOnlyUnderTheInjectedBase)
{
    ::umask(0022); // a usual umask, which alone would give 0755
    const QString dir = CPrivateDir::tempDir();
    EXPECT_EQ(dir, privatePath);
    EXPECT_EQ(modeOf(dir), mode_t(0700));
    // Once made, the same folder is answered again.
    EXPECT_EQ(CPrivateDir::tempDir(), dir);
    // Parents are made as well, and a final slash names the folder itself.
    EXPECT_TRUE(CPrivateDir::ensurePrivate(root.filePath(QStringLiteral("a/b/c"))));
    EXPECT_EQ(modeOf(root.filePath(QStringLiteral("a/b/c"))), mode_t(0700));
    EXPECT_TRUE(CPrivateDir::ensurePrivate(root.filePath(QStringLiteral("d/e/"))));
    EXPECT_EQ(modeOf(root.filePath(QStringLiteral("d/e"))), mode_t(0700));
}

// What someone else may have put in place of the folder before us is refused, and nothing is
// changed through it.
TEST_F(PrivateDirTest, RefusesWhatWasPlantedInItsPlace)
{
    const QString target = root.filePath(QStringLiteral("target"));
    const struct
    {
        const char *name;
        std::function<bool()> plant;
        bool accepted;
        mode_t modeAfter; // of the private path (lstat), or of the link's target
    } cases[] = {
        { "a symbolic link to a folder open to all",
            [&] {
                return makeDir(target, 0777)
                    && QFile::link(target, privatePath);
            },
            false, 0777 },
        { "a symbolic link to nothing",
            [&] { return QFile::link(root.filePath(QStringLiteral("none")), privatePath); }, false,
            0 },
        { "a file", [&] { return kxtest::writeFile(privatePath, "x"); }, false, 0644 },
        { "a folder open to others", [&] { return makeDir(privatePath, 0755); }, false, 0755 },
        { "a folder open to its group", [&] { return makeDir(privatePath, 0770); }, false, 0770 },
        { "an owner-only folder of another mode", [&] { return makeDir(privatePath, 0500); },
            true, 0700 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ::umask(0022);
        ASSERT_TRUE(c.plant());
        if (QFileInfo(privatePath).isFile())
            ::chmod(QFile::encodeName(privatePath).constData(), 0644);
        EXPECT_EQ(CPrivateDir::tempDir(), c.accepted ? privatePath : QString());
        const bool isLink = QFileInfo(privatePath).isSymLink();
        EXPECT_EQ(modeOf(isLink ? target : privatePath), c.modeAfter);
        QFile::remove(privatePath);
        QDir(privatePath).removeRecursively();
        QDir(target).removeRecursively();
    }
}

TEST_F(PrivateDirTest, RefusesAFolderOfAnotherUser)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    ASSERT_TRUE(makeDir(privatePath, 0700));
    ASSERT_EQ(::chown(QFile::encodeName(privatePath).constData(), 65534, 65534), 0);
    EXPECT_EQ(CPrivateDir::tempDir(), QString());
}

TEST_F(PrivateDirTest, RuntimeFolderFallsBackWhenItsPlaceIsTaken)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QString runtime = root.filePath(QStringLiteral("run"));
    ASSERT_TRUE(makeDir(runtime, 0700));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    EXPECT_EQ(CPrivateDir::runtimeDir(), runtime + QStringLiteral("/velkaconnect"));

    QDir(runtime + QStringLiteral("/velkaconnect")).removeRecursively();
    ASSERT_TRUE(QFile::link(root.path(), runtime + QStringLiteral("/velkaconnect")));
    EXPECT_EQ(CPrivateDir::runtimeDir(), privatePath);
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}
