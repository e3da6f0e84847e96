// The skinned dialog on a real X server: keys it keeps from the dialog, input blocked, dragging
// by the background, the capture outside the window, hiding on deactivation, its outline, and
// the routing of the kit's notifications.
#include "SkinX11.h"

#include "platform/window/CWnd.h"

#include <QApplication>
#include <QTemporaryDir>

#include <X11/keysym.h>

#include <thread>

#include <gtest/gtest.h>

namespace {

// Plays synthetic X input at a 320 by 200 dialog holding two coloured test controls, one of them
// acting as an edit, and reads back what those controls logged. The fixture builds and shows the
// dialog anew for each test; a test then moves, presses, taps or posts, waits until the log or the
// server shows the effect, and compares. Input and posts arrive asynchronously, so a check that
// something did not happen leans on a later event that did arrive. The outline test builds dialogs
// of its own and compares their back buffers instead.
constexpr Draw::Argb kRed = 0xFFC02020;
constexpr Draw::Argb kBlue = 0xFF2040C0;
constexpr Draw::Argb kPaper = 0xFFF0ECE0;

class SkinDialogX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(server.isValid());
        // Every press is a press of its own, however quickly the machine gives the next.
        QApplication::setDoubleClickInterval(0);
        dialog = makeDialog<skinx11::WatchedDialog>(320, 200);
        ASSERT_TRUE(dialog);
        button = addCtrl(dialog.get(), SkinRect { 20, 20, 120, 80 }, kRed);
        edit = addCtrl(dialog.get(), SkinRect { 140, 20, 300, 60 }, kBlue);
        edit->edit = true;
        ASSERT_TRUE(skinx11::showDialog(server, *dialog));
    }

    // The interval belongs to the whole application, so the zero from SetUp would otherwise carry
    // over into later tests of the same process.
    void TearDown() override { QApplication::setDoubleClickInterval(400); }

    // Members are destroyed in reverse order, so the dialog goes while the X connection still
    // exists. The two control pointers are plain ones that the fixture never deletes.
    kxtest::X11Input server;
    std::unique_ptr<skinx11::WatchedDialog> dialog;
    TestCtrl *button = nullptr;
    TestCtrl *edit = nullptr;
};

} // namespace

TEST_F(SkinDialogX11, EnterAndEscapeNeverCloseItAndAnEditStillGetsThem)
{
    struct Row
    {
        const char *name;
        unsigned long keysym;
        UINT vk;
        bool editFocused;
        bool editTakes;
        int focusKeys; // OnKeyDown calls the focused control gets
    };
    // Enter and Escape never become a key call, whoever has the focus, while a letter does unless
    // an edit takes it first. For Enter on the edit the log must hold "pre 256 13": the message
    // number, then the virtual key.
    const Row rows[] = {
        { "Enter", XK_Return, VK_RETURN, false, false, 0 },
        { "Escape", XK_Escape, VK_ESCAPE, false, false, 0 },
        { "a letter", XK_a, 'A', false, false, 1 },
        { "Enter to an edit that takes it", XK_Return, VK_RETURN, true, true, 0 },
        { "Escape to an edit that lets it go", XK_Escape, VK_ESCAPE, true, false, 0 },
        { "a letter to an edit that lets it go", XK_a, 'A', true, false, 1 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TestCtrl *focus = row.editFocused ? edit : button;
        button->events.clear();
        edit->events.clear();
        // The same edit serves all the rows, so its answer is set anew each time and the logs are
        // emptied before the key is sent.
        edit->takeKeys = row.editTakes;
        focus->SetFocus();
        ASSERT_TRUE(skinx11::tap(server, *dialog, row.keysym));
        EXPECT_EQ(focus->count(QStringLiteral("key")), row.focusKeys);
        if (row.editFocused)
            EXPECT_TRUE(
                edit->events.contains(QStringLiteral("pre %1 %2").arg(WM_KEYDOWN).arg(row.vk)));
        else
            EXPECT_EQ(edit->count(QStringLiteral("pre")), 0);
        EXPECT_TRUE(dialog->GetSafeHwnd());
        EXPECT_TRUE(dialog->IsWindowVisible());
    }
}

TEST_F(SkinDialogX11, WithTheMouseBlockedClicksDoNothingAndKeysStillWork)
{
    button->SetFocus();
    dialog->SetMouseBlocked(true);
    // The point lies inside the button, which spans 20 to 120 across and 20 to 80 down, so without
    // the block it would log both a move and a press.
    ASSERT_TRUE(skinx11::pointAt(server, *dialog, 50, 50));
    server.press(1);
    server.release(1);
    // The key is sent after the click on the same connection, so once it is logged the click has
    // had its chance to arrive. That makes the zero counts below meaningful without a timed wait.
    ASSERT_TRUE(skinx11::tap(server, *dialog, XK_b));
    EXPECT_EQ(button->count(QStringLiteral("key")), 1);
    EXPECT_EQ(button->count(QStringLiteral("down")), 0);
    EXPECT_EQ(button->count(QStringLiteral("move")), 0);
    EXPECT_EQ(button->events.last(), QStringLiteral("key %1").arg(int('B')));
    // Let go again: the next click lands.
    dialog->SetMouseBlocked(false);
    // Two pixels away from the blocked point, so that the pointer really moves and the button gets
    // a fresh move before the press.
    ASSERT_TRUE(skinx11::pointAt(server, *dialog, 52, 50, button));
    server.press(1);
    server.release(1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return button->count(QStringLiteral("up")) == 1; }));
    EXPECT_EQ(button->count(QStringLiteral("down")), 1);
}

