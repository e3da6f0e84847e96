// The pen's raster renderer: the multiplication table, the brush mask's bands, brush sizes at
// their limits, and strokes: a dot fitted to its box, a stroke begun off the canvas, a point
// repeated, a straight line without gaps, and the same pixels on every rendering.
#include "tools/CBrushMask.h"
#include "tools/CBrushStroke.h"
#include "tools/CPenCanvas.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Pixel
{
    int blue, green, red, alpha;
};

Pixel pixelAt(const CPenCanvas &canvas, int x, int y)
{
    // Pixels are four bytes each, in the order blue, green, red, alpha, and rows follow each other
    // without padding, so the row offset is y times the width. Neither coordinate is checked: a
    // test must ask for a pixel inside the canvas, whose size changes after fitToStroke or
    // resizeTo.
    const uint8_t *p = canvas.pixels() + (size_t(y) * canvas.width() + x) * 4;
    return { p[0], p[1], p[2], p[3] };
}

std::vector<uint8_t> bytesOf(const CPenCanvas &canvas)
{
    // The copy stays as it was when the canvas is rendered or resized later, which lets a test
    // compare the pixels before and after.
    const size_t n = size_t(canvas.width()) * canvas.height() * 4;
    return std::vector<uint8_t>(canvas.pixels(), canvas.pixels() + n);
}

// A canvas as the pen item uses it: the view's size, the pen's width and colour.
CPenCanvas canvasFor(int penWidth, int width = 400, int height = 300)
{
    CPenCanvas canvas(1920, 1080);
    canvas.setPenWidth(penWidth);
    // The brush follows the pen's width only up to 100, while the pen's width itself is passed on
    // uncapped. A width of 150 gives a brush diameter of 100.
    canvas.setBrushDiameter(penWidth < 100 ? penWidth : 100);
    canvas.setBrushColor(251, 56, 56);
    canvas.reset(width, height);
    return canvas;
}

// The first point begins the stroke, the last ends it and those between are added. A list of two
// points makes no addPoint call, and a list of one begins and ends on the same spot.
void drawStroke(CPenCanvas &canvas, const std::vector<CPenCanvas::Point> &points)
{
    // A fatal assertion leaves only this helper; the calling test goes on. It also guards front()
    // and back(), which need a point.
    ASSERT_FALSE(points.empty());
    canvas.beginStroke(points.front().x, points.front().y);
    for (size_t i = 1; i + 1 < points.size(); ++i)
        canvas.addPoint(points[i].x, points[i].y);
    canvas.endStroke(points.back().x, points.back().y);
}

const std::vector<CPenCanvas::Point> kWave
    = { { 20, 40 }, { 35, 52 }, { 60, 70 }, { 90, 66 }, { 120, 40 }, { 150, 30 }, { 190, 50 },
          { 230, 90 }, { 240, 130 }, { 220, 170 }, { 180, 180 }, { 178, 181 } };

} // namespace

TEST(PenRenderer, MultiplicationTable)
{
    const CBrushMask mask;
    const struct
    {
        // The products are near i * j / 255 but are pinned exactly, since neither truncation nor
        // rounding to nearest gives them all: 128 x 128 / 255 is 64.25 and must give 65, 100 x 200
        // / 255 is 78.4 and must give 79, yet 1 x 1 gives 0. A factor of 255 leaves the other one
        // unchanged.
        int i, j, product;
    } rows[] = { { 255, 255, 255 }, { 128, 128, 65 }, { 0, 255, 0 }, { 255, 0, 0 }, { 255, 1, 1 },
        { 1, 1, 0 }, { 255, 128, 128 }, { 100, 200, 79 } };
    for (const auto &row : rows)
        EXPECT_EQ(mask.multiply(row.i, row.j), row.product) << row.i << " x " << row.j;
}

