// The window layer on a real X server without a window manager: mouse and key messages from
// real input, capture outside the window and leave tracking, the move of our own for a press on
// the caption, the desktop's close request, activation and showing without it, top-most through
// the window facility, cursors by id, layered pictures and the system values.
#include "RecordingWnd.h"

#include "platform/KxPlatform.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawImage.h"
#include "platform/fakes/FakeWindowFacility.h"
#include "platform/window/KxWindowLayer.h"
#include "platform/window/WindowCursors.h"
#include "platform/window/fakes/FakeSystemValues.h"

#include "KxGrab.h"
#include "KxTestLoop.h"
#include "KxX11Input.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "X11CloseRequest.h"

#include <gtest/gtest.h>

namespace {

// Shows the window and serves events until its native window is exposed; false when that does not
// happen in time. The native window is fetched anew on each poll and may be null.
bool showAndWait(CWnd &window, int command = SW_SHOW)
{
    window.ShowWindow(command);
    return kxtest::waitUntil([&] {
        QWindow *native = window.GetNativeWindow();
        return native && native->isExposed();
    });
}

// Ties each test to a real X server: input is made through the server member, reaches Qt as X
// events, and is checked in the messages that a RecordingWnd keeps. The waits between the two are
// needed because the events arrive later, through the event loop.
class WindowInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Another Qt platform would never see input made on the X server, so the test stops here
        // instead of running into its waits.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(server.isValid());
        // Two clicks in a row are a double click however long the machine takes between them.
        QApplication::setDoubleClickInterval(1000000);
    }
    // The interval belongs to the whole application, so Qt's usual 400 ms is put back before the
    // next test.
    void TearDown() override { QApplication::setDoubleClickInterval(400); }

    // A window at (100, 100) of 200 x 150, shown and exposed.
    bool open(RecordingWnd &window, DWORD exStyle = 0, CWnd *owner = nullptr,
        UINT classStyle = CS_DBLCLKS, const QRect &rect = QRect(100, 100, 200, 150))
    {
        // The window is shown only if it was created; a failure of either step gives false.
        return window.CreateEx(exStyle, QStringLiteral("input"), WS_POPUP, rect, owner, 0,
                   classStyle)
            && showAndWait(window);
    }

    kxtest::X11Input server;
};

} // namespace

// Runs the same clicks on two windows that differ in CS_DBLCLKS: the second left press is a double
// click with the style and a plain press without it.
TEST_F(WindowInput, MouseMessagesCarryClientPointsAndKeys)
{
    struct Row
    {
        const char *name;
        UINT classStyle;
        UINT secondPress;
        int x; // Qt drops a move to where the pointer was last seen: each row has its point
    };
    const Row rows[] = { { "double clicks asked for", CS_DBLCLKS, WM_LBUTTONDBLCLK, 50 },
        { "double clicks not asked for", 0, WM_LBUTTONDOWN, 60 } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingWnd window;
        ASSERT_TRUE(open(window, 0, nullptr, row.classStyle));
        // The window's corner is at (100, 100), so screen point (150, 140) is client point (50,
        // 40) in the first row.
        server.moveTo(QPoint(100 + row.x, 140));
        ASSERT_TRUE(kxtest::waitUntil([&] { return window.count(WM_MOUSEMOVE) > 0; }));
        EXPECT_EQ(window.of(WM_MOUSEMOVE).back().lParam, MAKELPARAM(row.x, 40));
        // Drops the messages of showing and moving, so that what follows starts with the first
        // press.
        window.messages.clear();
        server.press(1);
        server.release(1);
        server.press(1);
        server.release(1);
        server.press(3);
        server.release(3);
        // The right release is the last input made, so once it is here the button messages before
        // it are here too.
        ASSERT_TRUE(kxtest::waitUntil([&] { return window.count(WM_RBUTTONUP) == 1; }));
        std::vector<UINT> buttons;
        for (const Recorded &r : window.messages) {
            // The numbers from WM_LBUTTONDOWN to WM_MBUTTONDBLCLK hold the button messages of all
            // three buttons, so paints and other traffic fall out of the comparison.
            if (r.message != WM_MOUSEMOVE && r.message >= WM_LBUTTONDOWN
                && r.message <= WM_MBUTTONDBLCLK)
                buttons.push_back(r.message);
        }
        EXPECT_EQ(buttons,
            (std::vector<UINT> { WM_LBUTTONDOWN, WM_LBUTTONUP, row.secondPress, WM_LBUTTONUP,
                WM_RBUTTONDOWN, WM_RBUTTONUP }));
        // wParam tells which buttons are down after the event: a press includes its own button,
        // and the release of the last one leaves 0.
        EXPECT_EQ(window.of(WM_LBUTTONDOWN).front().wParam, WPARAM(MK_LBUTTON));
        EXPECT_EQ(window.of(WM_LBUTTONDOWN).front().lParam, MAKELPARAM(row.x, 40));
        EXPECT_EQ(window.of(WM_LBUTTONUP).front().wParam, WPARAM(0));
        EXPECT_EQ(window.of(WM_RBUTTONDOWN).front().wParam, WPARAM(MK_RBUTTON));
    }
}

