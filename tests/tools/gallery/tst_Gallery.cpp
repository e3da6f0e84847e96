// The gallery on a real X server: the skin's pictures as they come out of the widgets, and the
// title bar and the corner dragged with the server's own pointer.
#include "GalleryTestUtil.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "KxX11Input.h"

#include "CGallerySkin.h"
#include "CGalleryWindow.h"
#include "GallerySetUp.h"
#include "controls/CKXFrame.h"
#include "controls/CKxControls.h"
#include "controls/CKxMenu.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kxtest::text;

// Expects the four corner blocks of `slice` pixels of a grab to be those of the nine-slice
// picture it was skinned with, pixel for pixel.
void expectCornersOf(const QImage &grab, const QImage &picture, int slice)
{
    const int w = grab.width();
    const int h = grab.height();
    const int pw = picture.width();
    const int ph = picture.height();
    const struct
    {
        QPoint at;
        QRect from;
    } corners[] = {
        { { 0, 0 }, { 0, 0, slice, slice } },
        { { w - slice, 0 }, { pw - slice, 0, slice, slice } },
        { { 0, h - slice }, { 0, ph - slice, slice, slice } },
        { { w - slice, h - slice }, { pw - slice, ph - slice, slice, slice } },
    };
    for (const auto &c : corners) {
        QString why;
        EXPECT_TRUE(kxtest::sameBlock(grab, c.at, picture, c.from, &why)) << text(why);
    }
}

class Gallery : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(kxtest::setUpGallery(input, GetParam(), skin));
        window = std::make_unique<CGalleryWindow>(*skin);
        window->showGallery(QPoint(100, 100));
        ASSERT_TRUE(kxtest::waitUntil([this] {
            return window->windowHandle() && window->windowHandle()->isExposed()
                && window->menu()->windowHandle() && window->menu()->windowHandle()->isExposed();
        }));
    }

    // The server's own idea of where the dialog is.
    QRect serverGeometry() const { return input.windowGeometry(window->winId()); }
    bool placedAt(const QRect &expected) const
    {
        return window->geometry() == expected && serverGeometry() == expected;
    }

    kxtest::GalleryLookSettings settings;
    kxtest::X11Input input;
    std::unique_ptr<CGallerySkin> skin;
    std::unique_ptr<CGalleryWindow> window;
};

} // namespace

TEST_P(Gallery, WindowPicturesMatchTheSkin)
{
    const QImage grab = kxtest::grabToFile(window.get(), QStringLiteral("dialog"));
    ASSERT_FALSE(grab.isNull());
    ASSERT_EQ(grab.size(), window->size());
    const int w = grab.width();
    const int h = grab.height();

    // The background's corners, rounded with transparent outsides, are the picture's, pixel for
    // pixel: the frames inside sit within its border.
    const int b = skin->backgroundSlice();
    expectCornersOf(grab, skin->image(QStringLiteral("background")), b);
    EXPECT_EQ(kxtest::pixelAt(grab, { 0, 0 }), 0u) << "rounded: transparent outside";
    // The stretched edges: the edge line, then the fill.
    EXPECT_EQ(kxtest::pixelAt(grab, { 0, h * 2 / 3 }), CGallerySkin::edgeColor().rgba());
    EXPECT_EQ(kxtest::pixelAt(grab, { w / 2, h - 1 }), CGallerySkin::edgeColor().rgba());
    EXPECT_EQ(kxtest::pixelAt(grab, { b / 2, h * 2 / 3 }), CGallerySkin::backgroundColor().rgba());

    // The title bar, inside that border, in its colour.
    const QRgb titleColor = CGallerySkin::titleColor().rgba();
    const int bar = skin->titleBarHeight();
    for (QPoint p :
        { QPoint(b + 2, b + 2), QPoint(w / 2, b + bar / 2), QPoint(w / 2, b + bar - 1) })
        EXPECT_EQ(kxtest::pixelAt(grab, p), titleColor)
            << p.x() << "," << p.y() << " "
            << text(kxtest::describePixel(kxtest::pixelAt(grab, p)));
    EXPECT_NE(kxtest::pixelAt(grab, { w / 2, b + bar }), titleColor);

    // The colour bands, from the top of their widget down.
    CKxMutiClrBgWidget *bands = window->bands();
    const QPoint origin = bands->mapTo(window.get(), QPoint(0, 0));
    int y = origin.y();
    for (const MutiClrBgStruct &band : CGalleryWindow::bandList(*skin)) {
        for (int row : { y, y + band.height - 1 })
            EXPECT_EQ(
                kxtest::pixelAt(grab, { origin.x() + bands->width() / 2, row }), band.color.rgba())
                << row;
        y += band.height;
    }
}

