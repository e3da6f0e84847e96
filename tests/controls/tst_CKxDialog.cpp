// The frameless dialog: its build, content placement, entrance animations, showing and the
// frames working together on one drag.
#include "ControlsTestUtil.h"
#include "KxTestLoop.h"
#include "KxWidgetEvents.h"

#include "controls/CKXFrame.h"
#include "controls/CKxDialog.h"
#include "controls/CKxLabel.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeWindowFacility.h"

#include <QBoxLayout>
#include <QCursor>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QWindow>

#include <memory>

namespace {

// Reaches the dialog's animations and frames.
struct ProbeDialog : CKxDialog
{
    using CKxDialog::CKxDialog;
    using CKxDialog::m_nShowHeight;
    using CKxDialog::m_nShowWidth;
    using CKxDialog::m_pAnimationGroup;
    using CKxDialog::m_pOpacityAnimation;
    using CKxDialog::m_pPosAnimation;
    // The lookup goes by object name through all descendants, so a frame nested in another is
    // found straight from the dialog. It gives null when no frame has that name, which the first
    // test asserts against before using the results.
    CKXFrame *frame(const char *name) { return findChild<CKXFrame *>(QLatin1String(name)); }
    // Shows the dialog at (100, 100) and waits until it is.
    bool showAtHundred()
    {
        // The later drags use screen coordinates worked out from this position, so it is set
        // before the window appears.
        move(100, 100);
        show();
        return kxtest::waitUntil([this] { return isVisible(); });
    }
};

// Describes one level of a layout as a list of words, so that a whole arrangement can be compared
// in a single check. A widget gives its object name (an empty string if it has none), a nested
// layout gives "layout" without being entered, and a spacer gives "spaceN" or "stretch".
QStringList itemKinds(QLayout *layout)
{
    QStringList kinds;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget())
            kinds << item->widget()->objectName();
        else if (item->layout())
            kinds << QStringLiteral("layout");
        else if (QSpacerItem *spacer = item->spacerItem()) {
            const QSizePolicy policy = spacer->sizePolicy();
            // A box layout's fixed spacing is Fixed along the layout's own direction and not
            // across it, so the policy that is Fixed tells which side of the hint holds the size.
            // A stretch is Fixed in neither direction and falls through to the last branch.
            if (policy.horizontalPolicy() == QSizePolicy::Fixed)
                kinds << QStringLiteral("space%1").arg(spacer->sizeHint().width());
            else if (policy.verticalPolicy() == QSizePolicy::Fixed)
                kinds << QStringLiteral("space%1").arg(spacer->sizeHint().height());
            else
                kinds << QStringLiteral("stretch");
        }
    }
    return kinds;
}

// Puts a property animation into one line of text, for example "size 300x0 -> 300x200 in 200":
// property, start value, end value and duration in milliseconds. An animation of another kind
// gives "?", which makes the comparison fail legibly instead of dereferencing null.
QString animationText(QAbstractAnimation *a)
{
    auto *p = qobject_cast<QPropertyAnimation *>(a);
    if (!p)
        return QStringLiteral("?");
    const auto text = [](const QVariant &v) {
        // Rectangles and sizes have no string conversion in QVariant and would come out empty, so
        // they are spelled out here. Opacity values are plain numbers and take the default branch.
        switch (v.userType()) {
        case QMetaType::QRect: {
            const QRect r = v.toRect();
            return QStringLiteral("%1,%2 %3x%4")
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height());
        }
        case QMetaType::QSize:
            return QStringLiteral("%1x%2").arg(v.toSize().width()).arg(v.toSize().height());
        default:
            return v.toString();
        }
    };
    // The three texts are filled in by one arg call, so a percent sign inside a value could not be
    // taken for a place marker; the duration then fills the remaining %4.
    return QStringLiteral("%1 %2 -> %3 in %4")
        .arg(QString::fromLatin1(p->propertyName()), text(p->startValue()), text(p->endValue()))
        .arg(p->duration());
}

} // namespace

