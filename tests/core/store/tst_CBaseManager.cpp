#include "KxTestSupport.h"
#include "store/CBaseManager.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <type_traits>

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
    QThread *second = QThread::create([&] {
        alone = manager.tryEnter();
        entered = true;
    });
    second->start();
    kxtest::spinFor(50);
    EXPECT_FALSE(entered) << "the second operation waits for the first";
    release = true;
    ASSERT_TRUE(kxtest::waitUntil([&] { return entered.load(); }));
    EXPECT_TRUE(alone);
    holder->wait();
    second->wait();
    delete holder;
    delete second;
}