TEST_F(SkinDialogX11, APressOnTheBackgroundDragsTheWindowAPressOnAControlDoesNot)
{
    const QRect start = skinx11::serverRect(server, *dialog);
    ASSERT_FALSE(start.isNull());
    // On a control: the control has the press, the window stays.
    server.drag(skinx11::onScreen(*dialog, 60, 50), skinx11::onScreen(*dialog, 100, 90));
    ASSERT_TRUE(kxtest::waitUntil([&] { return button->count(QStringLiteral("up")) == 1; }));
    EXPECT_EQ(button->count(QStringLiteral("down")), 1);
    EXPECT_EQ(skinx11::serverRect(server, *dialog), start);

    // On the background: the window follows the pointer.
    const QPoint from = skinx11::onScreen(*dialog, 200, 150);
    server.drag(from, from + QPoint(60, 40));
    // The server moves the window some time after the drag, so its position is polled.
    // GetWindowRect is compared afterwards, which shows that the dialog's own idea of its place
    // agrees with the server's.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return skinx11::serverRect(server, *dialog).topLeft() == start.topLeft() + QPoint(60, 40);
    })) << "the window lies at "
        << skinx11::serverRect(server, *dialog).x() << ", "
        << skinx11::serverRect(server, *dialog).y();
    QRect told;
    dialog->GetWindowRect(&told);
    EXPECT_EQ(told.topLeft(), start.topLeft() + QPoint(60, 40));
    EXPECT_EQ(button->count(QStringLiteral("down")), 1);
}

