// The drawing primitives on small generated pictures, read back pixel by pixel against what
// their arithmetic says each destination pixel shows.
#include "SkinPictures.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawPath.h"
#include "platform/draw/CDrawStringFormat.h"
#include "updater/skin/SkinDraw.h"

#include <gtest/gtest.h>

#include <tuple>

using skintest::at;
using skintest::picture;
using skintest::samePicture;
using skintest::uniform;

namespace {

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kYellow = 0xFFFFFF00;
// A fresh target is transparent black, so kNone in an expected picture means nothing was drawn
// there.
constexpr QRgb kNone = 0;

bool inside(int x, int y, const QRect &r)
{
    return r.contains(x, y);
}

} // namespace

TEST(SkinDraw, StretchModes)
{
    // Three vertical bands: 25 red, 50 green, 25 blue columns.
    const auto bands = picture(100, 50, [](int x, int) {
        // The bands tell where an image was cut: into 50 x 50 the wide one keeps its scale of 1,
        // as its height already matches, and shows columns 25 to 74, which are all green. Red or
        // blue there means that the cut was not centred or the image was squeezed.
        return x < 25 ? kRed : x < 75 ? kGreen : kBlue;
    });
    const auto tall = picture(50, 100, [](int, int y) {
        return y < 25 ? kRed : y < 75 ? kGreen : kBlue;
    });
    const auto small = uniform(30, 20, kYellow);
    const struct
    {
        const char *row;
        CDrawImage *image;
        QRect dst; // (left, top, width, height) in a 120 x 120 target
        // What the rows show of the modes: 0 fills the destination, 1 draws at most at the image's
        // own size, 2 keeps the aspect and fits inside, 3 keeps the aspect and covers the
        // destination, cutting what sticks out.
        int mode;
        std::function<QRgb(int, int)> expected;
    } rows[] = {
        { "uniform: 100 x 50 into 100 x 100 sits at top 25", bands.get(), QRect(0, 0, 100, 100), 2,
            [](int x, int y) {
                // 100 x 50 already fits the 100 columns at its own size. Of the 100 rows 50 stay
                // free, half of them above, so the picture covers rows 25 to 74.
                return y < 25 || y >= 75 || x >= 100 ? kNone
                    : x < 25                         ? kRed
                    : x < 75                         ? kGreen
                                                     : kBlue;
            } },
        { "uniform: 50 x 100 into 100 x 100 sits at left 25", tall.get(), QRect(0, 0, 100, 100), 2,
            [](int x, int y) {
                return x < 25 || x >= 75 || y >= 100 ? kNone
                    : y < 25                         ? kRed
                    : y < 75                         ? kGreen
                                                     : kBlue;
            } },
        { "uniform to fill: the middle of a wide image", bands.get(), QRect(10, 10, 50, 50), 3,
            [](int x, int y) { return inside(x, y, QRect(10, 10, 50, 50)) ? kGreen : kNone; } },
        { "uniform to fill: the middle of a tall image", tall.get(), QRect(10, 10, 50, 50), 3,
            [](int x, int y) { return inside(x, y, QRect(10, 10, 50, 50)) ? kGreen : kNone; } },
        { "none: at most its own size, at the top-left", small.get(), QRect(5, 5, 60, 60), 1,
            [](int x, int y) { return inside(x, y, QRect(5, 5, 30, 20)) ? kYellow : kNone; } },
        { "none: a smaller destination takes the whole image", small.get(), QRect(5, 5, 10, 10), 1,
            [](int x, int y) { return inside(x, y, QRect(5, 5, 10, 10)) ? kYellow : kNone; } },
        { "fill: the whole destination", small.get(), QRect(0, 0, 90, 7), 0,
            [](int x, int y) { return inside(x, y, QRect(0, 0, 90, 7)) ? kYellow : kNone; } },
        { "an empty destination draws nothing", small.get(), QRect(5, 5, 0, 10), 3,
            [](int, int) { return kNone; } },
    };
    for (const auto &row : rows) {
        // The target is larger than any of the destinations, so a pixel drawn outside one meets
        // kNone and fails the row.
        CDrawImage target(120, 120);
        CDrawGraphics graphics(&target);
        // The row holds a width and height while the drawer takes the right and bottom edges.
        // QRect::right() would be one short, as it names the last column inside.
        DrawImageStretched(&graphics, row.image, row.dst.left(), row.dst.top(),
            row.dst.left() + row.dst.width(), row.dst.top() + row.dst.height(), row.mode, 0, false);
        QString why;
        EXPECT_TRUE(samePicture(target, row.expected, 0, &why))
            << row.row << ": " << qPrintable(why);
    }
}

