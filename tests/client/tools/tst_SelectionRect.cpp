// The rectangle chosen with the mouse: what a point touches, the normalised corners and handles,
// moves kept inside the limits, and where the magnifier and the size label go.
#include "tools/CSelectionRect.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// Builds a region as a drag does: the anchor is set first and the end completes it, since the
// anchor alone leaves the rectangle empty. The limits are the last valid coordinates, not sizes,
// so 1919 stands for a width of 1920.
CSelectionRect region(
    int left, int top, int right, int bottom, int limitX = 1919, int limitY = 1079)
{
    CSelectionRect r(limitX, limitY, 0, 0);
    r.setAnchor(left, top);
    r.setEnd(right, bottom);
    return r;
}

// Compares and prints rectangles by their corners. QRect's right and bottom are inclusive, as are
// the region's, so the numbers match those in the tables.
std::string text(const QRect &r)
{
    return QStringLiteral("(%1,%2)-(%3,%4)")
        .arg(r.left())
        .arg(r.top())
        .arg(r.right())
        .arg(r.bottom())
        .toStdString();
}

} // namespace

TEST(SelectionRect, StartsEmpty)
{
    const CSelectionRect r(1919, 1079, 40, 50);
    // With inclusive corners, a right of -1 and a left of 0 make a width of -1 - 0 + 1 = 0, which
    // is QRect's empty rectangle.
    EXPECT_EQ(r.rect(), QRect(QPoint(0, 0), QPoint(-1, -1)));
    EXPECT_EQ(r.pointer(), QPoint(40, 50));
    EXPECT_EQ(r.limitX(), 1919);
    EXPECT_EQ(r.limitY(), 1079);
}

TEST(SelectionRect, HitKinds)
{
    // The region from (100, 100) to (200, 150).
    const struct
    {
        const char *name;
        int x, y;
        // An edge is hit up to two pixels away on either side: 202 still touches the right edge at
        // 200 and 203 does not. Edges count as endless lines, so (201, 900) hits the right edge
        // far below the region. Where two edges are both within reach, the corner wins: (98, 102)
        // is the top-left one, while (103, 100) is only the top edge.
        int kind;
        // Inside is judged apart from the kind and excludes the edges themselves: x 200 is
        // outside, while 198 is inside and touches the right edge as well.
        bool inside;
    } rows[] = {
        { "two right of the right edge", 202, 125, CSelectionRect::RightEdge, false },
        { "three right of the right edge", 203, 125, CSelectionRect::None, false },
        { "on the right edge", 200, 125, CSelectionRect::RightEdge, false },
        { "two inside the right edge", 198, 125, CSelectionRect::RightEdge, true },
        { "three inside the right edge", 197, 125, CSelectionRect::None, true },
        { "the right edge's line far below", 201, 900, CSelectionRect::RightEdge, false },
        { "the left edge's line far above", 99, 5, CSelectionRect::LeftEdge, false },
        { "the top edge's line far right", 1000, 98, CSelectionRect::TopEdge, false },
        { "two below the bottom edge", 150, 152, CSelectionRect::BottomEdge, false },
        { "three below the bottom edge", 150, 153, CSelectionRect::None, false },
        { "the top-left corner", 100, 100, CSelectionRect::TopLeft, false },
        { "two off the top-left corner", 98, 102, CSelectionRect::TopLeft, false },
        { "the top-right corner", 200, 100, CSelectionRect::TopRight, false },
        { "the bottom-left corner", 100, 150, CSelectionRect::BottomLeft, false },
        { "the bottom-right corner", 200, 150, CSelectionRect::BottomRight, false },
        { "three along from a corner", 103, 100, CSelectionRect::TopEdge, false },
        { "the middle", 150, 125, CSelectionRect::None, true },
        { "far away", 500, 500, CSelectionRect::None, false },
    };
    const CSelectionRect r = region(100, 100, 200, 150);
    for (const auto &row : rows) {
        EXPECT_EQ(r.hitTest(row.x, row.y), row.kind) << row.name;
        // isNearEdge has no column of its own, because it must agree with hitTest on each row:
        // near exactly when some edge or corner is hit.
        EXPECT_EQ(r.isNearEdge(row.x, row.y), row.kind != CSelectionRect::None) << row.name;
        EXPECT_EQ(r.contains(row.x, row.y), row.inside) << row.name;
    }
}

