// The gallery's page of tabs, bubble pop-up and animated text on a real X server: the tabs as
// painted, the pictures of the text view as they animate, and the bubble opened and closed with
// the server's own pointer.
#include "GalleryTestUtil.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "KxX11Input.h"

#include "CGallerySkin.h"
#include "CGalleryTabsPage.h"
#include "CGalleryTabsWindow.h"
#include "GallerySetUp.h"
#include "controls/CCustomTabButton.h"
#include "controls/CKXAnimateTextEdit.h"
#include "controls/CKXBubblePopup.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTabWidget.h"

#include <QFrame>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kxtest::text;

// Each test runs in a fixture that sets up the gallery at one factor, shows a tabs window on the X
// server and takes the page from it. The tests compare pixels of grabbed widgets with positions
// worked out from the live widgets' geometry, so they follow the layout at either factor. What the
// server or an animation does in its own time is awaited with waitUntil before a grab or a check
// relies on it.
class GalleryTabs : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        // A fatal ASSERT inside the helper returns only from the helper. The wrapper makes SetUp
        // stop too, before skin is dereferenced.
        ASSERT_NO_FATAL_FAILURE(kxtest::setUpGallery(input, GetParam(), skin));
        window = std::make_unique<CGalleryTabsWindow>(*skin);
        page = window->page();
        ASSERT_TRUE(page->isValid());
        window->showAt(QPoint(100, 100));
        // Showing a window is asynchronous on X, so the tests wait until it is exposed.
        // windowHandle() is null until the native window exists, hence the check before it is
        // used.
        ASSERT_TRUE(kxtest::waitUntil(
            [this] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    }

    // The areas of the text view's viewport where its pictures are drawn.
    QRegion pictureAreas() const
    {
        CKXAnimateTextEdit *view = page->textView();
        QRegion areas;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                if (!it.fragment().charFormat().isImageFormat())
                    continue;
                QTextCursor cursor(view->document());
                cursor.setPosition(it.fragment().position());
                // cursorRect() answers in viewport coordinates, the same as a grab of the
                // viewport, so pixels can be tested against the region directly.
                const QRect line = view->cursorRect(cursor);
                // From the cursor before the picture, as wide as the picture, the line high.
                areas += QRect(
                    line.left(), line.top(), page->pictureSize().width() + 1, line.height());
            }
        }
        return areas;
    }

    // Members are destroyed in reverse order: the window goes before the skin it was built on, and
    // the settings go last.
    kxtest::GalleryLookSettings settings;
    kxtest::X11Input input;
    std::unique_ptr<CGallerySkin> skin;
    std::unique_ptr<CGalleryTabsWindow> window;
    CGalleryTabsPage *page = nullptr;
};

} // namespace

TEST_P(GalleryTabs, TabsShowTheirMarkerDotsAndTheSelectedTabsArrow)
{
    CKxTabWidget *tabs = page->tabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->CurrentIndex(), 0);
    const QImage grab = kxtest::grabToFile(tabs, QStringLiteral("tabs"));
    ASSERT_FALSE(grab.isNull());
    const QColor orange(252, 178, 60);
    const QColor title = CGallerySkin::titleColor();
    for (int i = 0; i < 3; ++i) {
        CCustomTabButton *tab = tabs->tabAt(i);
        const QRect button = tab->getButton()->geometry();
        // x + width is the first column right of the button. A button at x 10, 80 wide, ends at
        // column 89 and is probed at column 94, in its top row.
        const QPoint dot = tab->mapTo(tabs, QPoint(button.x() + button.width() + 4, button.y()));
        // Comparing two booleans fails both for a flagged tab without its dot and for a dot on a
        // tab without the flag.
        EXPECT_EQ(grab.pixelColor(dot) == orange, tab->showFlag())
            << "tab " << i << ": " << text(kxtest::describePixel(grab.pixel(dot)));
        ASSERT_NE(tab->arrow(), nullptr);
        // The arrow's triangle points up: its bottom row is filled across the middle.
        const QRect arrow = tab->arrow()->geometry();
        const QPoint tip = tab->mapTo(tabs, QPoint(arrow.center().x(), arrow.bottom()));
        // Tab 0 is the current one, so the title colour must be missing at the same spot on the
        // other two.
        EXPECT_EQ(grab.pixelColor(tip) == title, i == 0)
            << "tab " << i << ": " << text(kxtest::describePixel(grab.pixel(tip)));
    }
}