TEST_F(WindowInput, TheCaptureKeepsMovesOutsideAndTheLeaveFollowsTheRelease)
{
    RecordingWnd window;
    ASSERT_TRUE(open(window));
    // Acts as a button control does: the press takes the capture and asks for the leave, the
    // release gives the capture back. Returning false lets the normal procedure run as well.
    window.onMessage = [&](UINT message, WPARAM, LPARAM, LRESULT *) {
        if (message == WM_LBUTTONDOWN) {
            window.SetCapture();
            window.TrackMouseEvent(TME_LEAVE);
        } else if (message == WM_LBUTTONUP) {
            CWnd::ReleaseCapture();
        }
        return false;
    };
    server.moveTo(QPoint(120, 120));
    server.press(1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return CWnd::GetCapture() == &window; }));
    // The window ends at (300, 250), so this point is well outside. The move still arrives through
    // the capture, as client point (500 - 100, 420 - 100) = (400, 320).
    server.moveTo(QPoint(500, 420));
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return !window.of(WM_MOUSEMOVE).empty()
            && window.of(WM_MOUSEMOVE).back().lParam == MAKELPARAM(400, 320);
    }));
    // The pointer has left the window, but the leave is held back as long as the capture lasts.
    EXPECT_EQ(window.count(WM_MOUSELEAVE), 0);
    server.release(1);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return window.count(WM_LBUTTONUP) == 1 && window.count(WM_MOUSELEAVE) == 1; }));
    // The release has to come first: it ends the capture, and that lets the leave through.
    EXPECT_LT(window.indexOf(WM_LBUTTONUP), window.indexOf(WM_MOUSELEAVE));
    EXPECT_EQ(window.of(WM_LBUTTONUP).front().lParam, MAKELPARAM(400, 320));
    EXPECT_EQ(window.count(WM_CAPTURECHANGED), 1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(WindowInput, LeaveTrackingPostsOnceWhenThePointerLeaves)
{
    RecordingWnd window;
    ASSERT_TRUE(open(window));
    server.moveTo(QPoint(150, 150));
    ASSERT_TRUE(kxtest::waitUntil([&] { return window.count(WM_MOUSEMOVE) > 0; }));
    // The request is made with the pointer inside, so the leave has to wait for the move to (600,
    // 600).
    ASSERT_TRUE(window.TrackMouseEvent(TME_LEAVE));
    server.moveTo(QPoint(600, 600));
    ASSERT_TRUE(kxtest::waitUntil([&] { return window.count(WM_MOUSELEAVE) == 1; }));
    // Once: a second leave needs a second request, which comes at once with the pointer outside.
    server.moveTo(QPoint(150, 150));
    server.moveTo(QPoint(650, 650));
    // The window's own message makes one more trip through the queue, which gives an unwanted
    // second leave the time to show.
    window.PostMessage(WM_USER);
    ASSERT_TRUE(kxtest::waitUntil([&] { return window.count(WM_USER) == 1; }));
    EXPECT_EQ(window.count(WM_MOUSELEAVE), 1);
    window.TrackMouseEvent(TME_LEAVE);
    ASSERT_TRUE(kxtest::waitUntil([&] { return window.count(WM_MOUSELEAVE) == 2; }));
}

TEST_F(WindowInput, APressOnTheCaptionMovesTheWindow)
{
    RecordingWnd window;
    ASSERT_TRUE(open(window));
    // The popup has no caption, so the handler passes its client press on as a press on HTCAPTION,
    // which starts the move.
    window.onMessage = [&](UINT message, WPARAM, LPARAM lParam, LRESULT *) {
        if (message == WM_LBUTTONDOWN)
            window.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, lParam);
        return false;
    };
    const unsigned long id = window.GetNativeWindow()->winId();
    // The geometry is asked of the X server, so the test sees where the window really is and not
    // just what the window layer believes.
    ASSERT_EQ(server.windowGeometry(id), QRect(100, 100, 200, 150));
    // The pointer travels (100, 60), which takes the corner from (100, 100) to (200, 160); the
    // size must not change.
    server.drag(QPoint(150, 150), QPoint(250, 210));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return server.windowGeometry(id) == QRect(200, 160, 200, 150); }));
    QRect rect;
    // The window layer must have followed the move too, both in its stored rectangle and in the
    // WM_MOVE it reports.
    window.GetWindowRect(&rect);
    EXPECT_EQ(rect, QRect(200, 160, 200, 150));
    ASSERT_FALSE(window.of(WM_MOVE).empty());
    EXPECT_EQ(window.of(WM_MOVE).back().lParam, MAKELPARAM(200, 160));
    // The move took the press and its release.
    EXPECT_EQ(window.count(WM_LBUTTONUP), 0);
}

