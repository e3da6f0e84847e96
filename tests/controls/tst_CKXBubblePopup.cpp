// The bubble pop-up: where it and its arrow go for each direction, its skin, how it shows and
// closes, and what a derived window sees while it shows.
#include "ControlsTestUtil.h"
#include "KxTestLoop.h"
#include "KxWidgetEvents.h"

#include "controls/CKXBubblePopup.h"
#include "controls/KxDesktop.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeWindowFacility.h"

#include <QFrame>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace {

// The pop-up with its placement in reach, and what it saw while hiding.
class Bubble : public CKXBubblePopup
{
public:
    using CKXBubblePopup::CKXBubblePopup;
    using CKXBubblePopup::isInShowPopup;
    using CKXBubblePopup::preShowCaculate;

    // One entry per hide event, so the length counts the hides and each value tells whether
    // ShowPopup was still at work during that hide.
    QList<bool> hiddenInShowPopup;

protected:
    void hideEvent(QHideEvent *event) override
    {
        // The base class handles the event first, so the flag is recorded as it stands after that
        // handling.
        CKXBubblePopup::hideEvent(event);
        hiddenInShowPopup.append(isInShowPopup());
    }
};

// The desktop width the pop-ups see, for the test's lifetime.
class DesktopWidth
{
public:
    // The setter hands back the source it replaces, which is kept for the destructor. The lambda
    // holds its own copy of width, so it stays valid after the constructor returns.
    explicit DesktopWidth(int width)
        : m_previous(KxControls::setDesktopWidthSource([width] { return width; }))
    {
    }
    // Nested objects must go in the reverse of their creation order, as scopes do, or an older
    // source would end up replacing the wrong one.
    ~DesktopWidth() { KxControls::setDesktopWidthSource(m_previous); }

private:
    std::function<int()> m_previous;
};

// Arrow pictures of two sizes, one per direction.
class ArrowPictures
{
public:
    // Side arrows are 10 wide and 20 high, top and bottom arrows 20 wide and 10 high, so swapped
    // dimensions show up in a test. The 40 x 20 picture differs from both and reveals whether a
    // size was read again.
    ArrowPictures()
    {
        EXPECT_TRUE(m_dir.isValid());
        for (const auto &p : { std::make_pair("left", QSize(10, 20)),
                 std::make_pair("right", QSize(10, 20)), std::make_pair("top", QSize(20, 10)),
                 std::make_pair("bottom", QSize(20, 10)), std::make_pair("big", QSize(40, 20)) }) {
            QImage image(p.second, QImage::Format_ARGB32);
            // A new QImage has uninitialised pixels, so it is filled before it is saved.
            image.fill(Qt::gray);
            EXPECT_TRUE(image.save(path(QLatin1String(p.first))));
        }
    }
    // Only builds the name and does not check that the file exists. The png suffix also tells
    // QImage::save which format to write.
    QString path(const QString &name) const
    {
        return m_dir.filePath(name + QStringLiteral(".png"));
    }
    void applyTo(CKXBubblePopup &popup) const
    {
        popup.SetArrowImage(path(QStringLiteral("left")), path(QStringLiteral("right")),
            path(QStringLiteral("top")), path(QStringLiteral("bottom")));
    }

private:
    // Removes the directory with its pictures when destroyed, so the tests declare ArrowPictures
    // before the pop-ups that read from it.
    QTemporaryDir m_dir;
};

} // namespace

