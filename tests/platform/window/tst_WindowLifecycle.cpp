// A window's life: the order of creation, initialisation, destruction and the last call; owned
// windows going first; modal runs ended by EndDialog, by their destruction and nested; timers by
// id on a clock the test moves, and on Qt's.
#include "RecordingWnd.h"

#include "platform/KxPlatform.h"
#include "platform/window/KxWindowLayer.h"
#include "platform/window/fakes/ManualWindowTimers.h"

#include "KxTestLoop.h"

#include <QString>
#include <algorithm>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Messages from WM_USER upwards are private to the window class, so this number can't be mistaken
// for a system message that a window receives on its own.
constexpr UINT kPing = WM_USER + 1;

// A log several windows write to, as "<name>:<message>".
struct Log
{
    QStringList lines;
    // Both hooks keep pointers to this log and to the window. The log therefore has to outlive the
    // window's destruction, which is why a test declares it ahead of its windows: locals are
    // destroyed in reverse order.
    void attach(RecordingWnd &window, const QString &name, std::initializer_list<UINT> watched)
    {
        // The array behind an initializer_list ends with the calling expression, while the hook
        // runs much later, so the hook carries its own copy.
        const std::vector<UINT> list(watched);
        window.onMessage = [this, name, list](UINT message, WPARAM, LPARAM, LRESULT *) {
            for (UINT w : list) {
                if (w == message)
                    lines << QStringLiteral("%1:%2").arg(name).arg(message);
            }
            return false;
        };
        // The suffix is decided at the time of the call, so one line of the log shows both when
        // the last call came and whether the handle was already gone by then.
        window.onPostNcDestroy = [this, name, &window] {
            lines << QStringLiteral("%1:last%2").arg(name, window.GetSafeHwnd() ? "" : " unbound");
        };
    }
};

class ModalDialog : public RecordingDialog
{
public:
    using RecordingDialog::RecordingDialog;
    std::function<void(ModalDialog &)> onInit;
    bool OnInitDialog() override
    {
        RecordingDialog::OnInitDialog();
        if (onInit)
            onInit(*this);
        return true;
    }
};

} // namespace

TEST(WindowLifecycle, CreationAndDestructionComeInTheirOrder)
{
    Log log;
    RecordingWnd owner;
    RecordingWnd owned;
    log.attach(owner, QStringLiteral("owner"), { WM_DESTROY, WM_NCDESTROY });
    log.attach(owned, QStringLiteral("owned"), { WM_DESTROY, WM_NCDESTROY });
    ASSERT_TRUE(owner.CreateEx(0, QStringLiteral("owner"), WS_POPUP, QRect(10, 10, 50, 40), nullptr));
    ASSERT_TRUE(owned.CreateEx(0, QStringLiteral("owned"), WS_POPUP, QRect(20, 20, 30, 30), &owner));
    // Created: WM_CREATE first, then where it is.
    ASSERT_GE(owner.messages.size(), 3u);
    EXPECT_EQ(owner.messages[0].message, UINT(WM_CREATE));
    EXPECT_EQ(owner.messages[1].message, UINT(WM_SIZE));
    // QRect takes x, y, width and height, so the size is 50 by 40, with the width in the low word
    // and the height in the high word.
    EXPECT_EQ(owner.messages[1].lParam, MAKELPARAM(50, 40));
    EXPECT_EQ(owner.messages[2].message, UINT(WM_MOVE));

    // Taken before the destruction, because the object no longer holds its handle afterwards and
    // IsWindow needs the old value.
    const HWND ownedHandle = owned.GetSafeHwnd();
    EXPECT_TRUE(owner.DestroyWindow());
    // The owned window goes first, each with its last call after it lost its handle.
    EXPECT_EQ(log.lines,
        QStringList({ QStringLiteral("owned:%1").arg(WM_DESTROY),
            QStringLiteral("owned:%1").arg(WM_NCDESTROY), QStringLiteral("owned:last unbound"),
            QStringLiteral("owner:%1").arg(WM_DESTROY),
            QStringLiteral("owner:%1").arg(WM_NCDESTROY), QStringLiteral("owner:last unbound") }));
    EXPECT_FALSE(CWnd::IsWindow(ownedHandle));
    // The owner's destruction has already taken this window, so a second destruction has nothing
    // to do and reports false.
    EXPECT_FALSE(owned.DestroyWindow());
}

