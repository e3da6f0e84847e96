// Messages by number: posted ones through the queue in order, sent ones handled before the call
// returns (from another thread too, on the UI thread), the pump's filters from the window to its
// owners, and nothing reaching a window that is gone.
#include "RecordingWnd.h"

#include "KxTestLoop.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

constexpr UINT kPing = WM_USER + 1;
constexpr UINT kAsk = WM_USER + 2;

bool make(CWnd &window, CWnd *owner = nullptr)
{
    return window.CreateEx(0, QStringLiteral("messages"), WS_POPUP, QRect(40, 40, 80, 60), owner);
}

} // namespace

TEST(WindowMessages, PostedOnesArriveInOrderThroughTheQueueFromAnyThread)
{
    RecordingWnd window;
    ASSERT_TRUE(make(window));
    window.messages.clear();
    ASSERT_TRUE(window.PostMessage(kPing, 0, 0));
    // Not before the event loop runs.
    EXPECT_EQ(window.count(kPing), 0);

    constexpr int kFromWorker = 300;
    const HWND target = window.GetSafeHwnd();
    std::thread worker([target] {
        for (int i = 1; i <= kFromWorker; ++i)
            CWnd::PostMessageTo(target, kPing, WPARAM(i), 0);
    });
    ASSERT_TRUE(kxtest::waitUntil([&] { return window.count(kPing) == kFromWorker + 1; }));
    worker.join();
    const std::vector<Recorded> pings = window.of(kPing);
    for (size_t i = 0; i < pings.size(); ++i) {
        EXPECT_EQ(pings[i].wParam, WPARAM(i)) << "ping " << i;
        EXPECT_TRUE(pings[i].uiThread);
    }
    // Each went through the pump's filter first.
    int filtered = 0;
    for (UINT message : window.pretranslated)
        filtered += message == kPing ? 1 : 0;
    EXPECT_EQ(filtered, kFromWorker + 1);
}

TEST(WindowMessages, SentOnesAreHandledBeforeTheCallReturns)
{
    RecordingWnd window;
    ASSERT_TRUE(make(window));
    window.onMessage = [](UINT message, WPARAM wParam, LPARAM lParam, LRESULT *answer) {
        if (message != kAsk)
            return false;
        *answer = LRESULT(wParam) * 10 + lParam;
        return true;
    };
    window.messages.clear();
    window.PostMessage(kPing);
    EXPECT_EQ(window.SendMessage(kAsk, 4, 2), 42);
    // Sent past the queue, and not through the pump's filter.
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].message, UINT(kAsk));
    EXPECT_TRUE(window.pretranslated.empty());

    // From another thread: handled on the UI thread while the sender waits for the answer.
    std::atomic<LRESULT> answer { -1 };
    const HWND target = window.GetSafeHwnd();
    std::thread worker([&] { answer = CWnd::SendMessageTo(target, kAsk, 7, 3); });
    ASSERT_TRUE(kxtest::waitUntil([&] { return answer.load() != -1; }));
    worker.join();
    EXPECT_EQ(answer.load(), 73);
    const std::vector<Recorded> asks = window.of(kAsk);
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_TRUE(asks[1].uiThread);
}

TEST(WindowMessages, NothingReachesAWindowThatIsGone)
{
    auto window = std::make_unique<RecordingWnd>();
    ASSERT_TRUE(make(*window));
    const HWND handle = window->GetSafeHwnd();
    // A message queued before a send from the same thread destroys the window; the send then
    // finds it gone and its sender is let go with 0.
    window->onMessage = [&](UINT message, WPARAM, LPARAM, LRESULT *) {
        if (message == kPing)
            window->DestroyWindow();
        return false;
    };
    std::atomic<LRESULT> answer { -1 };
    std::thread worker([&] {
        CWnd::PostMessageTo(handle, kPing, 0, 0);
        answer = CWnd::SendMessageTo(handle, kAsk, 1, 1);
    });
    ASSERT_TRUE(kxtest::waitUntil([&] { return answer.load() != -1; }));
    worker.join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_EQ(window->count(kAsk), 0);
    EXPECT_EQ(CWnd::FromHandle(handle), nullptr);
    EXPECT_FALSE(CWnd::PostMessageTo(handle, kPing, 0, 0));
    EXPECT_EQ(CWnd::SendMessageTo(handle, kAsk, 1, 1), 0);
    // Handles are not given out again.
    RecordingWnd next;
    ASSERT_TRUE(make(next));
    EXPECT_NE(next.GetSafeHwnd(), handle);
}

TEST(WindowMessages, ThePumpOffersAMessageToTheWindowThenToItsOwners)
{
    struct Row
    {
        const char *name;
        bool ownerTakesIt;
    };
    const Row rows[] = { { "the owner lets it pass", false }, { "the owner takes it", true } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingWnd owner;
        RecordingWnd owned;
        ASSERT_TRUE(make(owner));
        ASSERT_TRUE(make(owned, &owner));
        EXPECT_EQ(owned.GetParent(), &owner);
        EXPECT_EQ(owned.GetTopLevelParent(), &owner);
        owner.filter = [&](const MSG &msg) {
            return row.ownerTakesIt && msg.hwnd == owned.GetSafeHwnd();
        };
        owned.messages.clear();
        owned.PostMessage(kPing, 5, 6);
        ASSERT_TRUE(kxtest::waitUntil([&] { return !owner.pretranslated.empty(); }));
        ASSERT_EQ(owned.pretranslated.size(), 1u);
        EXPECT_EQ(owner.pretranslated.back(), UINT(kPing));
        // A second message proves the first was handled or taken by now.
        owned.PostMessage(kAsk);
        ASSERT_TRUE(kxtest::waitUntil([&] { return owned.pretranslated.size() == 2; }));
        ASSERT_TRUE(kxtest::waitUntil([&] { return row.ownerTakesIt || owned.count(kAsk) == 1; }));
        EXPECT_EQ(owned.count(kPing), row.ownerTakesIt ? 0 : 1);
        EXPECT_EQ(owner.count(kPing), 0);
    }
}
