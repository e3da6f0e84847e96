/*
 * Checks that a named lock file in a folder has one holder at a time. Lock objects within one
 * process compete first; then a forked child takes the lock and ends without releasing it, to show
 * that a file left behind does not block the next start. The last test puts a link where the file
 * belongs.
 */
#include "KxTestSupport.h"
#include "platform/CSingleInstanceLock.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(SingleInstanceLock, OneHolderAtATime)
{
    kxtest::TempDataRoot root;
    CSingleInstanceLock first(QStringLiteral("VelkaConnectUpdate"), root.path());
    CSingleInstanceLock second(QStringLiteral("VelkaConnectUpdate"), root.path());
    CSingleInstanceLock other(QStringLiteral("Other"), root.path());
    EXPECT_EQ(first.tryLock(), CSingleInstanceLock::Held);
    EXPECT_EQ(first.tryLock(), CSingleInstanceLock::Held); // already held by it
    EXPECT_EQ(second.tryLock(), CSingleInstanceLock::HeldElsewhere);
    EXPECT_EQ(other.tryLock(), CSingleInstanceLock::Held);
    EXPECT_EQ(first.filePath(), root.filePath(QStringLiteral("VelkaConnectUpdate.lock")));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(first.filePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));
    first.unlock();
    EXPECT_EQ(second.tryLock(), CSingleInstanceLock::Held);
}

TEST(SingleInstanceLock, ALockOfAProcessThatEndedIsTakenOver)
{
    kxtest::TempDataRoot root;
    CSingleInstanceLock lock(QStringLiteral("VelkaConnectUpdate"), root.path());
    const QByteArray path = QFile::encodeName(lock.filePath());
    // The child reports through ready that it has the lock, and waits on release before ending.
    // Without the first pipe, tryLock could run before the child's flock.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        // The child locks with plain flock, so the class has to keep using that kind of lock on
        // this same path.
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            ::_exit(1);
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(2);
        // Holds the lock until told to end, and ends without letting go of it.
        (void)::read(release[0], &byte, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(lock.tryLock(), CSingleInstanceLock::HeldElsewhere);
    ::close(release[1]);
    // Closing release gives the child end of file, as it closed its own copy of the write end.
    // Only after waitpid is its descriptor, and the lock with it, surely gone.
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(lock.tryLock(), CSingleInstanceLock::Held);
    ::close(ready[0]);
}

TEST(SingleInstanceLock, RefusesALinkInPlaceOfItsFile)
{
    kxtest::TempDataRoot root;
    const QString target = root.filePath(QStringLiteral("elsewhere"));
    // The link's target does not exist, so an open that followed the link would create it, and the
    // last check would find it.
    ASSERT_TRUE(QFile::link(target, root.filePath(QStringLiteral("Liftgate.lock"))));
    CSingleInstanceLock lock(QStringLiteral("Liftgate"), root.path());
    EXPECT_EQ(lock.tryLock(), CSingleInstanceLock::Failed);
    EXPECT_FALSE(QFile::exists(target));
}