TEST(BubblePopup, Construction)
{
    CKXBubblePopup popup;
    EXPECT_EQ(popup.windowType(), Qt::Window);
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(popup.testAttribute(Qt::WA_TranslucentBackground));
    // The content frame gets its geometry from the placement code, and a layout on the pop-up
    // itself would compete with that.
    EXPECT_EQ(popup.layout(), nullptr);
    ASSERT_NE(popup.contentFrame(), nullptr);
    // The skin's style sheet selects the frame by this object name, so renaming it would silently
    // drop the skin.
    EXPECT_EQ(popup.contentFrame()->objectName(), QStringLiteral("toolbarcontentframe"));
    EXPECT_EQ(popup.contentFrame()->parentWidget(), &popup);
    EXPECT_EQ(popup.arrowFrame(), nullptr);
    EXPECT_EQ(popup.arrowDirection(), POPUP_ARROW_NONE);
    EXPECT_EQ(popup.arrowSize(), QSize(0, 0));
    QVBoxLayout *content = popup.GetContentLayout();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->contentsMargins(), QMargins(0, 0, 0, 0));
    // QLayout::parentWidget gives the widget even for a nested layout, so this holds whether the
    // content layout sits directly on the frame or inside another layout.
    EXPECT_EQ(content->parentWidget(), popup.contentFrame());
    EXPECT_EQ(popup.contentFrame()->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

TEST(BubblePopup, Skins)
{
    CKXBubblePopup popup;
    popup.SetBackGround(QStringLiteral("/skin/bubble.png"), QStringLiteral("white"), 6);
    // The whole text is compared, spaces included. The second skin below must therefore replace
    // the first style sheet and not add to it.
    EXPECT_EQ(popup.contentFrame()->styleSheet(),
        QStringLiteral("QFrame#toolbarcontentframe { background-color: white;}"
                       "QFrame#toolbarcontentframe { border-image:url(/skin/bubble.png); "
                       "border-width: 6px;}"));
    // The border width is also used as the margin on all four sides, which keeps the content off
    // the border: 6 here, then 2 for the plain colour.
    EXPECT_EQ(popup.contentFrame()->layout()->contentsMargins(), QMargins(6, 6, 6, 6));
    popup.SetBackColorGround(QStringLiteral("rgb(1,2,3)"), 2);
    EXPECT_EQ(popup.contentFrame()->styleSheet(),
        QStringLiteral("QFrame#toolbarcontentframe { background-color: rgb(1,2,3);}"
                       "QFrame#toolbarcontentframe { border-color:rgb(1,2,3); "
                       "border-width: 2px;}"));
    EXPECT_EQ(popup.contentFrame()->layout()->contentsMargins(), QMargins(2, 2, 2, 2));
}

// Each case places a 200 x 100 pop-up. With the arrow at the bottom and the point at x 790 on a
// desktop 800 wide, centring gives 790 - 100 = 690, which would end at 890, so x is held at 800 -
// 200 = 600. The arrow still aims at the point: 790 - 600 - 10 = 180.
TEST(BubblePopup, PlacesItselfAndItsArrowForEachDirection)
{
    ArrowPictures pictures;
    const struct
    {
        const char *name;
        POPUP_ARROW_DIRECT direction;
        // Moves the arrow frame but not the content. At the bottom it is added to y, 90 + 3 = 93;
        // on top it is subtracted, 0 - (-3) = 3. Sideways it is subtracted from x for both
        // directions: 0 - 2 = -2 and 190 - 2 = 188.
        int offset;
        // The point the arrow's tip aims at. Fractions are cut, not rounded: 500.9 counts as 500
        // and gives x 400, where rounding would give 401.
        QPointF point;
        int desktop;
        QPoint popup;
        // In the pop-up's own coordinates, like the arrow position below. The arrow's depth of 10
        // is taken from one side, leaving 90 of the height or 190 of the width.
        QRect content;
        QPoint arrow;
        QString picture;
    } cases[] = {
        { "below, above the point", POPUP_ARROW_BOTTOM, 0, { 500, 400 }, 800, { 400, 300 },
            { 0, 0, 200, 90 }, { 90, 90 }, QStringLiteral("bottom") },
        { "below, pushed off the left edge", POPUP_ARROW_BOTTOM, 0, { 50, 400 }, 800, { 0, 300 },
            { 0, 0, 200, 90 }, { 40, 90 }, QStringLiteral("bottom") },
        { "below, pushed off the right edge", POPUP_ARROW_BOTTOM, 0, { 790, 400 }, 800,
            { 600, 300 }, { 0, 0, 200, 90 }, { 180, 90 }, QStringLiteral("bottom") },
        { "below, offset away from the content", POPUP_ARROW_BOTTOM, 3, { 500, 400 }, 800,
            { 400, 300 }, { 0, 0, 200, 90 }, { 90, 93 }, QStringLiteral("bottom") },
        { "on top, on a 1920 desktop", POPUP_ARROW_TOP, 0, { 1900, 100 }, 1920, { 1720, 100 },
            { 0, 10, 200, 90 }, { 170, 0 }, QStringLiteral("top") },
        { "on top, offset into the content", POPUP_ARROW_TOP, -3, { 400, 100 }, 800, { 300, 100 },
            { 0, 10, 200, 90 }, { 90, 3 }, QStringLiteral("top") },
        { "left, right of the point", POPUP_ARROW_LEFT, 2, { 100, 300 }, 800, { 100, 250 },
            { 10, 0, 190, 100 }, { -2, 40 }, QStringLiteral("left") },
        { "right, left of the point", POPUP_ARROW_RIGHT, 2, { 500, 300 }, 800, { 300, 250 },
            { 0, 0, 190, 100 }, { 188, 40 }, QStringLiteral("right") },
        { "sideways the desktop does not matter", POPUP_ARROW_LEFT, 0, { 790, 300 }, 800,
            { 790, 250 }, { 10, 0, 190, 100 }, { 0, 40 }, QStringLiteral("left") },
        { "fractions are dropped", POPUP_ARROW_BOTTOM, 0, { 500.9, 400.7 }, 800, { 400, 300 },
            { 0, 0, 200, 90 }, { 90, 90 }, QStringLiteral("bottom") },
    };
    for (const auto &c : cases) {
        DesktopWidth desktop(c.desktop);
        Bubble popup;
        popup.resize(200, 100);
        // The order of these three calls matters. The arrow size is read from the picture when the
        // direction changes, and setting pictures resets the offset, so the pictures come first.
        pictures.applyTo(popup);
        popup.SetArrowDirect(c.direction);
        popup.SetArrowOffset(c.offset);
        popup.preShowCaculate(false, c.point);
        EXPECT_EQ(popup.pos(), c.popup) << c.name;
        EXPECT_EQ(popup.contentFrame()->geometry(), c.content) << c.name;
        QFrame *arrow = popup.arrowFrame();
        ASSERT_NE(arrow, nullptr) << c.name;
        EXPECT_EQ(arrow->pos(), c.arrow) << c.name;
        EXPECT_EQ(arrow->size(), popup.arrowSize()) << c.name;
        EXPECT_EQ(arrow->objectName(), QStringLiteral("dialogarrowframe")) << c.name;
        EXPECT_FALSE(arrow->isHidden()) << c.name;
        EXPECT_EQ(arrow->styleSheet(),
            QStringLiteral("QFrame#dialogarrowframe { background-color: rgba(255,255,255,0);}"
                           "QFrame#dialogarrowframe { border-image:url(%1);}")
                .arg(pictures.path(c.picture)))
            << c.name;
    }
}

// With no direction set there is nothing to centre on and no room to reserve, so the content frame
// keeps the full 200 x 100.
TEST(BubblePopup, WithoutArrowTheCornerGoesToThePoint)
{
    Bubble popup;
    popup.resize(200, 100);
    popup.preShowCaculate(false, QPointF(120.8, 40.3));
    EXPECT_EQ(popup.pos(), QPoint(120, 40));
    EXPECT_EQ(popup.contentFrame()->size(), QSize(200, 100));
    EXPECT_EQ(popup.arrowFrame(), nullptr);
}

TEST(BubblePopup, ArrowSizeIsReadWhenTheDirectionChanges)
{
    ArrowPictures pictures;
    CKXBubblePopup popup;
    pictures.applyTo(popup);
    popup.SetArrowDirect(POPUP_ARROW_BOTTOM);
    EXPECT_EQ(popup.arrowSize(), QSize(20, 10));
    const QString big = pictures.path(QStringLiteral("big"));
    popup.SetArrowImage(big, big, big, big);
    // Setting the direction it already has does nothing, so the size of the old picture stays
    // although the paths have changed.
    popup.SetArrowDirect(POPUP_ARROW_BOTTOM);
    EXPECT_EQ(popup.arrowSize(), QSize(20, 10));
    popup.SetArrowDirect(POPUP_ARROW_TOP);
    EXPECT_EQ(popup.arrowSize(), QSize(40, 20));
    popup.SetArrowDirect(POPUP_ARROW_NONE);
    EXPECT_EQ(popup.arrowSize(), QSize(0, 0));
    // No picture, no arrow size.
    popup.SetArrowImage(QString(), QString(), QString(), QString());
    popup.SetArrowDirect(POPUP_ARROW_LEFT);
    EXPECT_EQ(popup.arrowSize(), QSize(0, 0));
}

TEST(BubblePopup, NewArrowPicturesResetTheOffset)
{
    ArrowPictures pictures;
    DesktopWidth desktop(800);
    Bubble popup;
    popup.resize(200, 100);
    popup.SetArrowDirect(POPUP_ARROW_BOTTOM);
    popup.SetArrowOffset(5);
    pictures.applyTo(popup);
    // The size was read before the pictures came.
    EXPECT_EQ(popup.arrowSize(), QSize(0, 0));
    // With an arrow size of 0 x 0 the arrow lands at x 500 - 400 - 0 = 100 and y 100 - 0 = 100.
    // Had the offset of 5 survived the new pictures, y would be 105.
    popup.preShowCaculate(false, QPointF(500, 400));
    EXPECT_EQ(popup.arrowFrame()->pos(), QPoint(100, 100));
}

TEST(BubblePopup, NonModalPopupComesToTheFrontAndClosesOnAClickOutside)
{
    auto facility = std::make_shared<FakeWindowFacility>();
    // Declared before the pop-up, so the fake is still installed while the pop-up is destroyed.
    // The test keeps its own pointer to read the recorded calls.
    KxPlatform::ScopedOverride<IWindowFacility> installed(KxPlatform::setWindowFacility, facility);
    ArrowPictures pictures;
    DesktopWidth desktop(800);
    Bubble popup;
    popup.resize(200, 100);
    pictures.applyTo(popup);
    popup.SetArrowDirect(POPUP_ARROW_BOTTOM);
    QSignalSpy closed(&popup, &CKXBubblePopup::PopupClosed);

    EXPECT_EQ(popup.ShowPopup(false, QPointF(500, 400)), 0);
    EXPECT_FALSE(popup.isInShowPopup());
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.windowType(), Qt::Popup);
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Changing the window type replaces the window flags, so the frameless hint and the
    // translucency have to be there afterwards as well.
    EXPECT_TRUE(popup.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(popup.windowModality(), Qt::NonModal);
    EXPECT_EQ(popup.pos(), QPoint(400, 300));
    // The hide while the flags changed happened inside ShowPopup.
    EXPECT_EQ(popup.hiddenInShowPopup, QList<bool> { true });
    // Fatal on failure, because the next line takes the last recorded call and needs one to exist.
    ASSERT_EQ(facility->count(QStringLiteral("bringToFront")), 1);
    const FakeWindowFacility::Call &call = facility->calls().constLast();
    EXPECT_EQ(call.window, popup.windowHandle());
    EXPECT_TRUE(call.visible);
    // The mask strips hints such as the frameless one. A plain flag test for Qt::Window would not
    // do, since Qt::Popup contains that bit too.
    EXPECT_EQ(call.flags & Qt::WindowType_Mask, Qt::Popup);

    // On the screen the pop-up covers x 400 to 599 and y 300 to 399, so (20, 20) is outside it.
    // The press goes to the pop-up's window because an open Qt pop-up also receives clicks made
    // elsewhere.
    kxtest::sendMouseToWindow(popup.windowHandle(), QEvent::MouseButtonPress, QPoint(20, 20),
        Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(kxtest::waitUntil([&] { return !popup.isVisible(); }));
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).value<CKXBubblePopup *>(), &popup);
    // A real hide, outside ShowPopup.
    EXPECT_EQ(popup.hiddenInShowPopup, (QList<bool> { true, false }));

    // Shown again where it was last.
    popup.ShowInLastPos();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.pos(), QPoint(400, 300));
    popup.close();
    // The signal comes once per close, also after a second show through ShowInLastPos.
    EXPECT_EQ(closed.count(), 2);
}

