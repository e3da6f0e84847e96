// The movable frame: zones and cursors, the delayed zone check, moving with limits, resizing
// within the target's minimum and maximum, and the signals.
#include "ControlsTestUtil.h"
#include "KxTestLoop.h"
#include "KxWidgetEvents.h"

#include "controls/CKXFrame.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

namespace {

// Reaches the zone test.
struct ProbeFrame : CKXFrame
{
    using CKXFrame::checkRegion;
    using CKXFrame::CKXFrame;
};

// A window of 400 x 300 at (100, 100) filled by a resizable, movable frame.
class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        // Without a title bar or border the window's position equals that of its contents, which
        // the global coordinates in these tests rely on.
        window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The first argument is the target to move and resize, the second the Qt parent. They are
        // the same window here; the last test passes no target.
        frame = new ProbeFrame(window.get(), window.get());
        frame->SetResizeable(true);
        frame->SetMovable(true);
        // A short delay keeps the many waits for a zone brief, far below the time limit in the
        // helpers.
        frame->setCursorCheckDelay(20);
        layout->addWidget(frame);
        window->setGeometry(100, 100, 400, 300);
        window->show();
        ASSERT_TRUE(kxtest::waitUntil([this] { return window->isVisible(); }));
        // If the window system put the window elsewhere, each coordinate below would be wrong. A
        // fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(frame->mapToGlobal(QPoint(0, 0)), QPoint(100, 100));
    }

    // Puts the cursor at p and tells the frame.
    void hover(QPoint p)
    {
        // The delayed check looks at the real cursor position, not at the event, so both must
        // agree. The cursor is moved first so that it is in place when the event arrives.
        QCursor::setPos(p);
        kxtest::sendMouse(frame, QEvent::MouseMove, p);
    }
    // One more delayed check has run.
    bool waitCheck()
    {
        // The target count is taken before waiting, so checks that ran earlier do not count. The
        // result is false if none runs in time.
        const int until = frame->cursorChecks() + 1;
        return kxtest::waitUntil([&] { return frame->cursorChecks() >= until; }, 2000);
    }
    // Meant for zones other than 0: a frame that has no zone yet would satisfy a wait for 0 at
    // once, before any check.
    bool hoverUntilRegion(QPoint p, int region)
    {
        hover(p);
        return kxtest::waitUntil([&] { return frame->region() == region; }, 2000);
    }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        // Qt reports the button that caused an event apart from the buttons held. A press has the
        // button in both, a move only in the held ones, and a release only as the cause.
        kxtest::sendMouse(frame, QEvent::MouseButtonPress, p, b, b);
    }
    void moveHeld(QPoint p, Qt::MouseButtons b = Qt::LeftButton)
    {
        kxtest::sendMouse(frame, QEvent::MouseMove, p, Qt::NoButton, b);
    }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        kxtest::sendMouse(frame, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }

    // Declared before the window and therefore destroyed after it.
    kxtest::LookSettingsGuard guard;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child and deleted with it.
    ProbeFrame *frame = nullptr;
    // The frame spans x 100..499 and y 100..399.
    const int L = 100, T = 100, R = 499, B = 399;
};

struct ZoneCase
{
    const char *name;
    double factor;
    QPoint at;
    // Zone numbers as the cases use them: 0 none, 1 top, 2 bottom, 3 left, 4 right, 5 top-left, 6
    // bottom-left, 7 bottom-right, 8 top-right.
    int region;
    Qt::CursorShape cursor;
};

} // namespace