TEST_F(WindowInput, KeysBecomeKeyMessagesWithVirtualKeysAndCharacters)
{
    RecordingWnd window;
    ASSERT_TRUE(open(window));
    // The server sends keys to the window with the input focus, so nothing may be typed before the
    // focus has arrived.
    window.SetFocus();
    ASSERT_TRUE(kxtest::waitUntil([&] { return CWnd::GetFocus() == &window; }));
    // The virtual key names the key and not the character: a plain and a shifted letter both give
    // 'A', while WM_CHAR gives 'a' and 'A'.
    struct Row
    {
        const char *name;
        unsigned long keysym;
        QList<unsigned long> modifiers;
        UINT vk;
        int character; // -1: none
        bool extended;
    };
    const Row rows[] = {
        { "a letter", keys::a(), {}, 'A', 'a', false },
        { "a shifted letter", keys::a(), { keys::shift() }, 'A', 'A', false },
        { "a shifted digit", keys::one(), { keys::shift() }, '1', '!', false },
        { "Enter", keys::enter(), {}, VK_RETURN, 13, false },
        { "Escape", keys::escape(), {}, VK_ESCAPE, 27, false },
        { "Tab", keys::tab(), {}, VK_TAB, 9, false },
        { "Backspace", keys::backspace(), {}, VK_BACK, 8, false },
        { "an arrow", keys::left(), {}, VK_LEFT, -1, true },
        { "Delete", keys::del(), {}, VK_DELETE, -1, true },
        { "a function key", keys::f5(), {}, VK_F1 + 4, -1, false },
        { "a symbol", keys::minus(), {}, VK_OEM_MINUS, '-', false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        window.messages.clear();
        server.tapKey(row.keysym, row.modifiers);
        ASSERT_TRUE(kxtest::waitUntil([&] {
            // A modifier sends key messages of its own, so the wait looks for the release of the
            // row's own key and not for just any release.
            for (const Recorded &r : window.of(WM_KEYUP)) {
                if (r.wParam == row.vk)
                    return true;
            }
            return false;
        }));
        // The character, if any, is queued behind the key press: one more message proves it came.
        window.PostMessage(WM_USER);
        ASSERT_TRUE(kxtest::waitUntil([&] { return window.count(WM_USER) == 1; }));
        Recorded down;
        // Without a matching press, down keeps message 0 and the assertion after the loop ends the
        // test.
        for (const Recorded &r : window.of(WM_KEYDOWN)) {
            if (r.wParam == row.vk)
                down = r;
        }
        ASSERT_EQ(down.message, UINT(WM_KEYDOWN));
        // The low word of lParam is the repeat count, bit 24 marks an extended key such as an
        // arrow, and bit 31 is clear on a press.
        EXPECT_EQ(LOWORD(quintptr(down.lParam)), 1);
        EXPECT_EQ(bool(quintptr(down.lParam) & (1u << 24)), row.extended);
        EXPECT_FALSE(quintptr(down.lParam) & (1u << 31));
        const std::vector<Recorded> chars = window.of(WM_CHAR);
        // Arrows, Delete and function keys stand for no character, so no WM_CHAR may follow them.
        if (row.character < 0) {
            EXPECT_TRUE(chars.empty());
        } else {
            ASSERT_EQ(chars.size(), 1u);
            EXPECT_EQ(chars[0].wParam, WPARAM(row.character));
            EXPECT_GT(window.indexOf(WM_CHAR), window.indexOf(WM_KEYDOWN));
        }
        // On a release bit 30 says that the key was down before and bit 31 that it is now going
        // up.
        for (const Recorded &up : window.of(WM_KEYUP)) {
            if (up.wParam == row.vk) {
                EXPECT_TRUE(quintptr(up.lParam) & (1u << 30));
                EXPECT_TRUE(quintptr(up.lParam) & (1u << 31));
            }
        }
    }
}

// DoModal does not return until the dialog ends, so the key is typed from inside the dialog's own
// message handler.
TEST_F(WindowInput, EnterAndEscapeEndADialogUnlessItWantsEveryKey)
{
    struct Row
    {
        const char *name;
        unsigned long keysym;
        bool wantsAllKeys;
        int result;
    };
    const Row rows[] = { { "Enter is OK", keys::enter(), false, IDOK },
        { "Escape is Cancel", keys::escape(), false, IDCANCEL },
        { "a dialog that wants every key gets Enter", keys::enter(), true, 99 } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingDialog dialog;
        dialog.m_dialogRect = QRect(200, 200, 160, 100);
        bool pressed = false;
        dialog.onMessage = [&](UINT message, WPARAM wParam, LPARAM, LRESULT *answer) {
            // Posting puts off the typing until the dialog is shown and its loop takes messages
            // from the queue.
            if (message == WM_SHOWWINDOW && wParam)
                dialog.PostMessage(WM_USER);
            // The flag is set before the nested wait, which serves events too, so another WM_USER
            // arriving meanwhile does not type a second key.
            if (message == WM_USER && !pressed) {
                pressed = true;
                dialog.SetFocus();
                EXPECT_TRUE(kxtest::waitUntil([&] { return CWnd::GetFocus() == &dialog; }));
                server.tapKey(row.keysym);
            }
            // With this answer the dialog leaves Enter to the window, where it arrives as an
            // ordinary WM_KEYDOWN.
            if (message == WM_GETDLGCODE && row.wantsAllKeys) {
                *answer = DLGC_WANTALLKEYS;
                return true;
            }
            // This sits in every row, so 99 shows that Enter reached the window. A result of IDOK
            // means the dialog took the key before it got here.
            if (message == WM_KEYDOWN && wParam == VK_RETURN)
                dialog.EndDialog(99);
            return false;
        };
        EXPECT_EQ(dialog.DoModal(), row.result);
    }
}

// The request becomes WM_SYSCOMMAND with SC_CLOSE, the default answer to that is WM_CLOSE, and the
// default answer to WM_CLOSE destroys the window. Refusing the first step stops the rest.
TEST_F(WindowInput, TheDesktopsCloseRequestIsASystemClose)
{
    struct Row
    {
        const char *name;
        bool refused;
    };
    const Row rows[] = { { "the default closes", false }, { "a window may refuse", true } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingWnd window;
        ASSERT_TRUE(open(window));
        window.onMessage = [&](UINT message, WPARAM wParam, LPARAM, LRESULT *answer) {
            *answer = 0;
            // The low four bits of a WM_SYSCOMMAND wParam are reserved for the system, so they are
            // masked off before the comparison.
            return row.refused && message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE;
        };
        ASSERT_TRUE(requestClose(window.GetNativeWindow()->winId()));
        ASSERT_TRUE(kxtest::waitUntil([&] { return window.count(WM_SYSCOMMAND) == 1; }));
        EXPECT_EQ(window.of(WM_SYSCOMMAND).front().wParam & 0xFFF0, WPARAM(SC_CLOSE));
        EXPECT_EQ(window.count(WM_CLOSE), row.refused ? 0 : 1);
        // A closed window has lost its handle, while one that refused still has it.
        EXPECT_EQ(window.GetSafeHwnd() == nullptr, !row.refused);
    }
}

TEST_F(WindowInput, ActivationFollowsShowsAndClicksUnlessTheWindowDeclines)
{
    RecordingWnd first;
    ASSERT_TRUE(open(first, 0, nullptr, CS_DBLCLKS, QRect(50, 50, 150, 100)));
    first.SetActiveWindow();
    // Both sides have to agree: the X server's input focus and the window layer's own idea of the
    // active window.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return server.inputFocus() == first.GetNativeWindow()->winId()
            && CWnd::GetActiveWindow() == &first;
    }));
    EXPECT_EQ(first.of(WM_ACTIVATE).back().wParam, WPARAM(WA_ACTIVE));

    // Shown without activation: the focus stays where it was.
    RecordingWnd shown;
    ASSERT_TRUE(shown.CreateEx(0, QStringLiteral("shown"), WS_POPUP, QRect(300, 50, 150, 100),
        nullptr));
    ASSERT_TRUE(showAndWait(shown, SW_SHOWNA));
    // A round trip through the queue gives a late activation the time to show.
    shown.PostMessage(WM_USER);
    ASSERT_TRUE(kxtest::waitUntil([&] { return shown.count(WM_USER) == 1; }));
    // The server's focus is checked as well as the messages, since a focus taken without a
    // WM_ACTIVATE would be wrong too.
    EXPECT_EQ(server.inputFocus(), first.GetNativeWindow()->winId());
    EXPECT_EQ(shown.count(WM_ACTIVATE), 0);

    // A window that never takes the activation answers clicks with MA_NOACTIVATE.
    RecordingWnd quiet;
    ASSERT_TRUE(open(quiet, WS_EX_NOACTIVATE, nullptr, CS_DBLCLKS, QRect(300, 200, 150, 100)));
    // The point lies inside the window, which covers (300, 200) to (450, 300).
    server.moveTo(QPoint(350, 250));
    server.press(1);
    server.release(1);
    ASSERT_TRUE(kxtest::waitUntil([&] { return quiet.count(WM_LBUTTONUP) == 1; }));
    EXPECT_EQ(quiet.count(WM_MOUSEACTIVATE), 1);
    EXPECT_EQ(server.inputFocus(), first.GetNativeWindow()->winId());
    EXPECT_EQ(quiet.count(WM_ACTIVATE), 0);

    // A click on a window that takes it activates it.
    RecordingWnd clicked;
    ASSERT_TRUE(clicked.CreateEx(0, QStringLiteral("clicked"), WS_POPUP,
        QRect(550, 50, 150, 100), nullptr));
    // Shown without activation, so that the WM_ACTIVATE seen below can come from nothing but the
    // click.
    ASSERT_TRUE(showAndWait(clicked, SW_SHOWNOACTIVATE));
    server.moveTo(QPoint(600, 100));
    server.press(1);
    server.release(1);
    // Waits for both halves of the change, the new window's activation and the old one's
    // WA_INACTIVE, because they are separate messages.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return !clicked.of(WM_ACTIVATE).empty() && !first.of(WM_ACTIVATE).empty()
            && first.of(WM_ACTIVATE).back().wParam == WPARAM(WA_INACTIVE);
    }));
    // A click gives WA_CLICKACTIVE, where SetActiveWindow above gave WA_ACTIVE.
    EXPECT_EQ(clicked.of(WM_ACTIVATE).back().wParam, WPARAM(WA_CLICKACTIVE));
    EXPECT_EQ(server.inputFocus(), clicked.GetNativeWindow()->winId());
}

