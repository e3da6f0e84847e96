// Buttons and the toolbar: the icon of each state as the pointer moves, the button signals, the
// opacity animation and the floating toolbar.
#include "ControlsTestUtil.h"
#include "KxTestLoop.h"
#include "KxWidgetEvents.h"

#include "controls/CKXFrame.h"
#include "controls/CKxControls.h"
#include "controls/CKXToolbar.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxToolButton.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLayout>
#include <QPixmap>
#include <QSignalSpy>

namespace {

// Drives real widgets with synthesized events or direct calls and reads back what a user or a
// client could observe: the current icon, the style sheet, signals, geometry and painted pixels.
// The state tests share a fixture that hands the button one icon per state and later recognizes
// the shown icon by its cache key, so no painting is involved there. The animation tests run in
// real time and wait in the event loop for the exact end value. The toolbar tests cover dragging,
// visibility signals and closing, and the last test measures a grabbed picture.
QIcon colourIcon(Qt::GlobalColor color)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// A checkable button with a distinct icon and extra sheet for each of the five states.
class ButtonExTest : public ::testing::Test
{
protected:
    // The size matters to press() and release(), whose point (5, 5) has to lie inside the button.
    // A failed assertion here ends the set-up and keeps the test body from running.
    void SetUp() override
    {
        button.setCheckable(true);
        button.resize(60, 24);
        // The index doubles as the numeric value of the state, so slot 0 goes to state 0 and so on
        // up to 4. Which colour a state gets is irrelevant; each pixmap just has to be a separate
        // one.
        const Qt::GlobalColor colors[5] = { Qt::red, Qt::green, Qt::blue, Qt::gray, Qt::yellow };
        for (int s = 0; s < 5; ++s) {
            icons[s] = colourIcon(colors[s]);
            ASSERT_TRUE(button.SetButtonIcon(static_cast<VL_BTN_STATE>(s), icons[s]));
        }
        button.show();
    }

    // The state whose icon the button shows, -1 for none of them.
    int shownState() const
    {
        // Copies of a QIcon share their cache key, so the icon the button returns matches the
        // stored one without comparing pixels. The index found is the state's enum value, which
        // the tests compare directly.
        for (int s = 0; s < 5; ++s)
            if (button.icon().cacheKey() == icons[s].cacheKey())
                return s;
        return -1;
    }
    // Sends the left button both as the cause of the event and as held down, the way Qt reports a
    // press.
    void press()
    {
        kxtest::sendMouse(&button, QEvent::MouseButtonPress, button.mapToGlobal({ 5, 5 }),
            Qt::LeftButton, Qt::LeftButton);
    }
    // After a release Qt no longer counts the button among those held, hence NoButton as the
    // second value.
    void release()
    {
        kxtest::sendMouse(&button, QEvent::MouseButtonRelease, button.mapToGlobal({ 5, 5 }),
            Qt::LeftButton, Qt::NoButton);
    }

    CKxPushButtonEx button;
    // Kept for the whole test, because shownState() needs the original cache keys to compare with.
    QIcon icons[5];
};

} // namespace

TEST_F(ButtonExTest, IconFollowsEnterPressReleaseAndLeave)
{
    EXPECT_EQ(shownState(), VL_BTN_NORMAL);
    // The pointer enters before it presses, so hover and press are seen as two separate changes of
    // the icon.
    kxtest::sendHover(&button, QEvent::Enter);
    EXPECT_EQ(shownState(), VL_BTN_HOVER);
    press();
    EXPECT_EQ(shownState(), VL_BTN_PRESSED);
    release();
    // Chosen while still unchecked; the release then checks the button.
    EXPECT_EQ(shownState(), VL_BTN_HOVER);
    // The click has toggled the button although the icon still says hover; the next event,
    // leaving, is what brings the checked icon.
    EXPECT_TRUE(button.isChecked());
    kxtest::sendHover(&button, QEvent::Leave);
    EXPECT_EQ(shownState(), VL_BTN_CHECKED);
    // Checked, entering keeps the checked look; a release while checked too.
    kxtest::sendHover(&button, QEvent::Enter);
    EXPECT_EQ(shownState(), VL_BTN_CHECKED);
    press();
    release();
    EXPECT_EQ(shownState(), VL_BTN_CHECKED);
    // The second click has unchecked the button, yet the icon chosen during the release is still
    // the checked one. Leaving picks again, now from the unchecked state.
    EXPECT_FALSE(button.isChecked());
    kxtest::sendHover(&button, QEvent::Leave);
    EXPECT_EQ(shownState(), VL_BTN_NORMAL);
}