TEST(SkinDraw, FadesAndTransparency)
{
    const auto red = uniform(8, 8, kRed);
    const struct
    {
        const char *row;
        int transparency;
        bool disabled;
        // The expected alpha is 255 times the opacity left, rounded: 0.5 gives 127.5 and so 128,
        // 0.4 x 0.75 = 0.3 gives 76.5 and so 77. The comparison allows 1 either way for another
        // rounding.
        int alpha;
    } rows[] = {
        { "plain", 0, false, 255 },
        { "disabled", 0, true, 102 }, // 0.4
        { "half transparent", 50, false, 128 },
        { "disabled and a quarter transparent", 25, true, 77 }, // 0.4 x 0.75
        { "fully transparent", 100, false, 0 },
        { "a negative transparency is none", -20, false, 255 },
    };
    for (const auto &row : rows) {
        CDrawImage target(8, 8);
        CDrawGraphics graphics(&target);
        DrawImageStretched(&graphics, red.get(), 0, 0, 8, 8, 0, row.transparency, row.disabled);
        const QRgb got = at(target, 4, 4);
        EXPECT_NEAR(qAlpha(got), row.alpha, 1) << row.row;
        if (row.alpha > 0) {
            EXPECT_EQ(got & 0xFFFFFF, kRed & 0xFFFFFF) << row.row;
        }
    }
    // The three-part and nine-grid drawers fade the same way.
    CDrawImage target(16, 8);
    CDrawGraphics graphics(&target);
    // Half-transparent red fills all eight rows, then a disabled grid goes over the upper four.
    // (8, 6) shows the first alone, 128; (1, 1) shows 102 over 128, which is 102 + 128 x 153 /
    // 255, about 178.
    DrawImageThreePart(&graphics, red.get(), 0, 0, 16, 8, 50, false, true, true, 2, 2);
    DrawImageNineGrid(&graphics, red.get(), 0, 0, 16, 4, 0, true, 2, 2);
    EXPECT_NEAR(qAlpha(at(target, 8, 6)), 128, 1);
    EXPECT_NEAR(qAlpha(at(target, 1, 1)), 102 + 128 * (255 - 102) / 255, 2); // over the first
}