TEST_F(WindowInput, TopMostGoesThroughTheWindowFacility)
{
    auto facility = std::make_shared<FakeWindowFacility>();
    // Installed before the windows open, since opening them makes the first two calls that are
    // checked.
    KxPlatform::ScopedOverride<IWindowFacility> installed(&KxPlatform::setWindowFacility, facility);
    RecordingWnd above;
    ASSERT_TRUE(open(above, WS_EX_TOPMOST));
    RecordingWnd tip;
    ASSERT_TRUE(open(tip, WS_EX_TOPMOST | WS_EX_NOACTIVATE));
    // One call per window: a top-most window that may be activated gets setTopMost, one with
    // WS_EX_NOACTIVATE gets keepAboveWithoutFocus instead.
    ASSERT_EQ(facility->calls().size(), 2u);
    EXPECT_EQ(facility->calls()[0].what, QStringLiteral("setTopMost"));
    EXPECT_TRUE(facility->calls()[0].on);
    EXPECT_EQ(facility->calls()[0].window, above.GetNativeWindow());
    EXPECT_EQ(facility->calls()[1].what, QStringLiteral("keepAboveWithoutFocus"));
    facility->clear();
    // With SWP_NOMOVE and SWP_NOSIZE the four zeros are ignored, so just the stacking changes:
    // first off, then on again.
    above.SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    above.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    above.SetForegroundWindow();
    ASSERT_EQ(facility->calls().size(), 3u);
    EXPECT_FALSE(facility->calls()[0].on);
    EXPECT_TRUE(facility->calls()[1].on);
    EXPECT_EQ(facility->calls()[2].what, QStringLiteral("bringToFront"));
    EXPECT_FALSE(above.GetExStyle() & WS_EX_NOACTIVATE);
    // The style follows the last SetWindowPos, which turned top-most back on.
    EXPECT_TRUE(above.GetExStyle() & WS_EX_TOPMOST);
}