TEST(SelectionRect, NormalisesAnyDragDirection)
{
    CSelectionRect r(1919, 1079, 0, 0);
    // The drag runs from the lower right to the upper left, so both axes have to be swapped to
    // give ordered corners.
    r.setAnchor(50, 80);
    // The anchor alone changes nothing yet.
    EXPECT_EQ(r.rect(), QRect(QPoint(0, 0), QPoint(-1, -1)));
    r.setEnd(10, 20);
    EXPECT_EQ(r.rect(), QRect(QPoint(10, 20), QPoint(50, 80)));
    // Width and height are differences of the corners, 50 - 10 = 40, one less than the 41 pixels
    // that QRect::width() would count.
    EXPECT_EQ(r.width(), 40);
    EXPECT_EQ(r.height(), 60);
    EXPECT_EQ(r.topLeft(), QPoint(10, 20));
    // The handles in the middle lie at the mean of two corners: (10 + 50) / 2 = 30 across and (20
    // + 80) / 2 = 50 down.
    EXPECT_EQ(r.topMiddle(), QPoint(30, 20));
    EXPECT_EQ(r.topRight(), QPoint(50, 20));
    EXPECT_EQ(r.leftMiddle(), QPoint(10, 50));
    EXPECT_EQ(r.rightMiddle(), QPoint(50, 50));
    EXPECT_EQ(r.bottomLeft(), QPoint(10, 80));
    EXPECT_EQ(r.bottomMiddle(), QPoint(30, 80));
    EXPECT_EQ(r.bottomRight(), QPoint(50, 80));

    // Middles halve downwards.
    const CSelectionRect odd = region(0, 0, 5, 3);
    // (0 + 5) / 2 is 2.5 and gives 2; (0 + 3) / 2 is 1.5 and gives 1.
    EXPECT_EQ(odd.topMiddle(), QPoint(2, 0));
    EXPECT_EQ(odd.leftMiddle(), QPoint(0, 1));

    // A click: one pixel, measured as 0 x 0.
    const CSelectionRect click = region(7, 9, 7, 9);
    EXPECT_EQ(click.rect(), QRect(7, 9, 1, 1));
    EXPECT_EQ(click.width(), 0);
    EXPECT_EQ(click.height(), 0);
}

TEST(SelectionRect, MovesStayInsideTheLimits)
{
    const struct
    {
        const char *name;
        QRect from; // left, top, right, bottom
        int dx, dy;
        // A side that would pass a limit stops on it while the opposite side stays where it was,
        // so the region grows. Left 10 moved by -15 becomes 0 and right stays at 110. Landing
        // exactly on the limit is still a plain move: 1900 + 19 = 1919, and the left side follows
        // to 1819. With a side already on the limit, pushing further changes nothing.
        QRect to;
    } rows[] = {
        { "a free move", QRect(QPoint(100, 100), QPoint(200, 150)), 10, -20,
            QRect(QPoint(110, 80), QPoint(210, 130)) },
        { "left at 0 moved left stays", QRect(QPoint(0, 40), QPoint(50, 90)), -5, 0,
            QRect(QPoint(0, 40), QPoint(50, 90)) },
        { "pushed past the left edge grows", QRect(QPoint(10, 40), QPoint(110, 90)), -15, 0,
            QRect(QPoint(0, 40), QPoint(110, 90)) },
        { "pushed past the right edge grows", QRect(QPoint(1800, 40), QPoint(1900, 90)), 30, 0,
            QRect(QPoint(1800, 40), QPoint(1919, 90)) },
        { "up to the right edge exactly", QRect(QPoint(1800, 40), QPoint(1900, 90)), 19, 0,
            QRect(QPoint(1819, 40), QPoint(1919, 90)) },
        { "pushed past the top grows", QRect(QPoint(100, 5), QPoint(200, 50)), 0, -9,
            QRect(QPoint(100, 0), QPoint(200, 50)) },
        { "pushed past the bottom grows", QRect(QPoint(100, 1000), QPoint(200, 1070)), 0, 20,
            QRect(QPoint(100, 1000), QPoint(200, 1079)) },
        { "both axes at once", QRect(QPoint(3, 1000), QPoint(50, 1070)), -9, 20,
            QRect(QPoint(0, 1000), QPoint(50, 1079)) },
    };
    for (const auto &row : rows) {
        CSelectionRect r
            = region(row.from.left(), row.from.top(), row.from.right(), row.from.bottom());
        r.moveBy(row.dx, row.dy);
        EXPECT_EQ(text(r.rect()), text(row.to)) << row.name;
        // After a move the anchor is the top-left corner and the end the bottom-right one, so a
        // later change of either starts from the moved region.
        EXPECT_EQ(r.anchor(), row.to.topLeft()) << row.name;
        EXPECT_EQ(r.end(), row.to.bottomRight()) << row.name;
        // The width has to be worked out again after a move that grew the region: from 10 to 110
        // it was 100, and from 0 to 110 it is 110.
        EXPECT_EQ(r.width(), row.to.right() - row.to.left()) << row.name;
    }
}