TEST(Dialog, DefaultSizeFlagsAndFrames)
{
    // Zero for width and height asks for the default size, expected below as 100 by 80.
    ProbeDialog d(nullptr, 0, 0, true);
    EXPECT_EQ(d.size(), QSize(100, 80));
    EXPECT_TRUE(d.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(d.windowType(), Qt::Window);
    EXPECT_TRUE(d.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(d.focusPolicy(), Qt::ClickFocus);

    CKXFrame *background = d.frame("dialogbackgroundframe");
    CKXFrame *title = d.frame("dialogtitleframe");
    CKXFrame *content = d.frame("dialogcontentframe");
    ASSERT_TRUE(background && title && content);
    // The frames are nested, not side by side: the dialog's layout holds the background frame,
    // whose own layout stacks the title frame above the content frame.
    EXPECT_EQ(itemKinds(d.layout()), QStringList { "dialogbackgroundframe" });
    EXPECT_EQ(itemKinds(background->layout()),
        (QStringList { "dialogtitleframe", "dialogcontentframe" }));
    for (CKXFrame *f : { background, title, content }) {
        // The target is the dialog itself and not the frame's parent, so a drag on a nested frame
        // acts on the whole window.
        EXPECT_EQ(f->target(), &d) << f->objectName().toStdString();
        EXPECT_EQ(f->focusPolicy(), Qt::ClickFocus);
    }
    // Equal minimum and maximum heights keep the layout from stretching the title bar when the
    // dialog grows.
    EXPECT_EQ(title->minimumHeight(), 30);
    EXPECT_EQ(title->maximumHeight(), 30);
    // Without margins the frames reach the window's outermost pixels, which lets them receive the
    // mouse at the edges where a resize starts.
    EXPECT_EQ(d.layout()->contentsMargins(), QMargins());
    EXPECT_EQ(content->layout()->contentsMargins(), QMargins());
}

TEST(Dialog, TitleBarLayouts)
{
    CKxDialog d(nullptr, 300, 200, true);
    QHBoxLayout *bar = qobject_cast<QHBoxLayout *>(
        d.findChild<CKXFrame *>(QStringLiteral("dialogtitleframe"))->layout());
    ASSERT_NE(bar, nullptr);
    // The stretch in the middle pushes the title part to the left end and the system buttons to
    // the right end.
    EXPECT_EQ(itemKinds(bar), (QStringList { "layout", "stretch", "layout" }));
    EXPECT_EQ(bar->itemAt(0)->layout(), d.GetTitleParentLayout());
    EXPECT_EQ(bar->itemAt(2)->layout(), d.GetSystemBtnParentLayout());

    EXPECT_EQ(itemKinds(d.GetTitleParentLayout()), (QStringList { "layout", "stretch" }));
    EXPECT_EQ(d.GetTitleParentLayout()->itemAt(0)->layout(), d.GetTitleLayout());
    QHBoxLayout *row = d.GetTitleLayout();
    EXPECT_EQ(row->contentsMargins(), QMargins(11, 5, 0, 5));
    EXPECT_EQ(row->spacing(), 0);
    // The empty names are two widgets without an object name, with a fixed gap of 6 between them.
    // The gap takes index 1, so the second widget, the title label, is fetched from index 2
    // further down.
    EXPECT_EQ(itemKinds(row), (QStringList { "", "space6", "", "stretch" }));
    EXPECT_EQ(row->itemAt(0)->alignment(), Qt::AlignVCenter);
    EXPECT_EQ(row->itemAt(2)->alignment(), Qt::AlignVCenter);

    EXPECT_EQ(itemKinds(d.GetSystemBtnParentLayout()), (QStringList { "layout", "stretch" }));
    EXPECT_EQ(d.GetSystemBtnParentLayout()->itemAt(0)->layout(), d.GetSystemBtnLayout());
    EXPECT_EQ(itemKinds(d.GetSystemBtnLayout()), QStringList { "stretch" });
    EXPECT_EQ(d.GetSystemBtnLayout()->spacing(), 0);

    d.SetTitle(QStringLiteral("Hello"));
    auto *titleLabel = qobject_cast<CKxLabel *>(row->itemAt(2)->widget());
    ASSERT_NE(titleLabel, nullptr);
    EXPECT_EQ(titleLabel->text(), QStringLiteral("Hello"));
    // A child counts as visible only when its window is shown too. Without this call the two
    // checks for hidden widgets would pass whatever SetShowTitle did, and the last check would
    // fail.
    d.show();
    d.SetShowTitle(false);
    EXPECT_FALSE(titleLabel->isVisible());
    EXPECT_FALSE(row->itemAt(0)->widget()->isVisible());
    d.SetShowTitle(true);
    EXPECT_TRUE(titleLabel->isVisible());
}

TEST(Dialog, WithoutTitle)
{
    CKxDialog d(nullptr, 300, 200, false);
    // A dialog built without a title has no title or button layouts, so code that fetches them has
    // to allow for null.
    EXPECT_EQ(d.GetTitleLayout(), nullptr);
    EXPECT_EQ(d.GetTitleParentLayout(), nullptr);
    EXPECT_EQ(d.GetSystemBtnLayout(), nullptr);
    EXPECT_EQ(d.GetSystemBtnParentLayout(), nullptr);
    // With no labels to act on, these setters have to return quietly and must not create the
    // labels on demand; the search for CKxLabel children confirms that.
    d.SetTitle(QStringLiteral("x"));
    d.SetTitleFormat(QStringLiteral("red"), QStringLiteral("Serif"), 12, true);
    d.SetShowTitle(false);
    d.SetTitleLogo(QPixmap());
    EXPECT_TRUE(d.findChildren<CKxLabel *>().isEmpty());
    CKXFrame *title = d.findChild<CKXFrame *>(QStringLiteral("dialogtitleframe"));
    // The title frame exists even without a title and keeps its height of 30; SetTitleBarHeight
    // still works on it by moving both limits together.
    EXPECT_EQ(title->height(), 30);
    d.SetTitleBarHeight(44);
    EXPECT_EQ(title->minimumHeight(), 44);
    EXPECT_EQ(title->maximumHeight(), 44);
}

TEST(Dialog, ContentCentredOrFilling)
{
    // The contentItems are those of the content frame's own layout, where stretches above and
    // below centre vertically. The rowItems are those of the layout nested in it, where stretches
    // left and right centre horizontally. Each fill flag removes one of these pairs.
    struct Case
    {
        const char *name;
        bool fillH, fillV;
        QStringList contentItems, rowItems;
        bool fillsWidth, fillsHeight;
    };
    const Case cases[] = {
        { "centred", false, false, { "stretch", "layout", "stretch" },
            { "stretch", "w", "stretch" }, false, false },
        { "filling both", true, true, { "layout" }, { "w" }, true, true },
        { "filling across only", true, false, { "stretch", "layout", "stretch" }, { "w" }, true,
            false },
        { "filling down only", false, true, { "layout" }, { "stretch", "w", "stretch" }, false,
            true },
    };
    for (const Case &c : cases) {
        CKxDialog d(nullptr, 400, 330, true);
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("w"));
        w->setMinimumSize(100, 60);
        d.SetContentWidget(w, c.fillH, c.fillV);
        QWidget *content = d.findChild<CKXFrame *>(QStringLiteral("dialogcontentframe"));
        EXPECT_EQ(itemKinds(content->layout()), c.contentItems) << c.name;
        QLayout *row = nullptr;
        // The row sits at index 0 when the content fills downwards and at index 1 when a stretch
        // comes before it, so it is searched for instead of fetched by a fixed index.
        for (int i = 0; i < content->layout()->count(); ++i)
            if (content->layout()->itemAt(i)->layout())
                row = content->layout()->itemAt(i)->layout();
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(itemKinds(row), c.rowItems) << c.name;

        // The geometries compared below are settled by the layouts once the dialog is shown.
        d.show();
        ASSERT_TRUE(kxtest::waitUntil([&] { return w->isVisible(); }));
        const QRect area = content->rect();
        const QRect placed = w->geometry();
        // Two booleans are compared, so the check works both ways: content that should not fill
        // fails the test if it does.
        EXPECT_EQ(placed.width() == area.width(), c.fillsWidth) << c.name;
        EXPECT_EQ(placed.height() == area.height(), c.fillsHeight) << c.name;
        // Whatever does not fill is centred.
        EXPECT_LE(std::abs(placed.center().x() - area.center().x()), 1) << c.name;
        // One pixel of difference is allowed because QRect::center rounds to whole pixels and an
        // odd remainder cannot be split evenly between two stretches.
        EXPECT_LE(std::abs(placed.center().y() - area.center().y()), 1) << c.name;
    }
}

TEST(Dialog, LaterContentJoinsTheSameRow)
{
    CKxDialog d(nullptr, 400, 300, true);
    auto *a = new QWidget;
    a->setObjectName(QStringLiteral("a"));
    auto *layout = new QVBoxLayout;
    auto *b = new QWidget;
    b->setObjectName(QStringLiteral("b"));
    layout->addWidget(b);
    // The first call fills both ways and so leaves the content layout with just the row. The
    // second passes false for the vertical fill, yet no stretches appear around the row: later
    // content is appended to it and the vertical arrangement stays as it was.
    d.SetContentWidget(a, true, true);
    d.SetContentLayout(layout, true, false);
    QWidget *content = d.findChild<CKXFrame *>(QStringLiteral("dialogcontentframe"));
    ASSERT_EQ(itemKinds(content->layout()), QStringList { "layout" });
    QLayout *row = content->layout()->itemAt(0)->layout();
    EXPECT_EQ(itemKinds(row), (QStringList { "a", "layout" }));
    EXPECT_EQ(row->itemAt(1)->layout(), layout);
    // The widget was added while its layout belonged to no window. Joining the row gives it the
    // content frame as parent, and with that an owner that deletes it.
    EXPECT_EQ(b->parentWidget(), content);
    // Nothing to place: logged, nothing added.
    d.SetContentWidget(nullptr, true, true);
    d.SetContentLayout(nullptr, true, true);
    EXPECT_EQ(row->count(), 2);
}

TEST(Dialog, EntranceAnimations)
{
    ProbeDialog d(nullptr, 300, 200, true);
    // The position is set first because the expected geometries contain it.
    d.move(40, 50);
    struct Case
    {
        VL_DLG_SHOW_ANIMATION kind;
        QStringList expected;
    };
    // The fade grows upwards from the bottom edge: the top starts at 50 + 200 = 250 with height 0
    // and ends at 50 with height 200, while the opacity rises alongside. The unroll keeps its top
    // at 50 and grows down. The grow animates the size alone and leaves the position out.
    const Case cases[] = {
        { VL_DLG_SHOW_FADE,
            { "windowOpacity 0 -> 1 in 200", "geometry 40,250 300x0 -> 40,50 300x200 in 200" } },
        { VL_DLG_SHOW_UNROLL, { "geometry 40,50 300x0 -> 40,50 300x200 in 200" } },
        { VL_DLG_SHOW_GROW, { "size 300x0 -> 300x200 in 200" } },
    };
    for (const Case &c : cases) {
        // The same group is filled again for every kind. The exact comparison of the list below
        // also shows that the animations of the previous kind are gone.
        d.AnimationShow(c.kind);
        QStringList got;
        for (int i = 0; i < d.m_pAnimationGroup->animationCount(); ++i)
            got << animationText(d.m_pAnimationGroup->animationAt(i));
        EXPECT_EQ(got, c.expected) << c.kind;
        EXPECT_EQ(d.m_pAnimationGroup->state(), QAbstractAnimation::Running) << c.kind;
        // The group owns them now; the dialog keeps none.
        EXPECT_EQ(d.m_pOpacityAnimation, nullptr);
        // Jumping to the end applies the final values without waiting 200 ms. It also puts the
        // dialog back to 300 by 200 at (40, 50), which the next case takes as its starting point.
        d.m_pAnimationGroup->setCurrentTime(d.m_pAnimationGroup->totalDuration());
        EXPECT_EQ(d.size(), QSize(300, 200)) << c.kind;
        EXPECT_EQ(d.pos(), QPoint(40, 50)) << c.kind;
    }

    // The show size, when given, is the size to grow to.
    d.m_nShowWidth = 320;
    d.m_nShowHeight = 240;
    // Both ends use the show width: the size starts at 320 by 0 although the dialog is still 300
    // wide.
    d.AnimationShow(VL_DLG_SHOW_GROW);
    ASSERT_EQ(d.m_pAnimationGroup->animationCount(), 1);
    EXPECT_EQ(animationText(d.m_pAnimationGroup->animationAt(0)), "size 320x0 -> 320x240 in 200");

    // None (and anything unknown) clears the group and starts nothing.
    d.AnimationShow(VL_DLG_SHOW_NONE);
    EXPECT_EQ(d.m_pAnimationGroup->animationCount(), 0);
    EXPECT_EQ(d.m_pAnimationGroup->state(), QAbstractAnimation::Stopped);
}

TEST(Dialog, AnimationWithoutGroupIsReused)
{
    ProbeDialog d(nullptr, 300, 200, true);
    // With a null group the dialog keeps the animation in its own member and starts it at once.
    // The arguments are start, end, duration in milliseconds and group.
    d.FadeInOutAnimate(1.0f, 0.5f, 30, nullptr);
    QPropertyAnimation *first = d.m_pOpacityAnimation;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->state(), QAbstractAnimation::Running);
    // The first run has to finish before the second begins, so that the second call meets a
    // stopped animation.
    ASSERT_TRUE(kxtest::waitUntil([&] { return first->state() == QAbstractAnimation::Stopped; }));
    d.FadeInOutAnimate(0.5f, 1.0f, 30, nullptr);
    EXPECT_EQ(d.m_pOpacityAnimation, first);
    // The object is the same but its values are replaced: the start is now 0.5, not the 1.0 of the
    // first run.
    EXPECT_EQ(first->startValue().toFloat(), 0.5f);

    d.MoveAnimate(QPointF(0, 0), QPointF(10, 20), 10, nullptr);
    ASSERT_NE(d.m_pPosAnimation, nullptr);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return d.m_pPosAnimation->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(d.pos(), QPoint(10, 20));
}

