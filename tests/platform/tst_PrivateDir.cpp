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

// XDG_RUNTIME_DIR as the test sets it (unset for an empty text), restored afterwards.
class RuntimeDirScope
{
public:
    explicit RuntimeDirScope(const QString &dir)
        : m_saved(qgetenv("XDG_RUNTIME_DIR"))
    {
        if (dir.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
    }
    ~RuntimeDirScope()
    {
        if (m_saved.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_saved);
    }

private:
    QByteArray m_saved;
};

// The temporary folder points into the test's own folder for the test's lifetime, so the
// user's real private folders are never planted on.
class PrivateDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        CPrivateDir::setTempBase(root.path());
        privatePath = root.filePath(QStringLiteral("velkaconnect-%1").arg(::getuid()));
        runtime = root.filePath(QStringLiteral("run"));
        ASSERT_TRUE(makeDir(runtime, 0700));
    }
    void TearDown() override { CPrivateDir::setTempBase(QString()); }

    kxtest::TempDataRoot root;
    QString privatePath; // the predictable name under the temporary folder
    QString runtime; // a runtime folder of the user's
};

} // namespace

TEST_F(PrivateDirTest, EnsurePrivateMakesOwnerOnlyFolders)
{
    ::umask(0022); // a usual umask, which alone would give 0755
    EXPECT_TRUE(CPrivateDir::ensurePrivate(privatePath));
    EXPECT_EQ(modeOf(privatePath), mode_t(0700));
    // Once made, the same folder is accepted again.
    EXPECT_TRUE(CPrivateDir::ensurePrivate(privatePath));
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
            [&] { return makeDir(target, 0777) && QFile::link(target, privatePath); }, false,
            0777 },
        { "a symbolic link to nothing",
            [&] { return QFile::link(root.filePath(QStringLiteral("none")), privatePath); }, false,
            0 },
        { "a file", [&] { return kxtest::writeFile(privatePath, "x"); }, false, 0644 },
        { "a folder open to others", [&] { return makeDir(privatePath, 0755); }, false, 0755 },
        { "a folder open to its group", [&] { return makeDir(privatePath, 0770); }, false, 0770 },
        { "an owner-only folder of another mode", [&] { return makeDir(privatePath, 0500); }, true,
            0700 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ::umask(0022);
        ASSERT_TRUE(c.plant());
        if (QFileInfo(privatePath).isFile())
            ::chmod(QFile::encodeName(privatePath).constData(), 0644);
        EXPECT_EQ(CPrivateDir::ensurePrivate(privatePath), c.accepted);
        const bool isLink = QFileInfo(privatePath).isSymLink();
        EXPECT_EQ(modeOf(isLink ? target : privatePath), c.modeAfter);
        QFile::remove(privatePath);
        QDir(privatePath).removeRecursively();
        QDir(target).removeRecursively();
    }
}

// A data folder an earlier version made with the umask holds the user's own data: closed to
// others rather than refused; a link of the user's to his own folder is followed.
TEST_F(PrivateDirTest, DataFoldersOpenToOthersAreClosed)
{
    const auto close = CPrivateDir::OpenFolder::Close;
    const QString target = root.filePath(QStringLiteral("elsewhere"));
    const struct
    {
        const char *name;
        std::function<bool()> plant;
        bool accepted;
        QString modeOf;
    } cases[] = {
        { "a folder open to others", [&] { return makeDir(privatePath, 0755); }, true,
            privatePath },
        { "a folder open to its group", [&] { return makeDir(privatePath, 0770); }, true,
            privatePath },
        { "a link to an open folder of ours",
            [&] { return makeDir(target, 0755) && QFile::link(target, privatePath); }, true,
            target },
        { "a file", [&] { return kxtest::writeFile(privatePath, "x"); }, false, QString() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.plant());
        EXPECT_EQ(CPrivateDir::ensurePrivate(privatePath, close), c.accepted);
        if (!c.modeOf.isEmpty()) {
            EXPECT_EQ(modeOf(c.modeOf), mode_t(0700));
        }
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
    EXPECT_FALSE(CPrivateDir::ensurePrivate(privatePath));
}

TEST_F(PrivateDirTest, TemporaryFolderIsInTheRuntimeFolder)
{
    const RuntimeDirScope scope(runtime);
    ::umask(0022);
    const QString dir = CPrivateDir::tempDir();
    EXPECT_EQ(dir, runtime + QStringLiteral("/velkaconnect"));
    EXPECT_EQ(modeOf(dir), mode_t(0700));
    EXPECT_EQ(CPrivateDir::tempDir(), dir);
}

// Without a runtime folder the name cannot be guessed: someone who took the old predictable
// name before us changes nothing, and the process keeps one folder.
TEST_F(PrivateDirTest, WithoutARuntimeFolderTheNameIsFresh)
{
    const RuntimeDirScope scope { QString() };
    ASSERT_TRUE(makeDir(privatePath, 0777)); // taken, as another user would
    ::umask(0022);
    const QString dir = CPrivateDir::tempDir();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_NE(dir, privatePath);
    EXPECT_TRUE(dir.startsWith(privatePath + QLatin1Char('-'))) << dir.toStdString();
    EXPECT_EQ(modeOf(dir), mode_t(0700));
    EXPECT_EQ(CPrivateDir::tempDir(), dir);
    // Gone meanwhile (a cleaner of the temporary folder): made again, private.
    ASSERT_TRUE(QDir(dir).removeRecursively());
    const QString again = CPrivateDir::tempDir();
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(modeOf(again), mode_t(0700));
    // Another base is another process's view: a new fresh folder.
    kxtest::TempDataRoot other;
    CPrivateDir::setTempBase(other.path());
    EXPECT_TRUE(CPrivateDir::tempDir().startsWith(other.path() + QLatin1Char('/')));
}

TEST_F(PrivateDirTest, ASquattedRuntimeFolderIsRefusedWithAWarning)
{
    const RuntimeDirScope scope(runtime);
    const QString squatted = runtime + QStringLiteral("/velkaconnect");
    const struct
    {
        const char *name;
        std::function<bool()> plant;
    } cases[] = {
        { "a folder open to all", [&] { return makeDir(squatted, 0777); } },
        { "a link to a folder elsewhere", [&] { return QFile::link(root.path(), squatted); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.plant());
        kxtest::MessageCapture capture;
        const QString dir = CPrivateDir::tempDir();
        capture.stop();
        EXPECT_FALSE(dir.isEmpty());
        EXPECT_FALSE(dir.startsWith(runtime)) << dir.toStdString();
        EXPECT_EQ(modeOf(dir), mode_t(0700));
        EXPECT_TRUE(capture.text().contains(squatted)) << capture.text().toStdString();
        QFile::remove(squatted);
        QDir(squatted).removeRecursively();
    }
}

TEST_F(PrivateDirTest, RuntimeFolderFallsBackWhenItsPlaceIsTaken)
{
    const RuntimeDirScope scope(runtime);
    EXPECT_EQ(CPrivateDir::runtimeDir(), runtime + QStringLiteral("/velkaconnect"));

    QDir(runtime + QStringLiteral("/velkaconnect")).removeRecursively();
    ASSERT_TRUE(QFile::link(root.path(), runtime + QStringLiteral("/velkaconnect")));
    EXPECT_EQ(CPrivateDir::runtimeDir(), privatePath);
}