// At factor 1 an edge zone reaches 6 pixels in and a corner 12, both inclusive; at 1.5 they reach
// 9 and 18. So L + 6 is still the left edge and L + 7 is not. Corners win over edges: (L + 12, T)
// would be a corner, while (L + 13, T) is the top edge.
TEST_F(FrameTest, ZonesAndCursorsAtFactorsOneAndOneAndAHalf)
{
    const int midX = 300, midY = 250;
    const ZoneCase cases[] = {
        { "top-left corner", 1.0, { L, T }, 5, Qt::SizeFDiagCursor },
        { "top-left corner's far end", 1.0, { L + 12, T + 12 }, 5, Qt::SizeFDiagCursor },
        { "past the corner on the top edge", 1.0, { L + 13, T }, 1, Qt::SizeVerCursor },
        { "bottom-right corner", 1.0, { R, B }, 7, Qt::SizeFDiagCursor },
        { "bottom-left corner", 1.0, { L + 2, B - 2 }, 6, Qt::SizeBDiagCursor },
        { "top-right corner", 1.0, { R - 12, T + 12 }, 8, Qt::SizeBDiagCursor },
        { "left edge's inner end", 1.0, { L + 6, midY }, 3, Qt::SizeHorCursor },
        { "just inside the left edge", 1.0, { L + 7, midY }, 0, Qt::ArrowCursor },
        { "right edge", 1.0, { R - 6, midY }, 4, Qt::SizeHorCursor },
        { "top edge", 1.0, { midX, T + 6 }, 1, Qt::SizeVerCursor },
        { "bottom edge", 1.0, { midX, B - 6 }, 2, Qt::SizeVerCursor },
        { "middle", 1.0, { midX, midY }, 0, Qt::ArrowCursor },
        { "left edge at 1.5", 1.5, { L + 9, midY }, 3, Qt::SizeHorCursor },
        { "inside the left edge at 1.5", 1.5, { L + 10, midY }, 0, Qt::ArrowCursor },
        { "top-left corner at 1.5", 1.5, { L + 18, T + 18 }, 5, Qt::SizeFDiagCursor },
        { "past the corner at 1.5", 1.5, { L + 19, T + 9 }, 1, Qt::SizeVerCursor },
        { "bottom-right corner at 1.5", 1.5, { R - 18, B - 18 }, 7, Qt::SizeFDiagCursor },
        { "bottom edge at 1.5", 1.5, { midX, B - 9 }, 2, Qt::SizeVerCursor },
        { "inside the bottom edge at 1.5", 1.5, { midX, B - 10 }, 0, Qt::ArrowCursor },
    };
    // The cases share one frame without a reset, so those expecting 0 after an edge case also show
    // that the old zone and its cursor are cleared.
    for (const ZoneCase &c : cases) {
        CKxControls::setUIFactor(c.factor);
        // With false the zone is taken at once; true leaves it to the delayed check.
        frame->checkRegion(c.at, false);
        EXPECT_EQ(frame->region(), c.region) << c.name;
        // The cursor is set on the target window, not on the frame.
        EXPECT_EQ(window->cursor().shape(), c.cursor) << c.name;
    }
}