TEST(Dialog, ShowModalityPositionAndPopup)
{
    auto fake = std::make_shared<FakeWindowFacility>();
    // While the override is in scope, window requests go to the fake, which records them for the
    // checks below. The dialogs live in inner blocks and are destroyed before it ends.
    KxPlatform::ScopedOverride<IWindowFacility> scope(&KxPlatform::setWindowFacility, fake);
    {
        CKxDialog d(nullptr, 200, 100, true);
        // The position is rounded, not cut off: 10.6 becomes 11 and 20.4 becomes 20.
        EXPECT_EQ(d.ShowVLDlg(false, QPointF(10.6, 20.4), VL_DLG_SHOW_NONE, false), 0);
        EXPECT_EQ(d.pos(), QPoint(11, 20));
        EXPECT_EQ(d.windowModality(), Qt::NonModal);
        EXPECT_TRUE(d.isVisible());
        EXPECT_NE(d.windowType(), Qt::Popup);
        // With a position nothing is brought to the front.
        EXPECT_TRUE(fake->calls().isEmpty());
    }
    {
        // Modal stays a dialog even when a popup is asked for.
        CKxDialog d(nullptr, 200, 100, true);
        d.ShowVLDlg(true, QPointF(5, 5), VL_DLG_SHOW_NONE, true);
        EXPECT_EQ(d.windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(d.windowType(), Qt::Window);
        d.close();
    }
    {
        // This overload takes no position, so the dialog has to appear where the move put it.
        CKxDialog d(nullptr, 200, 100, true);
        d.move(100, 100);
        d.ShowVLDlg(false, VL_DLG_SHOW_NONE, true);
        EXPECT_EQ(d.windowType(), Qt::Popup);
        // Changing the window type replaces the flags and hides the widget in Qt, so the frameless
        // hint, the position and the visibility are each checked after the switch to a pop-up.
        EXPECT_TRUE(d.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(d.pos(), QPoint(100, 100));
        EXPECT_TRUE(d.isVisible());
        // Brought to the front once, after it was shown as the pop-up.
        ASSERT_EQ(fake->calls().size(), 1);
        const FakeWindowFacility::Call &call = fake->calls().first();
        EXPECT_EQ(call.what, QStringLiteral("bringToFront"));
        EXPECT_EQ(call.window, d.windowHandle());
        EXPECT_TRUE(call.visible);
        // The mask strips hints such as the frameless one and leaves the window type to compare.
        EXPECT_EQ(call.flags & Qt::WindowType_Mask, Qt::Popup);

        // A click outside the pop-up closes it.
        kxtest::sendMouseToWindow(d.windowHandle(), QEvent::MouseButtonPress, QPoint(10, 10),
            Qt::LeftButton, Qt::LeftButton);
        EXPECT_TRUE(kxtest::waitUntil([&] { return !d.isVisible(); }));
    }
}

TEST(Dialog, FilterResetsTheCursorWellInsideOnly)
{
    kxtest::LookSettingsGuard guard;
    CKxDialog d(nullptr, 300, 200, true);
    auto *inner = new QWidget;
    // Qt drops a move without a pressed button for a widget that does not track the mouse, so the
    // filter would have nothing to see.
    inner->setMouseTracking(true);
    // Its moves stop here, so only the filter sees them (not the frames around it).
    inner->setAttribute(Qt::WA_NoMousePropagation);
    inner->setMinimumSize(200, 120);
    d.SetContentWidget(inner, true, true);
    d.move(100, 100);
    d.show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return d.isVisible(); }));

    // The dialog gets a resize cursor before the move. An arrow afterwards means the filter reset
    // it; an unchanged SizeHorCursor means the filter left it alone.
    const auto moveOver = [&](QWidget *w, QPoint local) {
        d.setCursor(Qt::SizeHorCursor);
        kxtest::sendMouse(w, QEvent::MouseMove, w->mapToGlobal(local));
        return d.cursor().shape();
    };
    // Positions are those of the watched widget, against the dialog's size less the band.
    EXPECT_EQ(moveOver(inner, { 50, 50 }), Qt::ArrowCursor);
    EXPECT_EQ(moveOver(inner, { 3, 50 }), Qt::SizeHorCursor);
    // With the factor at 1.5 the band at the edge reaches past x = 8 but no longer covers x = 10,
    // so the cursor survives at the first and is reset at the second.
    CKxControls::setUIFactor(1.5);
    EXPECT_EQ(moveOver(inner, { 8, 50 }), Qt::SizeHorCursor);
    EXPECT_EQ(moveOver(inner, { 10, 50 }), Qt::ArrowCursor);

    // Widgets that came after the first show are not watched.
    auto *late = new QWidget(inner);
    late->setMouseTracking(true);
    late->setGeometry(0, 0, 100, 100);
    // Without this the move would pass on to the inner widget, which is watched, and the cursor
    // would be reset through it.
    late->setAttribute(Qt::WA_NoMousePropagation);
    late->show();
    // Showing a second time must not pick up the new child, so its move leaves the resize cursor
    // in place.
    d.hide();
    d.show();
    EXPECT_EQ(moveOver(late, { 50, 50 }), Qt::SizeHorCursor);
}