TEST(SkinDraw, ThreePart)
{
    // Horizontal: 3 red, 6 green, 3 blue columns; vertical: 3 red rows, a middle whose rows
    // differ, 3 blue rows.
    const auto across = picture(12, 6, [](int x, int) {
        return x < 3 ? kRed : x < 9 ? kGreen : kBlue;
    });
    // The green rises by 8 a row, from 64 in row 3 to 248 in row 26, so a middle that is shrunk
    // and one that is cut give different rows.
    const auto middleRow = [](int y) { return qRgb(0, 40 + 8 * y, 0); };
    const auto down = picture(6, 30, [&](int, int y) {
        return y < 3 ? kRed : y < 27 ? middleRow(y) : kBlue;
    });
    const auto shortDown = picture(6, 12, [](int, int y) {
        return y < 3 ? kRed : y < 9 ? kGreen : kBlue;
    });
    const struct
    {
        const char *row;
        CDrawImage *image;
        QRect dst;
        bool sliced;
        bool horizontal;
        std::function<QRgb(int, int)> expected;
    } rows[] = {
        { "horizontal: margins at their size, the middle stretched", across.get(),
            QRect(2, 1, 40, 6), true, true,
            [](int x, int y) {
                // The destination spans columns 2 to 41: three red up to column 4, three blue from
                // 39, and the 34 between stretched from the image's six green ones.
                return !inside(x, y, QRect(2, 1, 40, 6)) ? kNone
                    : x < 5                              ? kRed
                    : x < 39                             ? kGreen
                                                         : kBlue;
            } },
        { "horizontal at the image's width: one draw", across.get(), QRect(0, 0, 12, 6), true, true,
            [](int x, int y) {
                return !inside(x, y, QRect(0, 0, 12, 6)) ? kNone
                    : x < 3                              ? kRed
                    : x < 9                              ? kGreen
                                                         : kBlue;
            } },
        { "vertical, shorter image: the middle stretched", shortDown.get(), QRect(0, 0, 6, 30),
            true, false,
            [](int x, int y) {
                return x >= 6 ? kNone : y < 3 ? kRed : y < 27 ? kGreen : y < 30 ? kBlue : kNone;
            } },
        { "vertical, taller image: the middle cut, not shrunk", down.get(), QRect(0, 0, 6, 20),
            true, false,
            [&](int x, int y) {
                // 20 rows less the two margins of 3 leave 14 for the middle. They show the image's
                // rows 3 to 16 as they are, and rows 17 to 26 are dropped.
                return x >= 6 || y >= 20 ? kNone : y < 3 ? kRed : y < 17 ? middleRow(y) : kBlue;
            } },
    };
    for (const auto &row : rows) {
        CDrawImage target(44, 32);
        CDrawGraphics graphics(&target);
        DrawImageThreePart(&graphics, row.image, row.dst.left(), row.dst.top(),
            row.dst.left() + row.dst.width(), row.dst.top() + row.dst.height(), 0, false,
            row.sliced, row.horizontal, 3, 3);
        QString why;
        EXPECT_TRUE(samePicture(target, row.expected, 0, &why))
            << row.row << ": " << qPrintable(why);
    }
    // Not sliced: the whole image stretched, margins included (40 / 12 x 3 = 10 red columns).
    CDrawImage target(40, 6);
    CDrawGraphics graphics(&target);
    DrawImageThreePart(&graphics, across.get(), 0, 0, 40, 6, 0, false, false, true, 3, 3);
    // The red ends before column 10 and the blue begins at column 30. The samples keep away from
    // these edges, where stretching may blend two colours.
    EXPECT_EQ(at(target, 7, 3), kRed);
    EXPECT_EQ(at(target, 20, 3), kGreen);
    EXPECT_EQ(at(target, 33, 3), kBlue);
}

namespace {

// 12 x 12 with 4 x 4 corners of a checker pattern in a colour of their own, edges and centre in
// one colour each.
QRgb gridPixel(int x, int y)
{
    const int col = x < 4 ? 0 : x < 8 ? 1 : 2;
    const int row = y < 4 ? 0 : y < 8 ? 1 : 2;
    static const QRgb corners[4] = { kRed, kGreen, kBlue, kYellow };
    if (col != 1 && row != 1) {
        // row and col are 0 or 2 here, so halving gives 0 or 1 and the index runs top left, top
        // right, bottom left, bottom right: red, green, blue, yellow.
        const QRgb corner = corners[(row / 2) * 2 + col / 2];
        // The checker makes a corner that is shifted by one pixel or scaled differ from the
        // expected one, which a plain colour would hide.
        return (x + y) % 2 ? corner : 0xFF000000;
    }
    if (col == 1 && row == 1)
        return 0xFF808080;
    static const QRgb edges[4] = { 0xFF400000, 0xFF004000, 0xFF000040, 0xFF404040 }; // t, l, r, b
    return row == 0 ? edges[0] : col == 0 ? edges[1] : col == 2 ? edges[2] : edges[3];
}

// Where a destination pixel of a nine-grid into (dx, dy, w, h) reads from the 12 x 12 grid.
QRgb nineGridExpected(int x, int y, const QRect &d)
{
    if (!d.contains(x, y))
        return kNone;
    const int u = x - d.left();
    const int v = y - d.top();
    // The margins are read one to one from their own side: in a destination 40 wide, u = 36 reads
    // column 12 - 4 = 8 and u = 39 reads column 11. Between them any column from 4 to 7 has the
    // same colour, so 5 stands for the whole stretched middle.
    const int sx = u < 4 ? u : u >= d.width() - 4 ? 12 - (d.width() - u) : 5;
    const int sy = v < 4 ? v : v >= d.height() - 4 ? 12 - (d.height() - v) : 5;
    return gridPixel(sx, sy);
}

} // namespace