TEST(PenRenderer, MaskBands)
{
    const struct
    {
        const char *name;
        // The rows show both ends of the clamp: 0.2 is raised to 1 and 150 is lowered to 95.
        float diameter;
        float kept; // the diameter after clamping
        int extent;
        std::vector<int> axis; // the cells from the centre outwards
    } rows[] = {
        { "diameter 10", 10, 10, 8, { 255, 255, 255, 255, 255, 176, 32, 6, 0 } },
        { "diameter 2", 2, 2, 3, { 255, 176, 24, 0 } },
        { "the smallest brush", 1, 1, 3, { 255, 80, 0, 0 } },
        { "below the smallest", 0.2f, 1, 3, { 255, 80, 0, 0 } },
        { "above the largest", 150, 95, 50, {} },
    };
    for (const auto &row : rows) {
        // A new mask for each row keeps cells of an earlier, larger brush from hiding a fault or
        // causing one.
        CBrushMask mask;
        mask.setDiameter(row.diameter);
        EXPECT_FLOAT_EQ(mask.diameter(), row.kept) << row.name;
        EXPECT_EQ(mask.extent(), row.extent) << row.name;
        for (size_t d = 0; d < row.axis.size(); ++d) {
            EXPECT_EQ(mask.at(int(d), 0), row.axis[d]) << row.name << " at " << d;
            // Round: the same on every axis and side.
            EXPECT_EQ(mask.at(0, -int(d)), row.axis[d]) << row.name << " at " << d;
        }
        // One cell past the extent must read as clear. For the row above the largest brush, which
        // lists no cells, this and the extent are the only checks of its shape.
        EXPECT_EQ(mask.at(row.extent + 1, 0), 0) << row.name;
    }
    // The rim of the largest brush: its radius is 47.5, so cell 46 is still full and the cover
    // falls over cells 47 to 49.
    CBrushMask wide;
    wide.setDiameter(95);
    EXPECT_EQ(wide.at(46, 0), 255);
    EXPECT_EQ(wide.at(47, 0), 228);
    EXPECT_EQ(wide.at(48, 0), 104);
    EXPECT_EQ(wide.at(49, 0), 19);
    EXPECT_EQ(wide.at(CBrushMask::kCentre, 0), 0);
}

TEST(PenRenderer, BrushSizesAtTheLimits)
{
    CBrushStroke stroke;
    stroke.setDiameter(150);
    // Two limits apply one after the other: the stroke keeps up to 100 as its diameter, and its
    // mask clamps that again to 95.
    EXPECT_EQ(stroke.diameter(), 100);
    EXPECT_FLOAT_EQ(stroke.mask().diameter(), 95);

    // A width above 100 renders with the 95-pixel brush.
    CPenCanvas wide = canvasFor(150, 400, 400);
    drawStroke(wide, { { 200, 200 }, { 200, 200 } });
    wide.render();
    EXPECT_EQ(wide.brushDiameter(), 100);
    EXPECT_EQ(pixelAt(wide, 200 + 46, 200).alpha, 255);
    // The mask's extent at this size is 50, so 51 cells from the centre is the first cell that
    // must be clear.
    EXPECT_EQ(pixelAt(wide, 200 + 51, 200).alpha, 0);

    // A width of 1 or less draws the smallest brush: one full pixel and a faint rim.
    for (int width : { 1, 0 }) {
        CPenCanvas thin = canvasFor(width);
        drawStroke(thin, { { 50, 50 }, { 50, 50 } });
        thin.render();
        EXPECT_EQ(pixelAt(thin, 50, 50).alpha, 255) << width;
        // 80 is the cell next to the centre in the mask of diameter 1, so a dot carries the mask's
        // values unchanged into alpha.
        EXPECT_EQ(pixelAt(thin, 51, 50).alpha, 80) << width;
        EXPECT_EQ(pixelAt(thin, 52, 50).alpha, 0) << width;
    }
}

TEST(PenRenderer, OnePointFitsToTwiceThePenWidth)
{
    CPenCanvas canvas = canvasFor(8);
    EXPECT_TRUE(canvas.beginStroke(50, 60));
    canvas.endStroke(50, 60);
    int dx = 0, dy = 0;
    canvas.fitToStroke(dx, dy);
    // The box reaches one pen width from the point on each side: 50 - 8 = 42 and 60 - 8 = 52 are
    // its corner on the old canvas, and 2 * 8 = 16 is its side. The dot's centre therefore lands
    // on (8, 8).
    EXPECT_EQ(dx, 42);
    EXPECT_EQ(dy, 52);
    EXPECT_EQ(canvas.width(), 16);
    EXPECT_EQ(canvas.height(), 16);
    // A round dot of the pen's colour in the middle, nothing in the corners.
    const Pixel centre = pixelAt(canvas, 8, 8);
    EXPECT_EQ(centre.alpha, 255);
    EXPECT_EQ(centre.red, 251);
    EXPECT_EQ(centre.green, 56);
    EXPECT_EQ(centre.blue, 56);
    EXPECT_EQ(pixelAt(canvas, 8 + 3, 8).alpha, 255);
    EXPECT_EQ(pixelAt(canvas, 0, 0).alpha, 0);
    EXPECT_EQ(pixelAt(canvas, 15, 15).alpha, 0);
    // Column 15 is the last of the box; being clear, it shows that the box does not cut the dot.
    EXPECT_EQ(pixelAt(canvas, 8 + 7, 8).alpha, 0);
    QPainterPath outline;
    EXPECT_TRUE(canvas.strokeOutline(outline));
}