TEST(SelectionRect, ArrowKeysStepByOnePixelWithinTheLimits)
{
    // Limits 1919 x 1079.
    const struct
    {
        const char *name;
        QRect from;
        // A step over a limit is refused as a whole, unlike moveBy, which would let the region
        // grow. Reaching the limit is allowed: a bottom of 1078 may step to 1079.
        int key;
        QRect to;
    } rows[] = {
        { "left", QRect(QPoint(10, 20), QPoint(50, 60)), Qt::Key_Left,
            QRect(QPoint(9, 20), QPoint(49, 60)) },
        { "left at the edge is refused", QRect(QPoint(0, 20), QPoint(50, 60)), Qt::Key_Left,
            QRect(QPoint(0, 20), QPoint(50, 60)) },
        { "right at the edge is refused", QRect(QPoint(10, 20), QPoint(1919, 60)), Qt::Key_Right,
            QRect(QPoint(10, 20), QPoint(1919, 60)) },
        { "up at the edge is refused", QRect(QPoint(10, 0), QPoint(50, 60)), Qt::Key_Up,
            QRect(QPoint(10, 0), QPoint(50, 60)) },
        { "down to the last row", QRect(QPoint(10, 20), QPoint(50, 1078)), Qt::Key_Down,
            QRect(QPoint(10, 21), QPoint(50, 1079)) },
        { "another key does nothing", QRect(QPoint(10, 20), QPoint(50, 60)), Qt::Key_A,
            QRect(QPoint(10, 20), QPoint(50, 60)) },
    };
    for (const auto &row : rows) {
        CSelectionRect r
            = region(row.from.left(), row.from.top(), row.from.right(), row.from.bottom());
        const QPoint step = CSelectionRect::arrowKeyStep(row.key);
        // stepBy answers whether the region moved, so the expected answer follows from the two
        // rectangles and needs no column. The key that is not an arrow must give false too.
        EXPECT_EQ(r.stepBy(step.x(), step.y()), row.to != row.from) << row.name;
        EXPECT_EQ(text(r.rect()), text(row.to)) << row.name;
        EXPECT_EQ(r.anchor(), row.to.topLeft()) << row.name;
        EXPECT_EQ(r.end(), row.to.bottomRight()) << row.name;
    }
}

TEST(SelectionRect, MagnifierQuadrantsAndRoomAbove)
{
    // Limits 1919 x 1079: the far sides begin at 1769 and 929 (150 from the limits).
    const struct
    {
        const char *name;
        int x, y;
        // The margin sets where the far sides begin. With 225 they start at 1919 - 225 = 1694 and
        // 1079 - 225 = 854, so x 1700 counts as right, though with 150 it would not.
        int margin;
        // 0 is neither far side, 1 the bottom, 2 the right and 3 both. A pointer exactly on one
        // line belongs to the far side, but exactly on both lines the answer is 2 and not 3. The
        // comparisons in magnifierQuadrant are thus not interchangeable, and the rows on the lines
        // hold them in place.
        int quadrant;
    } rows[] = {
        { "top left of the screen", 100, 100, 150, 0 },
        { "near the right and bottom", 1800, 1000, 150, 3 },
        { "near the right only", 1800, 100, 150, 2 },
        { "near the bottom only", 100, 1000, 150, 1 },
        { "on the right line", 1769, 100, 150, 2 },
        { "on both lines", 1769, 929, 150, 2 },
        { "on the bottom line", 100, 929, 150, 1 },
        { "a wider margin reaches further", 1700, 100, 225, 2 },
        { "a wider margin, both sides", 1700, 900, 225, 3 },
    };
    for (const auto &row : rows) {
        CSelectionRect r(1919, 1079, 0, 0);
        // No region is set here: the quadrant depends on the pointer, the limits and the margin
        // alone.
        r.setPointer(row.x, row.y);
        EXPECT_EQ(r.magnifierQuadrant(row.margin), row.quadrant) << row.name;
    }
    // The top must lie more than 30 pixels down: 30 is refused and 31 is enough.
    EXPECT_FALSE(region(10, 30, 50, 60).hasRoomAbove());
    EXPECT_TRUE(region(10, 31, 50, 60).hasRoomAbove());
}

TEST(SelectionRect, CursorsOfTheKinds)
{
    // The array is indexed by the numeric value of the kind, so renumbering the kinds in
    // CSelectionRect changes what each entry is checked against. 8 and 9 lie past the edge and
    // corner shapes and give the move cursor and the plain arrow.
    const Qt::CursorShape shapes[] = { Qt::SizeHorCursor, Qt::SizeHorCursor, Qt::SizeVerCursor,
        Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor,
        Qt::SizeFDiagCursor, Qt::SizeAllCursor, Qt::ArrowCursor };
    for (int kind = 0; kind <= 9; ++kind)
        EXPECT_EQ(CSelectionRect::cursorFor(kind), shapes[kind]) << kind;
}
