/*
 * Checks the queue that passes notifications and skin changes on to its registered listeners. The
 * listeners write into one journal, and the tests compare its entries with what should have been
 * called. Notifications go out at once, in the order of registration; a skin change is only
 * posted, then handed to one listener per tick until none is owed. A window listener counts only
 * while its stored native id is alive, whereas a plain listener has no such condition. The queue
 * is a singleton, so the fixture releases it after each test.
 */
#include "KxClientTestSupport.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/KxWindows.h"

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What every listener writes down.
struct Journal
{
    // The entries read name, event, details, in the order of the calls, so comparing the list
    // checks both who was told and when.
    QStringList calls;
};

// A listener that is no window (the tray).
class TrayListener : public CUIEventListener
{
public:
    TrayListener(Journal &journal, const QString &name)
        : m_journal(journal)
        , m_name(name)
    {
    }
    void OnMessageNotificationAdded(
        const CMessageNotificationItem *item, const QString &talker) override
    {
        // The item is tested for null and never read, so a test may pass any non-null address.
        m_journal.calls << m_name + QStringLiteral(":added:") + talker
                + (item ? QStringLiteral(":item") : QString());
    }
    void OnMessageNotificationRemoved(const QString &id) override
    {
        m_journal.calls << m_name + QStringLiteral(":removed:") + id;
    }
    void OnMessageNotificationRead(const QString &id) override
    {
        m_journal.calls << m_name + QStringLiteral(":read:") + id;
    }
    void OnNotificationListChanged(bool a, bool b) override
    {
        // The flags are written as digits, so false and true give "list:01". The entry is made
        // before the callback runs and stands whatever the callback destroys.
        m_journal.calls << m_name + QStringLiteral(":list:%1%2").arg(a).arg(b);
        if (onList)
            onList();
    }
    void OnSkinChanged() override
    {
        m_journal.calls << m_name + QStringLiteral(":skin");
        if (onSkin)
            onSkin();
    }
    std::function<void()> onSkin;
    std::function<void()> onList;

private:
    // A reference, so the journal has to outlive the listener; in the fixture's tests it is a
    // member, while the listeners are locals of the test body.
    Journal &m_journal;
    QString m_name;
};

// A window listener: its id is stored when it is first resized, as the dialog base does.
class WindowListener : public QWidget, public TrayListener
{
public:
    // QWidget is the first base and so is destroyed last: the listener part is gone before the
    // widget is.
    WindowListener(Journal &journal, const QString &name)
        : TrayListener(journal, name)
    {
    }
    // The native window goes, the widget stays.
    void destroyNativeWindow() { destroy(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The id is stored once and kept. After the native window is destroyed it is stale but not
        // 0, which is the case the queue must recognise through IsWindow.
        if (!GetWindowId())
            SetWindowId(winId());
        QWidget::resizeEvent(event);
    }
};

class UIEventQueueTest : public ::testing::Test
{
protected:
    UIEventQueueTest() { CUIEventInstance::setQueueInterval(100); }
    // The interval is static and outlives the queue, so the 5 set by the timer test is put back to
    // 100 here.
    ~UIEventQueueTest() override
    {
        CUIEventInstance::Release();
        CUIEventInstance::setQueueInterval(100);
    }
    static CUIEventInstance *queue() { return CUIEventInstance::GetInstance(); }
    std::unique_ptr<WindowListener> shownWindow(const QString &name)
    {
        // The size is set before showing, and Qt delivers the resize event with the show. That
        // event stores the id, so a window that is never shown keeps 0. Registering with the queue
        // is left to the caller.
        auto window = std::make_unique<WindowListener>(m_journal, name);
        window->resize(50, 40);
        window->show();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(kxtest::waitUntil([&] { return IsWindow(window->GetWindowId()); }));
        return window;
    }
    Journal m_journal;
};

} // namespace

TEST(IsWindow, OnlyALiveNativeWindow)
{
    Journal journal;
    EXPECT_FALSE(IsWindow(0));
    auto widget = std::make_unique<WindowListener>(journal, QStringLiteral("w"));
    // Asking for winId() creates the native window without showing the widget.
    const WId id = widget->winId();
    EXPECT_TRUE(IsWindow(id));
    EXPECT_FALSE(IsWindow(id + 1000));
    widget->destroyNativeWindow();
    EXPECT_FALSE(IsWindow(id));
    widget.reset();
    EXPECT_FALSE(IsWindow(id));
}

TEST_F(UIEventQueueTest, BroadcastsReachTheLiveListenersInOrder)
{
    TrayListener tray(m_journal, QStringLiteral("tray"));
    auto shown = shownWindow(QStringLiteral("shown"));
    // Without a resize event it has no stored id, so the queue must pass over it.
    WindowListener neverShown(m_journal, QStringLiteral("never"));
    auto dead = shownWindow(QStringLiteral("dead"));
    dead->destroyNativeWindow(); // native window gone, widget not yet deleted

    queue()->addListener(shown.get());
    queue()->addListener(&neverShown);
    queue()->addListener(&tray);
    queue()->addListener(dead.get());
    queue()->addListener(shown.get()); // twice: one entry
    queue()->addListener(nullptr);

    int record = 0;
    // An int stands in for the item. The pointer is only handed through, so nothing on the way may
    // read from it.
    const auto *item = reinterpret_cast<const CMessageNotificationItem *>(&record);
    queue()->notifyMessageNotificationAdded(item, QStringLiteral("bob"));
    queue()->notifyMessageNotificationRemoved(QStringLiteral("c1"));
    queue()->notifyMessageNotificationRead(QStringLiteral("c2"));
    queue()->notifyNotificationListChanged(false, true);
    // Four notifications to two listeners make eight entries. The window comes first because it
    // was registered before the tray; adding it again neither moved nor doubled it.
    EXPECT_EQ(m_journal.calls,
        QStringList({ "shown:added:bob:item", "tray:added:bob:item", "shown:removed:c1",
            "tray:removed:c1", "shown:read:c2", "tray:read:c2", "shown:list:01", "tray:list:01" }));
}