TEST_F(FrameTest, ZoneShowsOnlyWhenThePointerStaysForTheDelay)
{
    // Deferred: the zone is not taken at once.
    frame->checkRegion({ R, 250 }, true);
    EXPECT_EQ(frame->region(), 0);
    // The pointer left before the check: nothing changes.
    QCursor::setPos(300, 250);
    // Without this wait the next line would hold trivially, since the zone is still 0 before the
    // check.
    ASSERT_TRUE(waitCheck());
    EXPECT_EQ(frame->region(), 0);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);

    // It stays: the check finds the zone.
    ASSERT_TRUE(hoverUntilRegion({ R, 250 }, 4));
    EXPECT_EQ(window->cursor().shape(), Qt::SizeHorCursor);
    // Leaving the zone clears it at once.
    hover({ 300, 250 });
    // Only entering a zone is delayed. No wait is needed here, because the move out clears it
    // directly.
    EXPECT_EQ(frame->region(), 0);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FrameTest, LeaveClearsTheZone)
{
    ASSERT_TRUE(hoverUntilRegion({ L, 250 }, 3));
    kxtest::sendHover(frame, QEvent::Leave);
    EXPECT_EQ(frame->region(), 0);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FrameTest, NotResizableShowsNoZone)
{
    frame->SetResizeable(false);
    // Without mouse tracking Qt sends no moves while no button is held. The helper sends the event
    // straight to the frame, so the handler itself is tested too.
    EXPECT_FALSE(frame->hasMouseTracking());
    hover({ R, 250 });
    // Nor does a check that was on its way when resizing went off.
    frame->checkRegion({ R, 250 }, true);
    // The check still runs and is counted; it just takes no zone.
    ASSERT_TRUE(waitCheck());
    EXPECT_EQ(frame->region(), 0);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FrameTest, SwitchingResizingOffEndsAZone)
{
    ASSERT_TRUE(hoverUntilRegion({ R, 250 }, 4));
    // The press starts a resize because the zone was already taken. In the middle of the frame the
    // same press would start a move.
    press({ R, 250 });
    EXPECT_TRUE(frame->isResizing());
    frame->SetResizeable(false);
    EXPECT_FALSE(frame->isResizing());
    EXPECT_EQ(frame->region(), 0);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FrameTest, ResizesEachSideWithinMinimumAndMaximum)
{
    struct Case
    {
        const char *name;
        QPoint start;
        int region;
        QPoint to;
        // The dragged edge goes to the cursor and the opposite one stays. For the right edge the
        // width is 549 - 100 = 449; for the left edge x becomes 70 and the width 500 - 70 = 430.
        QRect expected;
    };
    const Case cases[] = {
        { "right edge", { R, 250 }, 4, { R + 50, 250 }, { 100, 100, 449, 300 } },
        { "left edge", { L, 250 }, 3, { L - 30, 250 }, { 70, 100, 430, 300 } },
        { "bottom edge", { 300, B }, 2, { 300, B + 20 }, { 100, 100, 400, 319 } },
        { "top edge", { 300, T }, 1, { 300, T + 40 }, { 100, 140, 400, 260 } },
        { "top-left corner", { L, T }, 5, { L + 10, T - 10 }, { 110, 90, 390, 310 } },
        { "bottom-right corner", { R, B }, 7, { R + 10, B + 10 }, { 100, 100, 409, 309 } },
        // Minimum 300 x 200, maximum 500 x 400; the bounds are strict.
        { "exactly the minimum width keeps the edge", { R, 250 }, 4, { L + 300, 250 },
            { 100, 100, 400, 300 } },
        { "just above the minimum", { R, 250 }, 4, { L + 301, 250 }, { 100, 100, 301, 300 } },
        { "exactly the maximum width keeps the edge", { R, 250 }, 4, { L + 500, 250 },
            { 100, 100, 400, 300 } },
        { "left edge past the minimum stays", { L, 250 }, 3, { R - 300, 250 },
            { 100, 100, 400, 300 } },
        { "exactly the minimum height keeps the edge", { 300, B }, 2, { 300, T + 200 },
            { 100, 100, 400, 300 } },
        { "bottom-left corner, height refused, width taken", { L, B }, 6, { L - 5, T + 200 },
            { 95, 100, 405, 300 } },
    };
    // A size has to lie strictly between the limits. A width of 301 is taken, but 300 is refused,
    // and a refused side stays where it was instead of stopping at the limit. Width and height are
    // judged apart: in the bottom-left case the height of 200 is refused while the width becomes
    // 500 - 95 = 405.
    window->setMinimumSize(300, 200);
    window->setMaximumSize(500, 400);
    for (const Case &c : cases) {
        // Undoes the previous case's resize, as the expected rectangles all start from this
        // geometry.
        window->setGeometry(100, 100, 400, 300);
        ASSERT_TRUE(hoverUntilRegion(c.start, c.region)) << c.name;
        press(c.start);
        moveHeld(c.to);
        EXPECT_EQ(window->geometry(), c.expected) << c.name;
        release(c.to);
        EXPECT_FALSE(frame->isResizing()) << c.name;
        // Parks the pointer in the middle, so the next case has to enter its zone afresh.
        hover({ 300, 250 });
    }
}

TEST_F(FrameTest, ResizeEndIsSignalledOnceAndAMoveEndsWithout)
{
    QSignalSpy ends(frame, &CKXFrame::ParentResizeEnd);
    ASSERT_TRUE(hoverUntilRegion({ R, 250 }, 4));
    press({ R, 250 });
    moveHeld({ R + 10, 250 });
    release({ R + 10, 250 });
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(frame->region(), 0);

    // Leaves the edge first, so the following drag is a move and not another resize.
    hover({ 300, 250 });
    kxtest::dragLeft(frame, { 300, 250 }, { 320, 260 });
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(window->pos(), QPoint(120, 110));
}

TEST_F(FrameTest, RightButtonNeitherMovesNorResizes)
{
    press({ 300, 250 }, Qt::RightButton);
    moveHeld({ 350, 280 }, Qt::RightButton);
    release({ 350, 280 }, Qt::RightButton);
    EXPECT_EQ(window->geometry(), QRect(100, 100, 400, 300));

    // The zone is taken this time, so only the choice of button keeps the press from starting a
    // resize.
    ASSERT_TRUE(hoverUntilRegion({ R, 250 }, 4));
    press({ R, 250 }, Qt::RightButton);
    EXPECT_FALSE(frame->isResizing());
    moveHeld({ R + 40, 250 }, Qt::RightButton);
    EXPECT_EQ(window->geometry(), QRect(100, 100, 400, 300));
}