TEST_F(WindowInput, CursorsComeByIdFromTheTable)
{
    struct Row
    {
        const char *name;
        bool system;
        UINT id;
        Qt::CursorShape shape;
    };
    // BlankCursor in a row means that no cursor is expected: an id the table does not know gives a
    // null handle, and the window then shows a blank shape.
    const Row rows[] = {
        { "arrow", true, IDC_ARROW, Qt::ArrowCursor },
        { "hand", true, IDC_HAND, Qt::PointingHandCursor },
        { "text beam", true, IDC_IBEAM, Qt::IBeamCursor },
        { "wait", true, IDC_WAIT, Qt::WaitCursor },
        { "cross", true, IDC_CROSS, Qt::CrossCursor },
        { "size all", true, IDC_SIZEALL, Qt::SizeAllCursor },
        { "size west-east", true, IDC_SIZEWE, Qt::SizeHorCursor },
        { "size north-south", true, IDC_SIZENS, Qt::SizeVerCursor },
        { "size north-west", true, IDC_SIZENWSE, Qt::SizeFDiagCursor },
        { "size north-east", true, IDC_SIZENESW, Qt::SizeBDiagCursor },
        { "no", true, IDC_NO, Qt::ForbiddenCursor },
        { "up arrow", true, IDC_UPARROW, Qt::UpArrowCursor },
        { "an unknown system id", true, 1, Qt::BlankCursor },
        { "the program's own 301", false, 301, Qt::BlankCursor },
    };
    RecordingWnd window;
    ASSERT_TRUE(open(window));
    server.moveTo(QPoint(150, 150));
    // SetCursor names no window, so the pointer must be known to be over this one before its shape
    // can be checked.
    ASSERT_TRUE(kxtest::waitUntil([&] { return CWnd::GetMouseWindow() == &window; }));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const HCURSOR cursor = KxWin::LoadCursor(row.system, row.id);
        EXPECT_EQ(cursor == nullptr, row.shape == Qt::BlankCursor);
        window.SetClassCursor(cursor);
        EXPECT_EQ(window.GetHostWidget()->cursor().shape(), row.shape);
        // Takes the class cursor away again, so the shape checked next can come from SetCursor
        // alone.
        window.SetClassCursor(nullptr);
        KxWin::SetCursor(cursor);
        EXPECT_EQ(window.GetHostWidget()->cursor().shape(), row.shape);
        EXPECT_EQ(KxWin::GetCursor(), cursor);
    }
    // Loading one id twice gives the same handle, so handles can be compared to tell cursors
    // apart.
    EXPECT_EQ(KxWin::LoadCursor(true, IDC_HAND), KxWin::LoadCursor(true, IDC_HAND));
}