TEST(SkinDraw, NineGrid)
{
    const auto grid = picture(12, 12, gridPixel);
    {
        CDrawImage target(50, 30);
        CDrawGraphics graphics(&target);
        const QRect d(3, 2, 40, 20);
        DrawImageNineGrid(&graphics, grid.get(), d.left(), d.top(), d.left() + d.width(),
            d.top() + d.height(), 0, false, 4, 4);
        QString why;
        EXPECT_TRUE(samePicture(
            target, [&](int x, int y) { return nineGridExpected(x, y, d); }, 0, &why))
            << qPrintable(why);
    }
    // Twice the image in both directions keeps its aspect: one stretched draw, corners too.
    const auto corner
        = picture(12, 12, [](int x, int y) { return x < 4 && y < 4 ? kRed : kGreen; });
    // Both rows expect one stretched draw, with margins of 4 and with margins of 0. The 4 x 4
    // corner then grows to 8 x 8.
    for (const auto &[cw, ch, oneDraw] : { std::tuple { 4, 4, true }, std::tuple { 0, 0, true } }) {
        CDrawImage target(24, 24);
        CDrawGraphics graphics(&target);
        // Nearest-neighbour keeps the doubled pixels pure; a blending mode would mix red and green
        // around column 8 and fail the exact comparison.
        graphics.SetInterpolationMode(Draw::InterpolationNearestNeighbor);
        DrawImageNineGrid(&graphics, corner.get(), 0, 0, 24, 24, 0, false, cw, ch);
        QString why;
        EXPECT_TRUE(samePicture(
            target, [](int x, int y) { return x < 8 && y < 8 ? kRed : kGreen; }, 0, &why))
            << oneDraw << " " << qPrintable(why);
    }
    // Another aspect: the corner stays 4 x 4.
    CDrawImage target(24, 20);
    CDrawGraphics graphics(&target);
    DrawImageNineGrid(&graphics, corner.get(), 0, 0, 24, 20, 0, false, 4, 4);
    // The scales 24 / 12 and 20 / 12 differ, so the margins apply. Stretching the whole image
    // would spread the red over 8 columns and more than 6 rows, and (5, 5) would be red.
    EXPECT_EQ(at(target, 3, 3), kRed);
    EXPECT_EQ(at(target, 5, 5), kGreen);
}

TEST(SkinDraw, SampledNineGrid)
{
    // 10 x 10, margins 3: the column x = 4 and the row y = 4 hold the colours the edges are
    // stretched from, the pixel (4, 4) the centre's; everything else of the bands is black.
    const auto image = picture(10, 10, [](int x, int y) {
        // The corners are decided first, and the crossing (4, 4) before its column and row. The
        // other two corners match no test and come out black.
        if (x < 3 && y < 3)
            return kRed;
        if (x >= 7 && y >= 7)
            return kBlue;
        if (x == 4 && y == 4)
            return 0xFF808080u;
        if (x == 4)
            return y < 3 ? kGreen : 0xFF00FFFFu;
        if (y == 4)
            return x < 3 ? kYellow : 0xFFFF00FFu;
        return 0xFF000000u;
    });
    CDrawImage target(40, 30);
    CDrawGraphics graphics(&target);
    const QRect d(2, 3, 30, 20);
    // The black beside the sampled column and row is there to be missed: an edge stretched from
    // its whole band would bring black or blended pixels into the picture.
    DrawImageNineGridSampled(&graphics, QRectF(d), image.get(), 3, 3, 3, 3);
    const auto expected = [&](int x, int y) -> QRgb {
        if (!d.contains(x, y))
            return kNone;
        const int u = x - d.left(), v = y - d.top();
        // With a 30 x 20 destination the right margin starts at 30 - 3 = 27 and the bottom one at
        // 20 - 3 = 17. Corners are tested before edges below, as a corner pixel satisfies two of
        // these flags.
        const bool l = u < 3, r = u >= 27, t = v < 3, b = v >= 17;
        if (l && t)
            return kRed;
        if (r && b)
            return kBlue;
        if ((l && b) || (r && t))
            return 0xFF000000; // the image's other corners
        if (t)
            return kGreen;
        if (b)
            return 0xFF00FFFF;
        if (l)
            return kYellow;
        if (r)
            return 0xFFFF00FF;
        return 0xFF808080;
    };
    QString why;
    EXPECT_TRUE(samePicture(target, expected, 0, &why)) << qPrintable(why);
}