TEST_F(ButtonExTest, DisabledAndCheckedLooks)
{
    button.setEnabled(false);
    // Asks for the icon to be chosen again after the change of the enabled state, so the
    // expectation does not depend on setEnabled() doing that itself.
    button.ReloadButtonIcon();
    EXPECT_EQ(shownState(), VL_BTN_DISABLED);
    // A disabled button ignores presses.
    press();
    EXPECT_EQ(shownState(), VL_BTN_DISABLED);
    button.setEnabled(true);
    // No reload is needed from here on: setButtonChecked() changes the state and the icon
    // together.
    button.setButtonChecked(true);
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(shownState(), VL_BTN_CHECKED);
    button.setButtonChecked(false);
    EXPECT_EQ(shownState(), VL_BTN_NORMAL);
    // Without the checkable property a request to check must leave the normal look in place.
    button.setCheckable(false);
    button.setButtonChecked(true);
    EXPECT_EQ(shownState(), VL_BTN_NORMAL);
}

TEST_F(ButtonExTest, OtherSheetOfTheStateOrTheNormalOne)
{
    ASSERT_TRUE(button.SetOtherSheet(VL_BTN_NORMAL, QStringLiteral("margin:1px;")));
    ASSERT_TRUE(button.SetOtherSheet(VL_BTN_HOVER, QStringLiteral("margin:2px;")));
    // The states run from 0 to 4, so 5 is the first value out of range and has to be refused.
    EXPECT_FALSE(button.SetOtherSheet(static_cast<VL_BTN_STATE>(5), QString()));
    kxtest::sendHover(&button, QEvent::Enter);
    // Looks for a fragment instead of comparing the whole sheet, so the button may combine it with
    // rules of its own.
    EXPECT_TRUE(button.styleSheet().contains(QStringLiteral("margin:2px;")));
    press();
    // The pressed state has none of its own: the normal one's.
    EXPECT_TRUE(button.styleSheet().contains(QStringLiteral("margin:1px;")));
    // The hover rule must be replaced and not merely added to, or margins of an earlier state
    // would pile up.
    EXPECT_FALSE(button.styleSheet().contains(QStringLiteral("margin:2px;")));
}

// Uses a bare button instead of the fixture, since the fixture fills in all five icons and would
// hide what happens when one is absent.
TEST(ButtonEx, IconsOnlyWhereSet)
{
    CKxPushButtonEx button;
    EXPECT_FALSE(button.SetButtonIcon(static_cast<VL_BTN_STATE>(5), colourIcon(Qt::red)));
    const QIcon hover = colourIcon(Qt::green);
    button.SetButtonIcon(VL_BTN_HOVER, hover);
    // Only the normal icon shows at once.
    EXPECT_TRUE(button.icon().isNull());
    kxtest::sendHover(&button, QEvent::Enter);
    EXPECT_EQ(button.icon().cacheKey(), hover.cacheKey());
    // No normal icon: leaving changes nothing.
    kxtest::sendHover(&button, QEvent::Leave);
    EXPECT_EQ(button.icon().cacheKey(), hover.cacheKey());
    // Reloading reports success even though the unhovered button has no icon for its state.
    EXPECT_TRUE(button.ReloadButtonIcon());
}