TEST(Dialog, EdgeDragOverTheContentFrameResizesAndDoesNotMove)
{
    ProbeDialog d(nullptr, 400, 300, true);
    ASSERT_TRUE(d.showAtHundred());
    CKXFrame *background = d.frame("dialogbackgroundframe");
    CKXFrame *content = d.frame("dialogcontentframe");
    // The region under the cursor is worked out after a delay; a short one keeps the wait below
    // brief.
    background->setCursorCheckDelay(10);
    QSignalSpy ends(background, &CKXFrame::ParentResizeEnd);

    // The right edge, over the content frame: its moves reach the background frame too.
    const QPoint edge(100 + 399 - 2, 250);
    ASSERT_EQ(content->childAt(content->mapFromGlobal(edge)), nullptr);
    // The real pointer and the event are put at the same point, so that code reading either one
    // agrees.
    QCursor::setPos(edge);
    kxtest::sendMouse(content, QEvent::MouseMove, edge);
    // The drag must not start before the background frame knows it is over the right edge, or the
    // press would not count as a resize.
    ASSERT_TRUE(kxtest::waitUntil([&] { return background->region() == CKXFrame::RegionRight; }));
    EXPECT_EQ(d.cursor().shape(), Qt::SizeHorCursor);

    kxtest::dragLeft(content, edge, edge + QPoint(40, 0));
    // The width becomes 437 and not 440: the edge follows the pointer, which ends at x = 537, and
    // 537 - 100 = 437.
    EXPECT_EQ(d.geometry(), QRect(100, 100, 437, 300));
    // The press reaches both frames, so the content frame has to hold back while the background
    // frame resizes; otherwise the window would move as well.
    EXPECT_FALSE(content->isMoving());
    EXPECT_EQ(ends.count(), 1);

    // In the middle the content frame moves the window.
    const QPoint middle(250, 250);
    QCursor::setPos(middle);
    kxtest::sendMouse(content, QEvent::MouseMove, middle);
    EXPECT_EQ(background->region(), 0);
    kxtest::dragLeft(content, middle, middle + QPoint(-20, 30));
    // The position shifts by (-20, 30) from (100, 100) to (80, 130), and the size keeps the 437 of
    // the resize.
    EXPECT_EQ(d.geometry(), QRect(80, 130, 437, 300));
}