TEST(SkinDraw, SupersampledClip)
{
    const auto red = uniform(20, 20, kRed);
    CDrawImage target(20, 20);
    CDrawGraphics graphics(&target);
    CDrawPath round;
    round.AddEllipse(QRectF(0, 0, 20, 20));
    // The picture is drawn at three times the size and shifted by -3, which is one pixel after the
    // reduction. So destination pixel (x, y) shows what belongs at (x + 1, y + 1): the ellipse's
    // centre moves from (10, 10) to (9, 9), and the last column and row have nothing left to show.
    DrawImageSupersampled(&graphics, red.get(), 0, 0, 20, 20, 0, 0, false, &round);
    // The transform (3, 0, 0, 3, -3, -3) moves the drawing a destination pixel up and left.
    EXPECT_EQ(at(target, 9, 9), kRed);
    EXPECT_EQ(at(target, 0, 0), kNone);
    EXPECT_EQ(at(target, 17, 1), kNone);
    EXPECT_EQ(qAlpha(at(target, 19, 9)), 0);
    EXPECT_EQ(qAlpha(at(target, 9, 19)), 0);
    // The edge is smooth: between transparent and opaque lie partly covered pixels.
    int partial = 0;
    for (int x = 0; x < 9; ++x) {
        // Row 2 crosses the ellipse's left edge between columns 0 and 8. The limits 10 and 245
        // leave out alphas that are nearly transparent or opaque, which rounding alone could give.
        const int alpha = qAlpha(at(target, x, 2));
        partial += alpha > 10 && alpha < 245;
    }
    EXPECT_GE(partial, 1);
    // Without a clip the whole image, moved the same way.
    CDrawImage plain(20, 20);
    CDrawGraphics plainGraphics(&plain);
    DrawImageSupersampled(&plainGraphics, red.get(), 0, 0, 20, 20, 0, 0, false, nullptr);
    EXPECT_EQ(at(plain, 0, 0), kRed);
    EXPECT_EQ(at(plain, 18, 18), kRed);
    EXPECT_EQ(qAlpha(at(plain, 19, 5)), 0);
}

TEST(SkinDraw, SilhouettePath)
{
    // An almost opaque corner: the whole rectangle.
    const auto opaque
        = picture(6, 4, [](int x, int) { return x == 0 ? 0xFB000000u : 0x10FFFFFFu; });
    // Only column 0 is nearly opaque (alpha 251); the rest has alpha 16. The result is still the
    // full 6 x 4, so what decides is the corner and not the pixels further in.
    const std::unique_ptr<CDrawPath> whole = CreatePathFromImage(opaque.get());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->GetBounds(), QRectF(0, 0, 6, 4));
    // A transparent corner: the runs of pixels that differ from it, row by row.
    const auto shape = picture(8, 5, [](int x, int y) {
        // Row 1 holds one run of three pixels and row 3 two runs of one pixel each, so a run also
        // has to end and begin again inside a row.
        return (y == 1 && x >= 2 && x < 5) || (y == 3 && (x == 1 || x == 6)) ? kBlue : 0u;
    });
    const std::unique_ptr<CDrawPath> runs = CreatePathFromImage(shape.get());
    ASSERT_TRUE(runs);
    CDrawImage filled(8, 5);
    CDrawGraphics graphics(&filled);
    const CDrawBrush brush(kRed);
    graphics.FillPath(&brush, runs.get());
    QString why;
    EXPECT_TRUE(samePicture(
        filled, [&](int x, int y) { return at(*shape, x, y) ? kRed : kNone; }, 0, &why))
        << qPrintable(why);
    EXPECT_FALSE(CreatePathFromImage(nullptr));
}