TEST(WindowLifecycle, AWindowWhoseCreationIsRefusedIsNotMade)
{
    RecordingWnd window;
    // An answer of -1 to WM_CREATE refuses the window. The hook returns true for that message
    // alone, so its answer is claimed nowhere else.
    window.onMessage = [](UINT message, WPARAM, LPARAM, LRESULT *answer) {
        *answer = -1;
        return message == WM_CREATE;
    };
    EXPECT_FALSE(window.CreateEx(0, QString(), WS_POPUP, QRect(0, 0, 10, 10), nullptr));
    EXPECT_EQ(window.GetSafeHwnd(), nullptr);
    // A refused window still gets one WM_DESTROY, so handlers of that message must cope with a
    // window that never finished its creation.
    EXPECT_EQ(window.count(WM_DESTROY), 1);
}

TEST(WindowLifecycle, ModalRunsEndAsTheyAreTold)
{
    struct Row
    {
        const char *name;
        std::function<void(ModalDialog &)> init;
        std::function<void(ModalDialog &, UINT)> onMessage;
        int result;
        // False for the row that calls EndDialog from OnInitDialog: DoModal then gives 5 without
        // the dialog ever receiving WM_SHOWWINDOW.
        bool shown;
    };
    const Row rows[] = {
        { "EndDialog from a posted message", [](ModalDialog &d) { d.PostMessage(kPing); },
            [](ModalDialog &d, UINT m) {
                if (m == kPing)
                    d.EndDialog(7);
            },
            7, true },
        { "EndDialog while initialising", [](ModalDialog &d) { d.EndDialog(5); }, nullptr, 5,
            false },
        { "destroyed inside the loop", [](ModalDialog &d) { d.PostMessage(kPing); },
            [](ModalDialog &d, UINT m) {
                // No EndDialog has supplied a result here, so DoModal is expected to return -1.
                if (m == kPing)
                    d.DestroyWindow();
            },
            -1, true },
        { "a close request cancels",
            [](ModalDialog &d) { d.PostMessage(WM_SYSCOMMAND, SC_CLOSE); }, nullptr, IDCANCEL,
            true },
        { "OK by command", [](ModalDialog &d) { d.PostMessage(WM_COMMAND, IDOK); }, nullptr, IDOK,
            true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ModalDialog dialog;
        dialog.m_dialogRect = QRect(100, 100, 120, 80);
        dialog.onInit = row.init;
        dialog.onMessage = [&](UINT message, WPARAM, LPARAM, LRESULT *) {
            // Three rows pass nullptr, which makes an empty std::function, and calling one would
            // throw.
            if (row.onMessage)
                row.onMessage(dialog, message);
            return false;
        };
        EXPECT_EQ(dialog.DoModal(), row.result);
        EXPECT_EQ(dialog.count(WM_SHOWWINDOW) > 0, row.shown);
        EXPECT_LT(dialog.indexOf(WM_CREATE), dialog.indexOf(WM_INITDIALOG));
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
        EXPECT_EQ(dialog.count(WM_DESTROY), 1);
    }
}

TEST(WindowLifecycle, AModalRunDisablesItsOwnerAndNestsInAnother)
{
    RecordingWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, QString(), WS_POPUP, QRect(0, 0, 40, 40), nullptr));
    ModalDialog outer(0, &owner);
    outer.m_dialogRect = QRect(50, 50, 100, 80);
    outer.onInit = [](ModalDialog &d) { d.PostMessage(kPing); };
    QStringList order;
    bool ownerDisabled = false;
    int inner = 0;
    outer.onMessage = [&](UINT message, WPARAM, LPARAM, LRESULT *) {
        if (message != kPing)
            return false;
        // Read while the outer run is still going, since the owner is enabled again once DoModal
        // has returned.
        ownerDisabled = !owner.IsWindowEnabled();
        ModalDialog nested(0, &outer);
        nested.m_dialogRect = QRect(60, 60, 60, 40);
        nested.onInit = [](ModalDialog &d) { d.PostMessage(kPing); };
        nested.onMessage = [&](UINT m, WPARAM, LPARAM, LRESULT *) {
            if (m == kPing) {
                order << QStringLiteral("inner ends");
                nested.EndDialog(3);
            }
            return false;
        };
        // Runs a second modal loop inside the outer dialog's handler and comes back only after
        // EndDialog(3). That puts "inner ends" ahead of "outer ends" and keeps the results 3 and 4
        // apart.
        inner = nested.DoModal();
        order << QStringLiteral("outer ends");
        outer.EndDialog(4);
        return false;
    };
    EXPECT_EQ(outer.DoModal(), 4);
    EXPECT_EQ(inner, 3);
    EXPECT_EQ(order, QStringList({ QStringLiteral("inner ends"), QStringLiteral("outer ends") }));
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST(WindowLifecycle, TimersFireByIdInTheOrderOfTheirTimes)
{
    auto timers = std::make_shared<ManualWindowTimers>();
    // Installed before the window sets a timer. The window is declared later and so is destroyed
    // first, while the manual clock is still in place.
    KxPlatform::ScopedOverride<IWindowTimers> installed(&KxWindowLayer::setWindowTimers, timers);
    RecordingWnd window;
    ASSERT_TRUE(window.CreateEx(0, QString(), WS_POPUP, QRect(0, 0, 10, 10), nullptr));
    EXPECT_EQ(window.SetTimer(1, 100), UINT_PTR(1));
    EXPECT_EQ(window.SetTimer(2, 250), UINT_PTR(2));
    window.messages.clear();
    // Timer 1 is due at 100, 200, 300, 400 and 500, timer 2 at 250 and 500, which makes seven.
    // Both are due at 500, and there timer 2 comes first.
    EXPECT_EQ(timers->Advance(500), 7);
    std::vector<WPARAM> ids;
    for (const Recorded &r : window.of(WM_TIMER))
        ids.push_back(r.wParam);
    EXPECT_EQ(ids, (std::vector<WPARAM> { 1, 1, 2, 1, 1, 2, 1 }));
    // Through the pump, like any queued message.
    EXPECT_EQ(std::count(window.pretranslated.begin(), window.pretranslated.end(), UINT(WM_TIMER)),
        7);

    // Setting a running id again restarts it with the new interval; a killed one stays quiet.
    window.messages.clear();
    // The clock stands at 500, so the restarted timer is due at 800: advancing by 299 reaches 799
    // and fires nothing, and one more fires it.
    window.SetTimer(1, 300);
    EXPECT_TRUE(window.KillTimer(2));
    EXPECT_FALSE(window.KillTimer(2));
    EXPECT_EQ(timers->Advance(299), 0);
    EXPECT_EQ(timers->Advance(1), 1);
    EXPECT_EQ(window.of(WM_TIMER).size(), 1u);
    // A timer killed from its own message stops there.
    window.onMessage = [&](UINT message, WPARAM id, LPARAM, LRESULT *) {
        // Advancing by 10000 would cover 33 intervals of 300, but the kill during the first leaves
        // one firing and no timer.
        if (message == WM_TIMER)
            window.KillTimer(id);
        return false;
    };
    EXPECT_EQ(timers->Advance(10000), 1);
    EXPECT_EQ(timers->Count(), 0u);
    // Destroying the window takes its timers along.
    window.onMessage = nullptr;
    // Left running, this timer would come due 100 times in the final advance of 1000.
    window.SetTimer(5, 10);
    window.DestroyWindow();
    EXPECT_EQ(timers->Count(), 0u);
    EXPECT_EQ(timers->Advance(1000), 0);
}

TEST(WindowLifecycle, TheDefaultTimersRunOnQtsClock)
{
    RecordingWnd window;
    ASSERT_TRUE(window.CreateEx(0, QString(), WS_POPUP, QRect(0, 0, 10, 10), nullptr));
    window.SetTimer(9, 5);
    // Three firings show that the timer repeats. The test asks for at least three because a real
    // clock may deliver more before the condition is checked.
    ASSERT_TRUE(kxtest::waitUntil([&] { return window.count(WM_TIMER) >= 3; }));
    for (const Recorded &r : window.of(WM_TIMER))
        EXPECT_EQ(r.wParam, WPARAM(9));
    EXPECT_TRUE(window.KillTimer(9));
    EXPECT_FALSE(window.KillTimer(9));
}