// The picture's own alpha is multiplied by the constant one, pixel by pixel, and the same call
// moves the window.
TEST_F(WindowInput, ALayeredWindowShowsItsPictureWithTheConstantAlpha)
{
    RecordingWnd layered;
    ASSERT_TRUE(layered.CreateEx(WS_EX_LAYERED, QStringLiteral("layered"), WS_POPUP,
        QRect(100, 100, 40, 30), nullptr));
    ASSERT_TRUE(showAndWait(layered));
    CDrawImage picture(40, 30);
    // Colours are 0xAARRGGBB: one opaque pixel, one red pixel at half alpha, and the rest left
    // transparent.
    picture.SetPixel(0, 0, 0xFF102030);
    picture.SetPixel(1, 0, 0x80FF0000);
    CDrawDC source(&picture);
    const QPoint at(220, 180);
    const QSize size(40, 30);
    const QPoint from(0, 0);
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = 178;
    const int pushes = layered.GetLayeredUpdateCount();
    // The window was created at (100, 100); the call takes it to (220, 180) along with the new
    // picture.
    ASSERT_TRUE(layered.UpdateLayeredWindow(nullptr, &at, &size, &source, &from, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(layered.GetLayeredUpdateCount(), pushes + 1);
    EXPECT_EQ(layered.GetLayeredAlpha(), 178);
    QRect rect;
    layered.GetWindowRect(&rect);
    EXPECT_EQ(rect, QRect(at, size));
    const QImage shown = layered.GetPresentedImage();
    // The opaque pixel gives 255 * 178 / 255 = 178, the half one 128 * 178 / 255 = 89 in whole
    // numbers, and an untouched one stays 0.
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 178);
    EXPECT_EQ(qAlpha(shown.pixel(1, 0)), 0x80 * 178 / 255);
    EXPECT_EQ(qAlpha(shown.pixel(5, 5)), 0);
    // What the widget paints is the same picture.
    const QImage grabbed = kxtest::grabToFile(layered.GetHostWidget(), QStringLiteral("layered"));
    // Painting the widget may round the alpha once more, so one step of difference is allowed.
    EXPECT_NEAR(qAlpha(grabbed.pixel(0, 0)), 178, 1);
    EXPECT_EQ(qAlpha(grabbed.pixel(5, 5)), 0);

    // Only a layered window takes one.
    RecordingWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, QString(), WS_POPUP, QRect(0, 0, 10, 10), nullptr));
    EXPECT_FALSE(plain.UpdateLayeredWindow(nullptr, nullptr, nullptr, &source, &from, 0, &blend, ULW_ALPHA));
}