TEST(SkinDraw, Glows)
{
    // A halo around a silhouette, and the target's transform reset afterwards.
    const auto dot = picture(
        40, 40, [](int x, int y) { return x >= 18 && x < 22 && y >= 18 && y < 22 ? kBlue : 0u; });
    CDrawImage target(60, 60);
    CDrawGraphics graphics(&target);
    graphics.SetTransform(QTransform::fromTranslate(10, 10));
    DrawImageGlow(&graphics, 0, 0, 40, 40, dot.get(), 0xFFFFFF00, 4);
    EXPECT_TRUE(graphics.GetTransform().isIdentity());
    // Under the translation this is pixel (20, 20) of the image, inside the blue square. It has to
    // come out in the glow's yellow: the silhouette gives the shape and not the colour.
    const QRgb centre = at(target, 30, 30); // the transform applied while drawing
    EXPECT_GT(qAlpha(centre), 0);
    EXPECT_GE(qRed(centre), 250);
    EXPECT_GE(qGreen(centre), 250);
    EXPECT_LE(qBlue(centre), 5);
    EXPECT_EQ(qAlpha(at(target, 12, 12)), 0); // far from the silhouette
    EXPECT_EQ(qAlpha(at(target, 5, 5)), 0); // outside the destination

    CDrawImage text(120, 40);
    CDrawGraphics textGraphics(&text);
    DrawGlowText(&textGraphics, 10, 5, 100, 30, QStringLiteral("Glow"),
        QStringLiteral("DejaVu Sans"), 12, 0, 0xFFFF0000, 2);
    // Glyph pixels depend on the font engine, so no exact picture is expected: enough pixels must
    // be lit inside the rectangle and not one outside it.
    int lit = 0;
    int outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool in = QRect(10, 5, 100, 30).contains(x, y);
            (in ? lit : outside) += qAlpha(at(text, x, y)) > 0;
        }
    EXPECT_GT(lit, 50);
    EXPECT_EQ(outside, 0);
    // Nothing is checked after this call: it passes by returning when the last argument, 2 above,
    // is 0.
    DrawGlowText(&textGraphics, 0, 0, 10, 10, QStringLiteral("x"), QString(), 12, 0, kRed, 0);
}

TEST(SkinDraw, TextOffscreenIsCutToItsRectangle)
{
    const CDrawFont font(QStringLiteral("DejaVu Sans"), 20, Draw::FontBold, Draw::UnitPixel);
    const CDrawBrush brush(kRed);
    CDrawStringFormat format(Draw::StringNoWrap);
    for (const bool antiAlias : { true, false }) {
        CDrawImage target(100, 40);
        CDrawGraphics graphics(&target);
        // This size goes along with a rectangle of only 50 x 30: the twelve letters may run on to
        // the right, but nothing may show from column 60 on.
        const QSize wide(200, 30);
        DrawTextOffscreen(&graphics, QStringLiteral("WWWWWWWWWWWW"), 10, 5, 60, 35, &font, &brush,
            &format, &wide, antiAlias);
        int in = 0, out = 0, partial = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x) {
                const QRgb p = at(target, x, y);
                if (!qAlpha(p))
                    continue;
                (QRect(10, 5, 50, 30).contains(x, y) ? in : out) += 1;
                partial += qAlpha(p) < 255;
                EXPECT_EQ(p & 0xFFFFFF, kRed & 0xFFFFFF);
            }
        EXPECT_GT(in, 100) << antiAlias;
        EXPECT_EQ(out, 0) << antiAlias;
        EXPECT_EQ(partial > 0, antiAlias);
    }
}