TEST_P(GalleryTabs, AnimatedPicturesAloneChangeBetweenFrames)
{
    CKXAnimateTextEdit *view = page->textView();
    ASSERT_TRUE(view->isVisible());
    QSignalSpy updated(view, &CKXAnimateTextEdit::resourceUpdated);
    ASSERT_TRUE(kxtest::waitUntil([&] { return updated.count() > 0; }));
    const QImage before = kxtest::grabToFile(view->viewport(), QStringLiteral("before"));
    // Counted after the grab, so an update that arrives during the grab is not taken for the next
    // frame.
    const int seen = updated.count();
    ASSERT_TRUE(kxtest::waitUntil([&] { return updated.count() > seen; }));
    const QImage after = kxtest::grabToFile(view->viewport(), QStringLiteral("after"));
    ASSERT_FALSE(before.isNull());
    ASSERT_EQ(before.size(), after.size());

    const QRegion pictures = pictureAreas();
    // A QRegion joins areas that touch, so the count of three relies on the pictures standing
    // apart.
    ASSERT_EQ(pictures.rectCount(), 3);
    int differing = 0;
    int outside = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (kxtest::pixelAt(before, { x, y }) == kxtest::pixelAt(after, { x, y }))
                continue;
            ++differing;
            // The count rises only for pixels outside the pictures. The first five are reported
            // one by one, the rest only counted.
            if (!pictures.contains(QPoint(x, y)) && ++outside <= 5)
                ADD_FAILURE() << "changed outside the pictures at " << x << "," << y;
        }
    }
    // Without this, two equal frames would pass the check on outside pixels.
    EXPECT_GT(differing, 0);
    EXPECT_EQ(outside, 0);
}

TEST_P(GalleryTabs, BubbleOpensAtItsButtonAndClosesOnAClickOutside)
{
    CKXBubblePopup *bubble = page->bubble();
    CKxPushButtonEx *button = page->bubbleButton();
    // Watching starts before the bubble opens, so a close during opening would also show in the
    // final count.
    QSignalSpy closed(bubble, &CKXBubblePopup::PopupClosed);
    input.moveTo(button->mapToGlobal(button->rect().center()));
    input.press();
    input.release();
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return bubble->isVisible() && bubble->windowHandle() && bubble->windowHandle()->isExposed();
    }));
    EXPECT_EQ(bubble->windowType(), Qt::Popup);

    // The arrow's tip touches the middle of the button's top edge.
    QFrame *arrow = bubble->arrowFrame();
    ASSERT_NE(arrow, nullptr);
    const QRect onScreen(arrow->mapToGlobal(QPoint(0, 0)), arrow->size());
    const QPoint anchor = page->bubbleAnchor();
    // bottom() is the last row inside the arrow: with the anchor at y 200 the arrow ends on row
    // 199.
    EXPECT_EQ(onScreen.bottom() + 1, anchor.y());
    // One pixel is allowed because an even width has no middle pixel: columns 0 to 9 have their
    // center() at 4.
    EXPECT_LE(qAbs(onScreen.center().x() - anchor.x()), 1);
    EXPECT_EQ(input.windowGeometry(bubble->winId()), bubble->geometry());
    const QImage grab = kxtest::grabToFile(bubble, QStringLiteral("bubble"));
    const QPoint tip = arrow->geometry().center();
    EXPECT_EQ(grab.pixelColor(tip), QColor(Qt::white))
        << text(kxtest::describePixel(grab.pixel(tip)));

    // A click on the window's title, outside the bubble.
    input.moveTo(window->mapToGlobal(QPoint(window->width() / 2, skin->backgroundSlice() + 4)));
    input.press();
    input.release();
    EXPECT_TRUE(kxtest::waitUntil([&] { return !bubble->isVisible(); }));
    EXPECT_EQ(closed.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Factors, GalleryTabs, ::testing::Values(1.0, 1.5));