TEST(BubblePopup, ModalPopupStaysANormalWindow)
{
    auto facility = std::make_shared<FakeWindowFacility>();
    KxPlatform::ScopedOverride<IWindowFacility> installed(KxPlatform::setWindowFacility, facility);
    Bubble popup;
    popup.resize(200, 100);
    QSignalSpy closed(&popup, &CKXBubblePopup::PopupClosed);
    // Returns while the pop-up is still open. Modality blocks input to other windows, not the
    // caller.
    EXPECT_EQ(popup.ShowPopup(true, QPointF(100, 100)), 0);
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.windowType(), Qt::Window);
    EXPECT_EQ(popup.windowModality(), Qt::ApplicationModal);
    // Modal from its first show on.
    EXPECT_EQ(QGuiApplication::modalWindow(), popup.windowHandle());
    // The type stays Qt::Window, so there is no change of flags and no hide during ShowPopup,
    // unlike in the non-modal case.
    EXPECT_TRUE(popup.hiddenInShowPopup.isEmpty());
    EXPECT_EQ(facility->count(QStringLiteral("bringToFront")), 1);
    popup.close();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
}

TEST(BubblePopup, ShowInLastPosBeforeAnyShowUsesTheOrigin)
{
    auto facility = std::make_shared<FakeWindowFacility>();
    KxPlatform::ScopedOverride<IWindowFacility> installed(KxPlatform::setWindowFacility, facility);
    Bubble popup;
    popup.resize(200, 100);
    // This position is ignored below: the last position is the one remembered from an earlier
    // show, not where the widget happens to be.
    popup.move(300, 300);
    popup.ShowInLastPos();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.windowType(), Qt::Popup);
    EXPECT_EQ(popup.pos(), QPoint(0, 0));
    popup.close();
}