TEST(PushButton, PressAndToolTipSignals)
{
    CKxPushButton button;
    button.resize(60, 24);
    QSignalSpy presses(&button, &CKxPushButton::buttonPressEvent);
    QSignalSpy tips(&button, &CKxPushButton::SigtoolTip);
    kxtest::sendMouse(&button, QEvent::MouseButtonPress, button.mapToGlobal({ 5, 5 }),
        Qt::RightButton, Qt::RightButton);
    // The right button comes first, while the count is still zero; a signal for it would show here
    // and also spoil the count of one below.
    EXPECT_EQ(presses.count(), 0);
    kxtest::sendMouse(&button, QEvent::MouseButtonPress, button.mapToGlobal({ 5, 5 }),
        Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(presses.count(), 1);

    QHelpEvent noTip(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&button, &noTip);
    // The signal comes although the button has no tool tip text yet, so a listener can supply its
    // own tip.
    EXPECT_EQ(tips.count(), 1);
    button.setToolTip(QStringLiteral("Send"));
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
    // Once there is a text the event must also be reported as handled. The spy keeps counting, so
    // this second tip brings it to two.
    EXPECT_TRUE(QApplication::sendEvent(&button, &tip));
    EXPECT_EQ(tips.count(), 2);
}

TEST(PushButton, OpacityAnimationDrivesTheAlpha)
{
    CKxPushButton button;
    // The alpha values used in this test, such as 0.25 and 0.5, have exact binary representations,
    // so comparing floating-point numbers for equality is reliable.
    EXPECT_EQ(button.property("vlButtonAlpha").toFloat(), 1.0f);
    button.SetButtonAlpha(0.25);
    EXPECT_EQ(button.property("vlButtonAlpha").toDouble(), 0.25);
    button.FadeInOutAnimate(&button, 1.0f, 0.0f, 40, nullptr);
    // The animation advances with the event loop, so the test has to wait. It waits for the exact
    // end value, since intermediate ones prove only that the animation started.
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return button.property("vlButtonAlpha").toFloat() == 0.0f; }));
    // Again without a group: the same animation, so one connection and values still arrive.
    button.FadeInOutAnimate(&button, 0.0f, 0.5f, 40, nullptr);
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return button.property("vlButtonAlpha").toFloat() == 0.5f; }));

    // The start and end rectangles differ in size alone, and the end size of 50 by 20 is unlike
    // the start, so reaching it shows the animation ran through.
    button.ResizeAnimate(&button, QRect(0, 0, 10, 10), QRect(0, 0, 50, 20), 20, nullptr);
    ASSERT_TRUE(kxtest::waitUntil([&] { return button.size() == QSize(50, 20); }));
    button.MoveAnimate(&button, QPointF(0, 0), QPointF(7, 9), 20, nullptr);
    ASSERT_TRUE(kxtest::waitUntil([&] { return button.pos() == QPoint(7, 9); }));
}

TEST(ToolButton, TextUnderIconAndOpacity)
{
    CKxToolButton button;
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // Calls the slot by hand with one value, standing in for a step of a running animation.
    button.AnimationValueChange(QVariant(0.5));
    EXPECT_EQ(button.property("vlButtonAlpha").toFloat(), 0.5f);
}