TEST_F(WindowInput, PaintingGoesThroughTheWindowsOwnContext)
{
    RecordingWnd window;
    // Set before the window opens, because the first erase comes with the first show.
    window.onMessage = [&](UINT message, WPARAM wParam, LPARAM, LRESULT *answer) {
        if (message == WM_ERASEBKGND) {
            // For WM_ERASEBKGND wParam carries the drawing context, here a pointer to a CDrawDC.
            // The answer 1 says that the background has been erased.
            reinterpret_cast<CDrawDC *>(wParam)->FillSolidRect(QRect(0, 0, 200, 150), 0xFF3366CC);
            *answer = 1;
            return true;
        }
        return false;
    };
    ASSERT_TRUE(open(window));
    ASSERT_TRUE(kxtest::waitUntil([&] { return window.count(WM_ERASEBKGND) > 0; }));
    EXPECT_GT(window.count(WM_PAINT), 0);
    const QImage grabbed = kxtest::grabToFile(window.GetHostWidget(), QStringLiteral("painted"));
    // The alpha is forced to full on the grabbed side, so the comparison is about the colour
    // alone.
    EXPECT_EQ(grabbed.pixel(10, 10) | 0xFF000000u, 0xFF3366CCu);
    // Invalidating without erase asks for a paint but no erase.
    const int erases = window.count(WM_ERASEBKGND);
    const int paints = window.count(WM_PAINT);
    window.InvalidateRect(nullptr, false);
    // Paints at once instead of through the queue, so the counts can be compared without a wait.
    window.UpdateWindow();
    EXPECT_EQ(window.count(WM_PAINT), paints + 1);
    EXPECT_EQ(window.count(WM_ERASEBKGND), erases);
}