// Captions are kept as drawn: each change of text, font, colour, format, size or smoothing
// must draw anew, so every row is compared with the caption drawn straight onto a fresh bitmap.
TEST(SkinDraw, KeptCaptionsFollowEveryChange)
{
    struct Row
    {
        const char *name;
        QString text;
        QString family;
        double size;
        int style;
        Draw::Argb colour;
        Draw::StringAlignment alignment;
        QSize box;
        bool antiAlias;
    };
    const QString sans = QStringLiteral("DejaVu Sans");
    const QString ok = QStringLiteral("OK");
    // Apart from "again" and "back", each row differs from the first in one property, so a kept
    // caption looked up without that property would bring back the wrong picture. "again" repeats
    // the first at once, and "back" returns to it after all the others.
    const Row rows[] = {
        { "first", ok, sans, 12, Draw::FontRegular, kRed, Draw::AlignCenter, { 60, 24 }, true },
        { "again", ok, sans, 12, Draw::FontRegular, kRed, Draw::AlignCenter, { 60, 24 }, true },
        { "text", QStringLiteral("No"), sans, 12, Draw::FontRegular, kRed, Draw::AlignCenter,
            { 60, 24 }, true },
        { "size", ok, sans, 16, Draw::FontRegular, kRed, Draw::AlignCenter, { 60, 24 }, true },
        { "style", ok, sans, 12, Draw::FontBold, kRed, Draw::AlignCenter, { 60, 24 }, true },
        { "family", ok, QStringLiteral("DejaVu Serif"), 12, Draw::FontRegular, kRed,
            Draw::AlignCenter, { 60, 24 }, true },
        { "colour", ok, sans, 12, Draw::FontRegular, kBlue, Draw::AlignCenter, { 60, 24 }, true },
        { "alignment", ok, sans, 12, Draw::FontRegular, kRed, Draw::AlignFar, { 60, 24 }, true },
        { "rectangle", ok, sans, 12, Draw::FontRegular, kRed, Draw::AlignCenter, { 80, 30 }, true },
        { "sharp", ok, sans, 12, Draw::FontRegular, kRed, Draw::AlignCenter, { 60, 24 }, false },
        { "back", ok, sans, 12, Draw::FontRegular, kRed, Draw::AlignCenter, { 60, 24 }, true },
    };
    for (const Row &row : rows) {
        const CDrawFont font(row.family, row.size, row.style, Draw::UnitPixel);
        const CDrawBrush brush(row.colour);
        CDrawStringFormat format(Draw::StringNoWrap);
        format.SetAlignment(row.alignment);
        format.SetLineAlignment(Draw::AlignCenter);
        CDrawImage kept(100, 40);
        {
            CDrawGraphics graphics(&kept);
            DrawTextOffscreen(&graphics, row.text, 5, 3, 5 + row.box.width(), 3 + row.box.height(),
                &font, &brush, &format, nullptr, row.antiAlias);
        }
        // The reference is drawn on a bitmap of the caption's own size and then placed at (5, 3),
        // the same corner the kept caption is given above.
        CDrawImage plain(row.box.width(), row.box.height());
        {
            CDrawGraphics graphics(&plain);
            graphics.SetTextRenderingHint(
                row.antiAlias ? Draw::TextHintAntiAlias : Draw::TextHintSingleBitPerPixelGridFit);
            graphics.DrawString(
                row.text, &font, QRectF(QPointF(), QSizeF(row.box)), &format, &brush);
        }
        CDrawImage fresh(100, 40);
        {
            CDrawGraphics graphics(&fresh);
            graphics.DrawImage(&plain, QPointF(5, 3));
        }
        EXPECT_EQ(kept.Pixels(), fresh.Pixels()) << row.name;
        const QImage &pixels = kept.Pixels();
        bool drawn = false;
        for (int y = 0; y < pixels.height() && !drawn; ++y)
            for (int x = 0; x < pixels.width() && !drawn; ++x)
                drawn = qAlpha(pixels.pixel(x, y)) > 0;
        // Two empty bitmaps would also be equal, so at least one pixel has to be visible.
        EXPECT_TRUE(drawn) << row.name;
    }
}