TEST_F(SkinDialogX11, TheCaptureFollowsThePointerOutsideAndLeavesOnRelease)
{
    ASSERT_TRUE(skinx11::pointAt(server, *dialog, 50, 40, button));
    server.press(1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return button->count(QStringLiteral("down")) == 1; }));
    EXPECT_EQ(dialog->GetCaptureLayer(), button);
    // Far outside the window, above and left of it.
    const QPoint outside = skinx11::onScreen(*dialog, -100, -60);
    server.moveTo(outside);
    // The button logs positions relative to its own corner at (20, 20). The dialog point (-100,
    // -60) therefore becomes "move -120,-80", and the release there becomes "up -120,-80".
    const QString moved = QStringLiteral("move %1,%2").arg(-100 - 20).arg(-60 - 20);
    ASSERT_TRUE(kxtest::waitUntil([&] { return button->events.contains(moved); }))
        << button->events.join(QStringLiteral("; ")).toStdString();
    server.release(1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return button->count(QStringLiteral("up")) == 1; }));
    const int up = button->events.indexOf(QStringLiteral("up %1,%2").arg(-120).arg(-80));
    ASSERT_GE(up, 0) << button->events.join(QStringLiteral("; ")).toStdString();
    // Guards the access to the entry after the release. The leave has to follow the release
    // directly, with no further move between them.
    ASSERT_GT(button->events.size(), up + 1);
    EXPECT_EQ(button->events.at(up + 1), QStringLiteral("leave"));
    EXPECT_EQ(dialog->GetCaptureLayer(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(SkinDialogX11, AnAutoHiddenDialogGoesWhenAnotherWindowIsActivated)
{
    struct Row
    {
        const char *name;
        bool autoHidden;
    };
    const Row rows[] = { { "auto-hidden", true }, { "plain", false } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The auto-hidden row leaves the dialog hidden, so it is shown again before the plain row
        // starts.
        ASSERT_TRUE(skinx11::showDialog(server, *dialog));
        dialog->SetAutoHidden(row.autoHidden);
        button->SetFocus();
        button->events.clear();
        // Declared inside the loop, so this window is gone before the next row shows the dialog
        // again.
        CWnd other;
        ASSERT_TRUE(
            other.CreateEx(0, QStringLiteral("other"), WS_POPUP, QRect(20, 20, 100, 80), nullptr));
        other.ShowWindow(SW_SHOW);
        other.SetActiveWindow();
        // The button loses the focus in both rows, which makes its log entry a usable signal even
        // where the dialog stays visible.
        ASSERT_TRUE(
            kxtest::waitUntil([&] { return button->count(QStringLiteral("killfocus")) == 1; }));
        EXPECT_EQ(dialog->IsWindowVisible(), !row.autoHidden);
        EXPECT_EQ(dialog->GetFocusCtrl(), nullptr);
    }
}

TEST_F(SkinDialogX11, TheOutlineIsOneSwitchAndZeroGivesASquareWithoutBorder)
{
    struct Row
    {
        const char *name;
        int cornerRadius;
        QRgb corner; // (1, 1)
        QRgb topEdge; // (160, 0)
    };
    // The outline clips the background image (a dialog without one is a plain grey square).
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // One flat colour, so the much larger dialog shows the same paper however the 40 by 40 picture
    // is fitted to it.
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(QColor::fromRgba(kPaper));
    const QString background = folder.filePath(QStringLiteral("paper.png"));
    ASSERT_TRUE(picture.save(background));
    // The radius acts as a switch: 4 and 40 must give identical buffers. Row 4 has to come first
    // because row 40 is compared with the copy it leaves behind.
    const Row rows[] = {
        { "4", 4, 0, 0xFFE06918 },
        { "40", 40, 0, 0xFFE06918 },
        { "0", 0, kPaper, kPaper },
    };
    QImage first;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto shaped = makeDialog(320, 200, row.cornerRadius, background);
        ASSERT_TRUE(shaped);
        ASSERT_TRUE(skinx11::showDialog(server, *shaped));
        shaped->Invalidate(true);
        EXPECT_EQ(bufferPixel(*shaped, 1, 1), row.corner) << hexColour(bufferPixel(*shaped, 1, 1));
        EXPECT_EQ(bufferPixel(*shaped, 160, 0), row.topEdge)
            << hexColour(bufferPixel(*shaped, 160, 0));
        EXPECT_EQ(bufferPixel(*shaped, 160, 100), kPaper);
        // The mirror image of (1, 1) in a 320 by 200 buffer: one pixel in from the last column 319
        // and the last row 199.
        EXPECT_EQ(bufferPixel(*shaped, 318, 198), row.corner);
        // What the window shows is that buffer.
        EXPECT_EQ(qAlpha(shaped->GetPresentedImage().pixel(1, 1)), qAlpha(row.corner));
        if (row.cornerRadius == 4) {
            // A deep copy, since this dialog and its buffer are destroyed at the end of the pass.
            first = shaped->GetBufferBitmap()->Pixels().copy();
        } else if (row.cornerRadius == 40) {
            EXPECT_EQ(shaped->GetBufferBitmap()->Pixels(), first);
        }
    }
}

TEST_F(SkinDialogX11, TheKitsNotificationsReachTheirControlAndNoOther)
{
    // Posted in this order; the last is the marker the test waits for.
    button->PostMessage(3023, 5);
    // Neither 3024 here nor 2024 below may show up in the log, and the 3023 posted through the
    // dialog must not be handed to the button.
    button->PostMessage(3024, 6);
    dialog->PostMessage(3023, 0, 7);
    button->PostMessage(2024, 8);
    std::thread worker([this] { button->PostMessage(2025, 9); });
    // Joining before the next post fixes the order: 9 from the worker is queued ahead of the 10
    // posted later.
    worker.join();
    ASSERT_TRUE(kxtest::waitUntil([&] { return button->count(QStringLiteral("posted")) == 2; }));
    button->PostMessage(2026, 10);
    ASSERT_TRUE(kxtest::waitUntil([&] { return button->count(QStringLiteral("posted")) == 3; }));
    EXPECT_EQ(button->events.filter(QStringLiteral("posted")),
        QStringList({ QStringLiteral("posted 3023 5"), QStringLiteral("posted 2025 9"),
            QStringLiteral("posted 2026 10") }));
    EXPECT_EQ(edit->count(QStringLiteral("posted")), 0);
}

TEST_F(SkinDialogX11, ANotificationForADestroyedControlIsDropped)
{
    TestCtrl *gone = addCtrl(dialog.get(), SkinRect { 20, 100, 80, 140 }, kRed);
    // From the UI thread and from a worker, as a control's timer thread posts.
    gone->PostMessage(2025, 1);
    // The worker is joined before the delete, so the control is alive while it posts. The event
    // loop is not run in between, which leaves both messages pending when the control goes.
    std::thread worker([gone] { gone->PostMessage(2026, 2); });
    worker.join();
    delete gone;
    // A nested one, gone with its container.
    TestCtrl *panel = addCtrl(dialog.get(), SkinRect { 100, 100, 200, 180 }, kRed);
    panel->container = true;
    TestCtrl *inner = addCtrl(panel, SkinRect { 0, 0, 20, 20 }, kRed);
    ASSERT_TRUE(dialog->ContainsLayer(inner));
    inner->PostMessage(2027, 3);
    // The panel is detached first, then its children are destroyed, then the panel itself; the
    // message for the inner control is still waiting at that point.
    dialog->RemoveChild(panel);
    panel->DestroyChildren();
    delete panel;
    // Queued behind the three orphaned messages, so by the time the button logs this one they have
    // been passed over.
    button->PostMessage(3000, 4);
    ASSERT_TRUE(kxtest::waitUntil([&] { return button->count(QStringLiteral("posted")) == 1; }));
    EXPECT_EQ(button->events.filter(QStringLiteral("posted")),
        QStringList({ QStringLiteral("posted 3000 4") }));
}