TEST(PenRenderer, AStrokeBegunOffTheCanvasDrawsNothing)
{
    // The three starts are the first positions outside a 400 x 300 canvas on the left, right and
    // bottom, where valid coordinates end at 399 and 299.
    for (const CPenCanvas::Point start : { CPenCanvas::Point { -1, 5 },
             CPenCanvas::Point { 400, 5 }, CPenCanvas::Point { 5, 300 } }) {
        CPenCanvas canvas = canvasFor(4);
        EXPECT_FALSE(canvas.beginStroke(start.x, start.y));
        // These points are inside the canvas, but the refused start must make the whole stroke
        // void, so none of them is recorded.
        canvas.addPoint(100, 100);
        canvas.addPoint(150, 120);
        canvas.endStroke(160, 130);
        EXPECT_TRUE(canvas.recordedPoints().empty());
        // Starting from 1 shows that fitToStroke writes the zeros itself when there is nothing to
        // fit.
        int dx = 1, dy = 1;
        canvas.fitToStroke(dx, dy);
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, 0);
        EXPECT_EQ(canvas.width(), 400);
        const std::vector<uint8_t> bytes = bytesOf(canvas);
        // Alpha is every fourth byte, beginning at index 3. The fatal check ends the test at the
        // first inked pixel instead of reporting up to 120000 of them.
        for (size_t i = 3; i < bytes.size(); i += 4)
            ASSERT_EQ(bytes[i], 0) << "pixel " << i / 4;
        QPainterPath outline;
        EXPECT_FALSE(canvas.strokeOutline(outline));
    }
}

TEST(PenRenderer, ARepeatedPointIsDrawnOnce)
{
    CPenCanvas once = canvasFor(4);
    CPenCanvas twice = canvasFor(4);
    // Both strokes have the same distinct points; the second only repeats two inner ones directly
    // after themselves. A repeat that counted as a step would shift the curve or darken its partly
    // covered edge.
    drawStroke(once, { { 20, 20 }, { 60, 40 }, { 120, 90 }, { 121, 90 } });
    drawStroke(
        twice, { { 20, 20 }, { 60, 40 }, { 60, 40 }, { 120, 90 }, { 120, 90 }, { 121, 90 } });
    EXPECT_EQ(bytesOf(once), bytesOf(twice));
}

TEST(PenRenderer, AStraightLineHasNoGaps)
{
    CPenCanvas canvas = canvasFor(2);
    // The points are up to 150 pixels apart with a brush of 2, so the pixels between them exist
    // only if the stroke fills in the way.
    drawStroke(canvas, { { 10, 100 }, { 150, 100 }, { 300, 100 }, { 301, 100 } });
    for (int x = 10; x <= 300; ++x)
        ASSERT_EQ(pixelAt(canvas, x, 100).alpha, 255) << "x " << x;
    EXPECT_EQ(pixelAt(canvas, 150, 104).alpha, 0);
    EXPECT_EQ(pixelAt(canvas, 305, 100).alpha, 0);
}

TEST(PenRenderer, RenderingAgainGivesTheSamePixels)
{
    CPenCanvas canvas = canvasFor(4);
    drawStroke(canvas, kWave);
    int dx = 0, dy = 0;
    canvas.fitToStroke(dx, dy);
    // The wave spans x 20 to 240 and y 30 to 181. With a pen of 4 the box starts at 20 - 4 = 16
    // and 30 - 4 = 26, and measures 220 + 8 = 228 by 151 + 8 = 159.
    EXPECT_EQ(dx, 16);
    EXPECT_EQ(dy, 26);
    EXPECT_EQ(canvas.width(), 228);
    EXPECT_EQ(canvas.height(), 159);
    const std::vector<uint8_t> fitted = bytesOf(canvas);
    // Without a count of inked pixels, the comparisons below would also pass for blank canvases.
    size_t inked = 0;
    for (size_t i = 3; i < fitted.size(); i += 4)
        inked += fitted[i] != 0;
    EXPECT_GT(inked, 500u);

    // Rendering must replace the old pixels; painting over them would build up the partly
    // transparent edges.
    canvas.render();
    EXPECT_EQ(bytesOf(canvas), fitted);
    canvas.resizeTo(canvas.width(), canvas.height());
    EXPECT_EQ(bytesOf(canvas), fitted);

    // Another canvas fed the same points ends the same.
    CPenCanvas other = canvasFor(4);
    drawStroke(other, kWave);
    other.fitToStroke(dx, dy);
    EXPECT_EQ(bytesOf(other), fitted);

    // Twice the size: the points and the brush scale with it.
    canvas.resizeTo(2 * 228, 2 * 159);
    EXPECT_EQ(canvas.brushDiameter(), 8);
    // Fitting moved the first point from x 20 to 20 - 16 = 4, and doubling the size puts it at 8.
    EXPECT_EQ(canvas.drawnPoints().front().x, 2 * (20 - 16));
    // Going back to the fitted size must restore each byte, so scaling up and down again may leave
    // no rounding behind in the points or the brush.
    canvas.resizeTo(228, 159);
    EXPECT_EQ(canvas.brushDiameter(), 4);
    EXPECT_EQ(bytesOf(canvas), fitted);
}