TEST_F(FrameTest, MovesWithTheCursorAndStopsWhenMovingIsSwitchedOff)
{
    press({ 300, 250 });
    EXPECT_TRUE(frame->isMoving());
    moveHeld({ 250, 150 });
    // The window follows the cursor's distance from the press: x 100 + (250 - 300) = 50 and y 100
    // + (150 - 250) = 0.
    EXPECT_EQ(window->pos(), QPoint(50, 0));
    // No limits: anywhere, even off the screen.
    moveHeld({ 100, 50 });
    EXPECT_EQ(window->pos(), QPoint(-100, -100));
    frame->SetMovable(false);
    EXPECT_FALSE(frame->isMoving());
    // The button is still held. Had the move gone on, the window would be at (100, 150).
    moveHeld({ 300, 300 });
    EXPECT_EQ(window->pos(), QPoint(-100, -100));
}

TEST_F(FrameTest, LimitsKeepTheWindowOnTheScreen)
{
    // Expected positions are worked out from the actual screen size, so the test does not depend
    // on one resolution.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case
    {
        const char *name;
        // In SetPosLimit's order. The first four cases set one side and pass -1 for the others.
        // Top and left bound the window's position from below; bottom and right give the pixels
        // that must stay between its top-left corner and the far screen edge.
        int top, bottom, left, right;
        QPoint to;
        QPoint expected;
    };
    const Case cases[] = {
        { "top 0: not above the screen", 0, -1, -1, -1, { 300, 100 }, { 100, 0 } },
        { "left 0", -1, -1, 0, -1, { 50, 250 }, { 0, 100 } },
        { "bottom 40: 40 pixels stay above the bottom", -1, 40, -1, -1,
            { 300, screen.height() + 500 }, { 100, screen.height() - 40 } },
        { "right 60", -1, -1, -1, 60, { screen.width() + 500, 250 }, { screen.width() - 60, 100 } },
        { "inside the limits nothing changes", 0, 40, 0, 60, { 320, 270 }, { 120, 120 } },
    };
    for (const Case &c : cases) {
        // Each move is measured from here. In the first case y would be 100 + (100 - 250) = -50,
        // and the top limit holds it at 0.
        window->move(100, 100);
        frame->SetPosLimit(c.top, c.bottom, c.left, c.right);
        press({ 300, 250 });
        moveHeld(c.to);
        release(c.to);
        EXPECT_EQ(window->pos(), c.expected) << c.name;
    }
}

TEST_F(FrameTest, DraggingAMaximisedWindowAsksToRestoreIt)
{
    window->showMaximized();
    ASSERT_TRUE(kxtest::waitUntil([this] { return window->isMaximized(); }));
    const QPoint before = window->pos();
    QSignalSpy restore(frame, &CKXFrame::RestoreWhenMaximizeMove);
    // Taken from the frame's real size, because the fixed coordinates of the other tests need not
    // be near the middle once the window is maximised.
    const QPoint start = frame->mapToGlobal(frame->rect().center());
    press(start);
    moveHeld(start + QPoint(30, 30));
    moveHeld(start + QPoint(60, 60));
    // The frame only asks and leaves restoring to whoever listens. Nobody does here, so the window
    // stays maximised and each held move asks again.
    EXPECT_EQ(restore.count(), 2);
    EXPECT_EQ(window->pos(), before);
}

TEST_F(FrameTest, DoubleClickSignalOnlyWhenEnabled)
{
    QSignalSpy clicks(frame, &CKXFrame::MouseDoubleClick);
    kxtest::sendMouse(
        frame, QEvent::MouseButtonDblClick, { 300, 250 }, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
    frame->SetDoubleClickFunction(true);
    kxtest::sendMouse(
        frame, QEvent::MouseButtonDblClick, { 300, 250 }, Qt::LeftButton, Qt::LeftButton);
    // The count is 1 and not 2, so the double click made before enabling was dropped and not kept
    // for later.
    EXPECT_EQ(clicks.count(), 1);
}

// With a null target the frame takes its top-level window, not its direct parent. The extra holder
// widget between them tells the two apart.
TEST(FrameWithoutTarget, ActsOnItsWindow)
{
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(200, 200, 300, 200);
    auto *holder = new QWidget(&window);
    holder->setGeometry(0, 0, 300, 200);
    auto *frame = new CKXFrame(nullptr, holder);
    frame->setGeometry(10, 10, 200, 100);
    frame->SetMovable(true);
    window.show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return window.isVisible(); }));
    EXPECT_EQ(frame->target(), &window);
    // The start lies inside the frame, which covers x 210 to 409 and y 210 to 309 on the screen.
    // The drag of (40, -20) takes the window from (200, 200) to (240, 180).
    kxtest::dragLeft(frame, { 300, 250 }, { 340, 230 });
    EXPECT_EQ(window.pos(), QPoint(240, 180));
}
