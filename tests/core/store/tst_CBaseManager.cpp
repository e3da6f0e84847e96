#include "KxTestSupport.h"
#include "store/CBaseManager.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <type_traits>

#include <unistd.h>

namespace {

// A manager whose one operation holds the lock until the test lets it go.
class HoldingManager : public CBaseManager
{
public:
    void hold(const std::atomic<bool> &release)
    {
        enterCS();
        m_inside = true;
        while (!release)
            QThread::yieldCurrentThread();
        m_inside = false;
        exitCS();
    }
    bool tryEnter()
    {
        enterCS();
        const bool alone = !m_inside;
        exitCS();
        return alone;
    }
    std::atomic<bool> m_inside { false };
};

// Whether the thread of this process sleeps ("S" in its stat), as one blocked on a lock does.
bool sleeps(pid_t thread)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')'); // the name in parentheses may hold spaces
    return end > 0 && line.mid(end + 1).trimmed().startsWith('S');
}

} // namespace

TEST(CBaseManager, OneOperationAtATime)
{
    static_assert(!std::is_copy_constructible<CBaseManager>::value, "managers are not copied");
    HoldingManager manager;
    std::atomic<bool> release { false };
    std::atomic<bool> entered { false };
    std::atomic<bool> alone { false };
    QThread *holder = QThread::create([&] { manager.hold(release); });
    holder->start();
    ASSERT_TRUE(kxtest::waitUntil([&] { return manager.m_inside.load(); }));
    std::atomic<pid_t> secondId { 0 };
    QThread *second = QThread::create([&] {
        secondId = ::gettid();
        alone = manager.tryEnter();
        entered = true;
    });
    second->start();
    // Asleep in the kernel: the second operation waits for the lock the first holds.
    ASSERT_TRUE(kxtest::waitUntil([&] { return secondId != 0 && sleeps(secondId); }));
    EXPECT_FALSE(entered) << "the second operation waits for the first";
    release = true;
    ASSERT_TRUE(kxtest::waitUntil([&] { return entered.load(); }));
    EXPECT_TRUE(alone);
    holder->wait();
    second->wait();
    delete holder;
    delete second;
}