// Sizes are kept too: each row measures again what the graphics would measure.
TEST(SkinDraw, KeptTextSizesFollowEveryChange)
{
    struct Row
    {
        const char *text;
        const char *family;
        double size;
        int style;
        Draw::Unit unit;
        int hint;
    };
    // Each row after the repeated one differs from some earlier row in one property: text, size,
    // style, unit, family, then the rendering hint. A size kept without one of them in its key
    // would be returned for the wrong row.
    const Row rows[] = {
        { "OK", "DejaVu Sans", 12, Draw::FontRegular, Draw::UnitPoint, Draw::TextHintAntiAlias },
        { "OK", "DejaVu Sans", 12, Draw::FontRegular, Draw::UnitPoint, Draw::TextHintAntiAlias },
        { "Okay", "DejaVu Sans", 12, Draw::FontRegular, Draw::UnitPoint, Draw::TextHintAntiAlias },
        { "OK", "DejaVu Sans", 30, Draw::FontRegular, Draw::UnitPoint, Draw::TextHintAntiAlias },
        { "OK", "DejaVu Sans", 30, Draw::FontBold, Draw::UnitPoint, Draw::TextHintAntiAlias },
        { "OK", "DejaVu Sans", 30, Draw::FontBold, Draw::UnitPixel, Draw::TextHintAntiAlias },
        { "OK", "DejaVu Serif", 30, Draw::FontBold, Draw::UnitPixel, Draw::TextHintAntiAlias },
        { "OK", "DejaVu Serif", 30, Draw::FontBold, Draw::UnitPixel,
            Draw::TextHintSingleBitPerPixelGridFit },
    };
    for (const Row &row : rows) {
        CDrawImage target(10, 10);
        CDrawGraphics graphics(&target);
        graphics.SetTextRenderingHint(row.hint);
        const CDrawFont font(QString::fromLatin1(row.family), row.size, row.style, row.unit);
        const QString text = QString::fromLatin1(row.text);
        const QRectF box = graphics.MeasureString(text, &font, QRectF(), nullptr);
        const QSize measured = MeasureTextString(&graphics, text, &font, 5);
        // The last argument, 5, widens the result and leaves the height alone; both are cut to
        // whole pixels after the addition.
        EXPECT_EQ(measured, QSize(int(5 + box.width()), int(box.height()))) << row.text;
        EXPECT_TRUE(measured.isValid() && !measured.isEmpty());
    }
    // Without a graphics or font the result is the invalid QSize(), not an empty one: its sides
    // are -1.
    EXPECT_EQ(MeasureText(nullptr, QStringLiteral("OK"), -1, nullptr, 0), QSize());
}

TEST(SkinDraw, MeasureText)
{
    CDrawImage target(10, 10);
    CDrawGraphics graphics(&target);
    const CDrawFont font(QStringLiteral("DejaVu Sans"), 12);
    // The count of 4 ends the text after "word", so the rest of the string must not add to the
    // width.
    const QSize word = MeasureText(&graphics, QStringLiteral("word and more"), 4, &font, 0);
    EXPECT_EQ(word, MeasureTextString(&graphics, QStringLiteral("word"), &font, 0));
    EXPECT_EQ(
        MeasureText(&graphics, QStringLiteral("word"), 4, &font, 10).width(), word.width() + 10);
    EXPECT_GT(word.width(), 0);
    // One line is as high as the font, with the fraction dropped.
    EXPECT_EQ(word.height(), int(font.GetHeight()));
    EXPECT_LT(MeasureTextString(&graphics, QStringLiteral("w"), &font, 0).width(), word.width());
    EXPECT_EQ(MeasureText(nullptr, QStringLiteral("w"), -1, &font, 0), QSize());
}