TEST_P(Gallery, OpenMenuMatchesTheSkin)
{
    CKxMenu *menu = window->menu();
    const QImage grab = kxtest::grabToFile(menu, QStringLiteral("menu"));
    ASSERT_FALSE(grab.isNull());
    const int m = skin->menuSlice();
    const int w = grab.width();
    const int h = grab.height();
    expectCornersOf(grab, skin->image(QStringLiteral("menu")), m);

    // The bands of the picture, stretched: top, body, bottom.
    EXPECT_EQ(kxtest::pixelAt(grab, { w / 2, 2 }), CGallerySkin::menuTopColor().rgba());
    EXPECT_EQ(kxtest::pixelAt(grab, { m + 1, h / 2 }), CGallerySkin::menuBodyColor().rgba());
    EXPECT_EQ(kxtest::pixelAt(grab, { w / 2, h - 2 }), CGallerySkin::menuBottomColor().rgba());
    // The painted separator under its entry.
    const int line = menu->actionGeometry(window->separatorAction()).bottom() + 4;
    const QRgb grey = QColor(215, 215, 215).rgba();
    EXPECT_EQ(kxtest::pixelAt(grab, { 4, line }), grey);
    EXPECT_EQ(kxtest::pixelAt(grab, { w - 5, line }), grey);
    EXPECT_NE(kxtest::pixelAt(grab, { 3, line }), grey);
}

TEST_P(Gallery, DragsTheTitleBarAndTheCorner)
{
    // A click outside the open menu closes it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    input.moveTo(screen.bottomRight() - QPoint(5, 5));
    input.press();
    input.release();
    ASSERT_TRUE(kxtest::waitUntil([this] { return !window->menu()->isVisible(); }));

    // The title bar moves the window.
    const QRect start = window->geometry();
    ASSERT_TRUE(kxtest::waitUntil([&] { return serverGeometry() == start; }));
    const QPoint grip = window->mapToGlobal(QPoint(start.width() / 2, skin->titleBarHeight() / 2));
    input.drag(grip, grip + QPoint(60, 40));
    const QRect moved = start.translated(60, 40);
    EXPECT_TRUE(kxtest::waitUntil([&] { return placedAt(moved); }))
        << text(QStringLiteral("at %1,%2").arg(window->x()).arg(window->y()));

    // The bottom-right corner resizes it, once the resize cursor shows.
    auto *background = window->findChild<CKXFrame *>(QStringLiteral("dialogbackgroundframe"));
    QSignalSpy ends(background, &CKXFrame::ParentResizeEnd);
    // Inside the corner zone but past the background's border, over the page in the content
    // frame: that frame's move must not take the drag over.
    const int inset = skin->backgroundSlice() + 2;
    ASSERT_LT(inset, 12 * GetParam());
    const QPoint corner = moved.bottomRight() - QPoint(inset, inset);
    ASSERT_NE(window->childAt(window->mapFromGlobal(corner)),
        window->findChild<CKXFrame *>(QStringLiteral("dialogbackgroundframe")));
    input.moveTo(corner);
    ASSERT_TRUE(kxtest::waitUntil([&] { return window->cursor().shape() == Qt::SizeFDiagCursor; }));
    const QPoint end = corner + QPoint(80, 50);
    input.drag(corner, end);
    // The new width and height reach from the window's corner to the pointer.
    const QRect resized(moved.topLeft(), QSize(end.x() - moved.x(), end.y() - moved.y()));
    EXPECT_TRUE(kxtest::waitUntil([&] { return placedAt(resized); }))
        << text(QStringLiteral("%1x%2").arg(window->width()).arg(window->height()));
    EXPECT_TRUE(kxtest::waitUntil([&] { return ends.count() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Factors, Gallery, ::testing::Values(1.0, 1.5),
    [](const ::testing::TestParamInfo<double> &info) {
        return info.param == 1.0 ? std::string("Factor1_0") : std::string("Factor1_5");
    });