TEST_F(WindowInput, TheSystemValuesComeFromOneProvider)
{
    // The desktop's own, on this server.
    EXPECT_EQ(KxWin::GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(KxWin::GetSystemMetrics(SM_CYSCREEN), 1024);
    DrawLogFont font;
    EXPECT_TRUE(KxWindowLayer::systemValues()->statusFont(&font));
    // A negative height follows the Windows font convention: it gives the height of the characters
    // and not of the whole line cell.
    EXPECT_LT(font.height, 0);
    EXPECT_FALSE(font.faceName.isEmpty());
    const int speed = KxWindowLayer::systemValues()->keyboardSpeed();
    // The keyboard speed is a step from 0, the slowest, to 31, the fastest, and not a time.
    EXPECT_TRUE(speed >= 0 && speed <= 31);
    EXPECT_GT(KxWindowLayer::systemValues()->caretBlinkTime(), 0);

    auto fake = std::make_shared<FakeSystemValues>();
    fake->screen = QSize(800, 600);
    // The work area leaves out a strip of 30 at the top of the 800 x 600 screen, so that centring
    // in the one or the other gives different results.
    fake->work = QRect(0, 30, 800, 570);
    fake->colours[COLOR_INFOBK] = 0xFF123456;
    // From here on the metrics, the colours and the centring below take their values from the
    // fake.
    KxPlatform::ScopedOverride<ISystemValues> installed(&KxWindowLayer::setSystemValues, fake);
    EXPECT_EQ(KxWin::GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(KxWin::GetSystemMetrics(SM_CYSCREEN), 600);
    EXPECT_EQ(KxWin::GetSysColor(COLOR_INFOBK), 0xFF123456u);
    RecordingWnd window;
    ASSERT_TRUE(window.CreateEx(0, QString(), WS_POPUP, QRect(0, 0, 200, 100), nullptr));
    window.CenterWindow();
    QRect rect;
    window.GetWindowRect(&rect);
    // Centred in the work area: x is (800 - 200) / 2 = 300 and y is 30 + (570 - 100) / 2 = 265.
    // Centring on the whole screen would give 250 for y.
    EXPECT_EQ(rect, QRect(300, 265, 200, 100));
}