TEST_F(UIEventQueueTest, WithoutWindowsOnlyTheTrayHears)
{
    TrayListener tray(m_journal, QStringLiteral("tray"));
    queue()->addListener(&tray);
    {
        // The inner scope deletes the window while it is still registered, without a call to
        // removeListener.
        auto window = shownWindow(QStringLiteral("gone"));
        queue()->addListener(window.get());
    } // deleted: it leaves the queue
    queue()->notifyNotificationListChanged(true, true);
    EXPECT_EQ(m_journal.calls, QStringList({ "tray:list:11" }));
}

TEST_F(UIEventQueueTest, ListenerLeavingDuringABroadcastIsNotCalled)
{
    TrayListener first(m_journal, QStringLiteral("first"));
    auto second = std::make_unique<TrayListener>(m_journal, QStringLiteral("second"));
    TrayListener third(m_journal, QStringLiteral("third"));
    queue()->addListener(&first);
    queue()->addListener(second.get());
    queue()->addListener(&third);
    // The first one closes the second one's window while it is told.
    first.onList = [&] { second.reset(); };
    // The second listener is deleted while the broadcast is under way. It must not be called
    // through a dangling pointer, and its removal must not make the loop skip the third.
    queue()->notifyNotificationListChanged(true, false);
    EXPECT_EQ(m_journal.calls, QStringList({ "first:list:10", "third:list:10" }));
}

TEST_F(UIEventQueueTest, SkinChangeOneListenerATick)
{
    TrayListener tray(m_journal, QStringLiteral("tray"));
    auto a = shownWindow(QStringLiteral("a"));
    auto b = shownWindow(QStringLiteral("b"));
    WindowListener neverShown(m_journal, QStringLiteral("never"));
    // The list type is spelled out because the pointers are of different classes and would not
    // deduce to one.
    for (CUIEventListener *l :
        std::initializer_list<CUIEventListener *> { &tray, a.get(), b.get(), &neverShown })
        queue()->addListener(l);

    queue()->postSkinChanged();
    queue()->postSkinChanged(); // twice before draining: still once each
    EXPECT_TRUE(queue()->isDraining());
    // Four listeners are registered, but the one never shown is not owed a call, and the second
    // post adds nothing.
    EXPECT_EQ(queue()->pendingCount(), 3);
    for (int tick = 1; tick <= 3; ++tick) {
        // The tick is called by hand. No event loop runs between these calls, so the timer adds no
        // ticks of its own.
        queue()->slot_queenHandle();
        EXPECT_EQ(m_journal.calls.size(), tick);
    }
    // Sorted, because this test leaves open which listener a tick picks.
    m_journal.calls.sort();
    EXPECT_EQ(m_journal.calls, QStringList({ "a:skin", "b:skin", "tray:skin" }));
    EXPECT_TRUE(queue()->isDraining());
    queue()->slot_queenHandle(); // nothing owed: the timer goes
    EXPECT_FALSE(queue()->isDraining());
}

TEST_F(UIEventQueueTest, PendingListenersThatDieAreSkipped)
{
    auto deleted = shownWindow(QStringLiteral("deleted"));
    auto destroyed = shownWindow(QStringLiteral("destroyed"));
    auto kept = shownWindow(QStringLiteral("kept"));
    queue()->addListener(deleted.get());
    queue()->addListener(destroyed.get());
    queue()->addListener(kept.get());
    queue()->postSkinChanged();
    deleted.reset();
    destroyed->destroyNativeWindow();
    // The deleted listener has left the pending ones, whereas the one without its native window is
    // still counted and is dropped only when its turn comes.
    EXPECT_EQ(queue()->pendingCount(), 2);
    // Two ticks for the two pending entries, so the order in which they are picked does not
    // matter.
    queue()->slot_queenHandle();
    queue()->slot_queenHandle();
    EXPECT_EQ(m_journal.calls, QStringList({ "kept:skin" }));
}

TEST_F(UIEventQueueTest, TheTimerDrainsAndStops)
{
    // Set before the first call of queue(), so the queue is created with the short interval.
    CUIEventInstance::setQueueInterval(5);
    TrayListener one(m_journal, QStringLiteral("one"));
    TrayListener two(m_journal, QStringLiteral("two"));
    queue()->addListener(&one);
    queue()->addListener(&two);
    queue()->postSkinChanged();
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_journal.calls.size() == 2; }));
    // The timer stops only on a tick that finds nothing owed, after the last call, so the end of
    // draining is waited for.
    EXPECT_TRUE(kxtest::waitUntil([&] { return !queue()->isDraining(); }));
    // Posting again starts a new round.
    queue()->postSkinChanged();
    EXPECT_TRUE(kxtest::waitUntil([&] { return m_journal.calls.size() == 4; }));
    queue()->removeListener(&one);
    queue()->postSkinChanged();
    EXPECT_EQ(queue()->pendingCount(), 1);
}

TEST_F(UIEventQueueTest, ReleasedWhileDraining)
{
    TrayListener tray(m_journal, QStringLiteral("tray"));
    queue()->addListener(&tray);
    queue()->postSkinChanged();
    // One call is still owed at this point. Releasing the queue must drop it rather than deliver
    // it.
    CUIEventInstance::Release();
    // The queue's timer went with it: nothing is left to run, but what was posted.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(m_journal.calls.isEmpty());
    // The listener outlives the queue and leaves nothing behind.
}