TEST(Dialog, FrameSwitchesReachTheirFrames)
{
    ProbeDialog d(nullptr, 400, 300, true);
    ASSERT_TRUE(d.showAtHundred());
    CKXFrame *title = d.frame("dialogtitleframe");
    CKXFrame *content = d.frame("dialogcontentframe");
    CKXFrame *background = d.frame("dialogbackgroundframe");
    QSignalSpy doubleClicks(title, &CKXFrame::MouseDoubleClick);
    // The title bar covers y from 100 to 129 here, so y = 115 hits it.
    kxtest::sendMouse(
        title, QEvent::MouseButtonDblClick, { 250, 115 }, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(doubleClicks.count(), 1);
    // A double click leaves the button pressed; the release ends it before the drags begin.
    kxtest::sendMouse(title, QEvent::MouseButtonRelease, { 250, 115 }, Qt::LeftButton);

    // Moves over the content also reach the background frame, so both have to be switched off for
    // the window to stay put.
    d.SetConentFrameMoveable(false);
    background->SetMovable(false);
    kxtest::dragLeft(content, { 250, 250 }, { 270, 270 });
    EXPECT_EQ(d.pos(), QPoint(100, 100));
    kxtest::dragLeft(title, { 250, 115 }, { 270, 135 });
    // The title frame has a switch of its own and still moves the window, by 20 each way. The bar
    // now starts at y = 120, which is why the next drag begins at y = 135.
    EXPECT_EQ(d.pos(), QPoint(120, 120));

    d.SetMovable(false);
    kxtest::dragLeft(title, { 250, 135 }, { 300, 135 });
    EXPECT_EQ(d.pos(), QPoint(120, 120));

    d.SetMovable(true);
    // The first value limits the top. The drag asks for 120 - 35 = 85, and the window stops at
    // 110.
    d.SetPosLimit(110, -1, -1, -1);
    kxtest::dragLeft(title, { 250, 135 }, { 250, 100 });
    EXPECT_EQ(d.pos(), QPoint(120, 110));

    d.SetResizeable(false);
    // With resizing off, the background frame no longer tracks moves made without a button.
    EXPECT_FALSE(background->hasMouseTracking());
}