TEST(Toolbar, FloatingWindowWithItsContentFrame)
{
    CKXToolbar toolbar(true, nullptr);
    EXPECT_EQ(toolbar.windowType(), Qt::Tool);
    EXPECT_TRUE(toolbar.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(toolbar.testAttribute(Qt::WA_TranslucentBackground));
    // The object name is part of the contract: the style sheet checked below selects the frame by
    // it, which keeps the white background off other frames inside.
    CKXFrame *frame = toolbar.findChild<CKXFrame *>(QStringLiteral("toolbarcontentframe"));
    ASSERT_EQ(frame, toolbar.contentFrame());
    EXPECT_EQ(frame->target(), &toolbar);
    EXPECT_EQ(frame->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(frame->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(frame->styleSheet(),
        QStringLiteral("QFrame#toolbarcontentframe { background-color: rgb(255,255,255); }"));
    EXPECT_EQ(toolbar.layout()->contentsMargins(), QMargins());

    QSignalSpy shown(&toolbar, &CKXToolbar::ToolbarIsShow);
    toolbar.setGeometry(100, 100, 120, 40);
    toolbar.ShowToolbar(false);
    // Showing it with false must keep it a tool window; true turns it into a popup, as the next
    // test expects.
    EXPECT_EQ(toolbar.windowType(), Qt::Tool);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_TRUE(shown.at(0).at(0).toBool());

    // The frame drags the toolbar; switched off it does not.
    kxtest::dragLeft(frame, { 150, 120 }, { 170, 130 });
    // The pointer moved by (20, 10), and the toolbar started at (100, 100), so it ends at (120,
    // 110).
    EXPECT_EQ(toolbar.pos(), QPoint(120, 110));
    toolbar.SetMovable(false);
    kxtest::dragLeft(frame, { 150, 120 }, { 190, 130 });
    EXPECT_EQ(toolbar.pos(), QPoint(120, 110));

    toolbar.hide();
    // Showing gave the first signal and hiding gives the second; dragging in between must not add
    // any.
    ASSERT_EQ(shown.count(), 2);
    EXPECT_FALSE(shown.at(1).at(0).toBool());
}

TEST(Toolbar, PopupClosesOnAClickOutside)
{
    CKXToolbar toolbar(false, nullptr);
    toolbar.setGeometry(100, 100, 120, 40);
    toolbar.ShowToolbar(true);
    EXPECT_EQ(toolbar.windowType(), Qt::Popup);
    // Has to hold before the next step, because windowHandle() is null until the widget has a
    // native window.
    ASSERT_TRUE(toolbar.isVisible());
    // The popup's own window receives the press, as a popup holding the mouse does for presses
    // beyond its edges. The toolbar begins at (100, 100), so the point (10, 10) is meant to miss
    // it.
    kxtest::sendMouseToWindow(toolbar.windowHandle(), QEvent::MouseButtonPress, { 10, 10 },
        Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(kxtest::waitUntil([&] { return !toolbar.isVisible(); }));
}

// A picture grows with the UI factor up to the icon box, keeping its proportions; at 1.0 it
// keeps its own size inside a larger box.
TEST(PushButton, PicturesGrowWithTheFactorUpToTheirBox)
{
    struct Row
    {
        const char *name;
        double factor;
        QSize picture;
        QSize box;
        QSize drawn;
    };
    // The drawn size is the picture times the factor, reduced in proportion if it exceeds the box.
    // For 16 by 8 at 1.5 that would be 24 by 12; a box 20 wide limits the scale to 1.25, which
    // gives 20 by 10.
    const Row rows[] = {
        { "1.0 keeps the picture's size", 1.0, { 16, 20 }, { 24, 30 }, { 16, 20 } },
        { "1.5 fills the box", 1.5, { 16, 20 }, { 24, 30 }, { 24, 30 } },
        { "1.5 stops at the box, in proportion", 1.5, { 16, 8 }, { 20, 20 }, { 20, 10 } },
        { "a larger picture shrinks into the box", 1.5, { 40, 40 }, { 20, 20 }, { 20, 20 } },
        { "2.0 in a wide box", 2.0, { 10, 6 }, { 40, 40 }, { 20, 12 } },
    };
    // The factor belongs to the whole library, so it has to be put back at the end or later tests
    // would paint at the last row's scale.
    const double before = CKxControls::getUIFactor();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CKxControls::setUIFactor(row.factor);
        QPixmap picture(row.picture);
        picture.fill(Qt::red);
        CKxPushButton button;
        // A flat button paints no raised frame, and the 20 pixels added to its size below leave
        // room around the box so the picture is not clipped.
        button.setFlat(true);
        button.setIcon(QIcon(picture));
        button.setIconSize(row.box);
        button.resize(row.box + QSize(20, 20));
        const QImage image = button.grab().toImage();
        // Starts as an empty rectangle and is united with each pure red pixel, which makes it the
        // bounding box of the picture as painted.
        QRect red;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor(image.pixel(x, y)) == QColor(Qt::red))
                    red |= QRect(x, y, 1, 1);
        EXPECT_EQ(red.size(), row.drawn);
        // The icon itself is the one set: callers comparing icons see no wrapper.
        EXPECT_EQ(button.icon().actualSize(QSize(100, 100)), row.picture.boundedTo({ 100, 100 }));
    }
    CKxControls::setUIFactor(before);
}
