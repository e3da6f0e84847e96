// The styled menu: the nine-slice background and separators it paints, where it opens at the
// cursor, its drop shadow, and the colour-band widget.
#include "ControlsTestUtil.h"
#include "KxTestLoop.h"

#include "controls/CKxControls.h"
#include "controls/CKxMenu.h"
#include "controls/CKxMutiClrBgWidget.h"
#include "platform/KxPlatform.h"
#include "platform/fakes/FakeWindowFacility.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>

namespace {

using kxtest::renderWidget;

QColor at(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

} // namespace

TEST(Menu, LookOfAStyledMenu)
{
    CKxMenu menu(nullptr, false);
    EXPECT_TRUE(menu.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(menu.contentsMargins(), QMargins(11, 7, 5, 9));
    // The rectangle is just a carrier for four widths: its top-left point holds left and top, its
    // bottom-right point right and bottom. Its own width and height mean nothing here. setMargin
    // reads its argument the same way.
    EXPECT_EQ(menu.sliceWidths(), QRect(QPoint(15, 15), QPoint(14, 14)));
    menu.setBorder(QRect(QPoint(3, 4), QPoint(5, 6)));
    EXPECT_EQ(menu.sliceWidths(), QRect(QPoint(3, 4), QPoint(5, 6)));
    menu.setMargin(QRect(QPoint(1, 2), QPoint(3, 4)));
    EXPECT_EQ(menu.contentsMargins(), QMargins(1, 2, 3, 4));

    // Passing true gives a menu without the custom look: framed, opaque and with no style sheet.
    CKxMenu plain(nullptr, true);
    EXPECT_FALSE(plain.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(plain.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(plain.styleSheet().isEmpty());
}

TEST(Menu, PaintsTheBackgroundInNineSlices)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 40 x 40, corners of 10: red, green, blue, yellow; grey edges; white centre.
    const QImage picture = kxtest::nineSlicePicture(40, 40, 10);
    const QString path = dir.filePath(QStringLiteral("menu.png"));
    ASSERT_TRUE(picture.save(path));

    CKxMenu menu(nullptr, false);
    menu.setBgImage(path);
    // The slice widths match the 10-pixel corners of the picture, so the borders between slices
    // fall exactly on its colour changes.
    menu.setBorder(QRect(QPoint(10, 10), QPoint(10, 10)));
    menu.resize(200, 150);
    const QImage image = renderWidget(&menu);
    struct Case
    {
        const char *name;
        int x, y;
        QColor expected;
    };
    // Corners keep their size while edges and centre stretch. In a 200 by 150 menu the right
    // corners start at x = 190 and the bottom ones at y = 140. Scaling the picture as a whole
    // would make the corners 50 pixels wide, and the point (10, 10) would be red instead of white.
    const Case cases[] = {
        { "top-left corner", 0, 0, Qt::red },
        { "top-left corner's inner end", 9, 9, Qt::red },
        { "top-right corner", 199, 0, Qt::green },
        { "top-right corner's inner end", 190, 9, Qt::green },
        { "bottom-left corner", 0, 149, Qt::blue },
        { "bottom-right corner", 199, 149, Qt::yellow },
        { "bottom-right corner's inner end", 190, 140, Qt::yellow },
        { "top edge, stretched", 100, 5, QColor(128, 128, 128) },
        { "left edge, stretched", 5, 75, QColor(128, 128, 128) },
        { "right edge, stretched", 195, 75, QColor(128, 128, 128) },
        { "bottom edge, stretched", 100, 145, QColor(128, 128, 128) },
        { "centre, stretched", 100, 75, Qt::white },
        { "centre next to the corner", 10, 10, Qt::white },
    };
    for (const Case &c : cases)
        EXPECT_EQ(at(image, c.x, c.y), c.expected) << c.name;
}

TEST(Menu, PaintsSeparatorsUnderAndAboveTheirActions)
{
    CKxMenu menu(nullptr, false);
    QAction *first = menu.addAction(QStringLiteral("First"));
    QAction *second = menu.addAction(QStringLiteral("Second"));
    QAction *third = menu.addAction(QStringLiteral("Third"));
    // The two calls place the line on opposite sides: addSeparator below its action,
    // insertSeparator above it. A null action has to be accepted and adds nothing to look for.
    menu.addSeparator(first);
    menu.insertSeparator(third);
    menu.addSeparator(nullptr);
    menu.resize(menu.sizeHint());
    const QImage image = renderWidget(&menu);
    const QColor grey(215, 215, 215);
    // The lines lie outside the action rectangles, 4 pixels below the bottom of the first and 8
    // above the top of the third.
    const int below = menu.actionGeometry(first).bottom() + 4;
    const int above = menu.actionGeometry(third).top() - 8;
    // The line is inset by 4 pixels on both sides: x = 4 and width - 5 are its end pixels, and
    // their outer neighbours must not be grey.
    for (int y : { below, above }) {
        EXPECT_EQ(at(image, 4, y), grey) << y;
        EXPECT_EQ(at(image, menu.width() - 5, y), grey) << y;
        EXPECT_NE(at(image, 3, y), grey) << y;
        EXPECT_NE(at(image, menu.width() - 4, y), grey) << y;
    }
    (void)second;

    // Forgotten separators are not painted.
    menu.clearSeparator();
    // The same rows are sampled again, so a line left over from the earlier state would show.
    const QImage cleared = renderWidget(&menu);
    EXPECT_NE(at(cleared, 4, below), grey);
    EXPECT_NE(at(cleared, 4, above), grey);
}

TEST(Menu, SeparatorOfARemovedActionIsNotPainted)
{
    CKxMenu menu(nullptr, false);
    menu.addAction(QStringLiteral("Keep"));
    QAction *gone = menu.addAction(QStringLiteral("Gone"));
    menu.addSeparator(gone);
    // The size is fixed while both actions exist, so the place where the line would have been
    // stays inside the image.
    menu.resize(menu.sizeHint());
    // The menu was told about this action and has to cope with its deletion when it paints.
    delete gone;
    const QImage image = renderWidget(&menu);
    // The deleted action has no geometry to ask for, so all rows are searched at x = 4, where a
    // separator would begin.
    for (int y = 0; y < image.height(); ++y)
        EXPECT_NE(at(image, 4, y), QColor(215, 215, 215)) << y;
}

TEST(Menu, OpensAtTheCursorInsideTheDesktop)
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    {
        CKxMenu empty(nullptr, false);
        // A menu without actions has nothing to offer and does not open.
        empty.showInCurrentPos(nullptr);
        EXPECT_FALSE(empty.isVisible());
    }
    const auto makeMenu = [] {
        auto menu = std::make_unique<CKxMenu>(nullptr, false);
        menu->addAction(QStringLiteral("An entry wide enough"));
        menu->addAction(QStringLiteral("Another"));
        menu->setMinimumWidth(200);
        return menu;
    };
    // One menu is measured for all cases, which works because makeMenu builds them alike.
    const QSize size = makeMenu()->sizeHint();
    // The second case leaves 100 pixels to the right of the cursor, so the menu must be wider than
    // that to flip.
    ASSERT_GE(size.width(), 200);

    struct Case
    {
        const char *name;
        QPoint cursor;
        QPoint expected;
    };
    // When a side lacks room, the menu flips to the other side of the cursor instead of being
    // pushed back. With a desktop 800 wide and a menu 200 wide, a cursor at x = 700 puts the menu
    // at 700 - 200 = 500.
    const Case cases[] = {
        { "room on both sides", { 50, 40 }, { 50, 40 } },
        { "100 pixels from the right edge: to the left", { desktop.width() - 100, 40 },
            { desktop.width() - 100 - size.width(), 40 } },
        { "near the bottom: above", { 50, desktop.height() - 10 },
            { 50, desktop.height() - 10 - size.height() } },
    };
    // Each menu opens for the first time: it is placed by the size it will have, not by the
    // placeholder size of a menu never shown.
    for (const Case &c : cases) {
        auto menu = makeMenu();
        QCursor::setPos(c.cursor);
        menu->showInCurrentPos(nullptr);
        EXPECT_TRUE(menu->isVisible()) << c.name;
        EXPECT_EQ(menu->pos(), c.expected) << c.name;
        EXPECT_TRUE(desktop.contains(menu->geometry())) << c.name;
    }
}

TEST(Menu, DropShadowIsRemovedOncePerProcess)
{
    auto fake = std::make_shared<FakeWindowFacility>();
    KxPlatform::ScopedOverride<IWindowFacility> scope(&KxPlatform::setWindowFacility, fake);
    // The flag is shared by the whole process, and menus of earlier tests may have set it already.
    CKxMenu::resetDropShadowForTests();
    CKxMenu first(nullptr, false);
    CKxMenu second(nullptr, false);
    CKxMenu plain(nullptr, true);
    // Asking for the window id makes Qt create the native window. The first menu to get one makes
    // the request; the others find it done.
    first.winId();
    second.winId();
    plain.winId();
    ASSERT_EQ(fake->count(QStringLiteral("removeDropShadow")), 1);
    EXPECT_EQ(fake->calls().first().window, first.windowHandle());
    EXPECT_TRUE(CKxMenu::dropShadowRemoved());
    // A new native window of a menu (new flags) asks nothing more.
    first.setWindowFlags(first.windowFlags() | Qt::WindowStaysOnTopHint);
    first.winId();
    EXPECT_EQ(fake->count(QStringLiteral("removeDropShadow")), 1);
}

TEST(ColourBands, PaintsBandsFromTheTopInOrder)
{
    CKxMutiClrBgWidget widget;
    widget.resize(30, 50);
    widget.setBgClrList({ { Qt::red, 10 }, { Qt::blue, 20 } });
    const QImage image = renderWidget(&widget);
    for (int y = 0; y < 50; ++y) {
        // The bands are stacked by height: red covers rows 0 to 9, blue rows 10 to 29, and the 20
        // rows left below stay transparent.
        const QColor expected = y < 10 ? QColor(Qt::red)
            : y < 30                   ? QColor(Qt::blue)
                                       : QColor(Qt::transparent);
        // The first and last columns show that a band spans the full width of 30.
        for (int x : { 0, 29 })
            EXPECT_EQ(at(image, x, y).rgba(), expected.rgba()) << x << "," << y;
    }
}
