// The drawing layer: device contexts with their origins, graphics sharing one picture, colour
// matrices, clips that keep their place, pictures with frames and delays, fonts, string formats
// and brushes.
#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawImageAttributes.h"
#include "platform/draw/CDrawPath.h"
#include "platform/draw/CDrawPen.h"
#include "platform/draw/CDrawRegion.h"
#include "platform/draw/CDrawStringFormat.h"

#include "KxTestFiles.h"
#include "KxTestGif.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the drawing classes by painting small pictures in memory and reading single pixels back.
// Each test makes its own pictures, puts graphics or device contexts on them, draws and compares
// colours, mostly at the last pixel inside an edge and the first one outside. Steps within a test
// build on each other, because pixels, clips, origins and modes stay in force until they are
// changed. This reader reports a pixel without alpha as 0 whatever its colour bits, so a
// comparison with 0 means fully transparent.
QRgb at(CDrawImage &image, int x, int y)
{
    Draw::Argb argb = 0;
    image.GetPixel(x, y, &argb);
    return qAlpha(argb) ? argb : 0;
}

// Clear sets the pixels instead of blending, so a half-transparent colour ends up in the picture
// exactly as given.
void fill(CDrawImage &image, QRgb colour)
{
    CDrawGraphics graphics(&image);
    graphics.Clear(colour);
}

// The columns holding ink, as (first, last); (-1, -1) for none.
std::pair<int, int> inkColumns(CDrawImage &image)
{
    // The value -1 marks that no inked column has been met, and both stay -1 on an empty picture.
    // That is below every lower bound in the font test, so text that was not drawn fails there.
    int first = -1, last = -1;
    for (int x = 0; x < image.GetWidth(); ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (qAlpha(at(image, x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                // One inked pixel is enough for a column, so the rest of it is skipped.
                break;
            }
    return { first, last };
}

} // namespace

TEST(DrawLayer, DeviceContextsCopyThroughTheirOrigins)
{
    // The origins shift both ends of the copy: it reads from (2, 3) and writes to (5, 5). Four
    // pixels reach up to 8, so (8, 8) is the last one written while (9, 9) and (4, 4) keep the
    // blue.
    CDrawImage source(10, 10);
    fill(source, 0x80FF0000);
    CDrawImage target(20, 20);
    fill(target, 0xFF0000FF);
    CDrawDC from(&source);
    CDrawDC to(&target);
    from.SetViewportOrg(2, 3);
    // Setting the origin returns the one before it, here the starting (0, 0).
    EXPECT_EQ(to.SetViewportOrg(5, 5), QPoint(0, 0));
    // The source copy replaces the pixels, alpha included.
    ASSERT_TRUE(to.BitBlt(0, 0, 4, 4, &from, 0, 0));
    EXPECT_EQ(at(target, 5, 5), 0x80FF0000u);
    EXPECT_EQ(at(target, 8, 8), 0x80FF0000u);
    EXPECT_EQ(at(target, 9, 9), 0xFF0000FFu);
    EXPECT_EQ(at(target, 4, 4), 0xFF0000FFu);
    EXPECT_FALSE(to.BitBlt(0, 0, 4, 4, &from, 0, 0, 0x00EE0086)); // not a plain copy
    // A copy without width and a source without a bitmap both report failure.
    EXPECT_FALSE(to.BitBlt(0, 0, 0, 4, &from, 0, 0));
    CDrawDC empty;
    EXPECT_FALSE(to.BitBlt(0, 0, 4, 4, &empty, 0, 0));

    // A copy within one bitmap reads what was there before.
    CDrawImage strip(6, 1);
    for (int x = 0; x < 6; ++x)
        strip.SetPixel(x, 0, qRgb(x * 40, 0, 0));
    CDrawDC self(&strip);
    // The areas overlap by four pixels. A plain loop from left to right would read pixels it had
    // just written and spread the first value over the strip; instead pixel 5 must get 160, the
    // old value of pixel 4.
    ASSERT_TRUE(self.BitBlt(1, 0, 5, 1, &self, 0, 0));
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(at(strip, x, 0), qRgb((x - 1) * 40, 0, 0)) << x;

    // Graphics made on a device context draw through its origin, read when they draw.
    CDrawGraphics graphics(&to);
    // The origin moves after the graphics were made, and the rectangle still lands at (10, 0), so
    // the graphics must not keep a copy of the origin.
    to.SetViewportOrg(10, 0);
    const CDrawBrush green(0xFF00FF00);
    graphics.FillRectangle(&green, QRectF(0, 0, 2, 2));
    EXPECT_EQ(at(target, 10, 0), 0xFF00FF00u);
    EXPECT_EQ(at(target, 0, 0), 0xFF0000FFu);
    // A fully transparent fill has to replace the green. If it were blended, the pixel would stay
    // as it was.
    EXPECT_TRUE(to.FillSolidRect(QRect(0, 0, 1, 1), 0x00000000));
    EXPECT_EQ(at(target, 10, 0), 0u);
    EXPECT_EQ(to.OffsetViewportOrg(-10, 0), QPoint(10, 0));
    EXPECT_EQ(to.GetViewportOrg(), QPoint(0, 0));
}

TEST(DrawLayer, OnePictureManyPainters)
{
    CDrawImage image(4, 1);
    CDrawGraphics first(&image);
    CDrawGraphics second(&image);
    const CDrawBrush red(0xFFFF0000);
    const CDrawBrush blue(0xFF0000FF);
    first.FillRectangle(&red, QRectF(0, 0, 1, 1));
    // The shift belongs to the second graphics alone. The first goes on drawing at the picture's
    // own coordinates, as its later rectangle at x = 1 shows.
    second.SetTransform(QTransform::fromTranslate(2, 0));
    second.FillRectangle(&blue, QRectF(0, 0, 1, 1));
    const QImage before = image.Pixels(); // drawing after this leaves the copy as it was
    first.FillRectangle(&blue, QRectF(1, 0, 1, 1));
    EXPECT_EQ(at(image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(at(image, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(at(image, 2, 0), 0xFF0000FFu);
    EXPECT_EQ(at(image, 3, 0), 0u);
    EXPECT_EQ(before.pixel(1, 0), 0u);
    // Source copy replaces, source over blends.
    CDrawImage half(1, 1);
    fill(half, 0x80FFFFFF);
    // Half-transparent white over opaque red keeps full alpha. The same picture drawn in source
    // copy mode below brings its alpha of 0x80 along instead.
    first.DrawImage(&half, QPointF(0, 0));
    EXPECT_GT(qRed(at(image, 0, 0)), 0x7F);
    EXPECT_EQ(qAlpha(at(image, 0, 0)), 0xFF);
    first.SetCompositingMode(Draw::CompositingSourceCopy);
    first.DrawImage(&half, QPointF(0, 0));
    EXPECT_EQ(qAlpha(at(image, 0, 0)), 0x80);
    // Drawing a picture into itself reads it as it was.
    first.DrawImage(&image, QRectF(1, 0, 3, 1), QRectF(0, 0, 3, 1));
    EXPECT_EQ(qAlpha(at(image, 1, 0)), 0x80);
    EXPECT_EQ(at(image, 2, 0), 0xFF0000FFu);
    first.DrawImage(nullptr, QPointF());
    // Reading the status also resets it: the first call returns the error and the second one Ok.
    EXPECT_EQ(first.GetLastStatus(), Draw::InvalidParameter);
    EXPECT_EQ(first.GetLastStatus(), Draw::Ok);
}

TEST(DrawLayer, ColourMatrices)
{
    const QRgb colours[] = { qRgb(200, 100, 50), qRgba(10, 250, 30, 200), qRgb(0, 0, 0) };
    CDrawImage source(3, 1);
    for (int x = 0; x < 3; ++x)
        source.SetPixel(x, 0, colours[x]);
    CDrawImageAttributes grey;
    // The factor of 0.5 applies to alpha while the colours turn into their brightness. For (200,
    // 100, 50) that is 59.8 + 58.7 + 5.7, rounded to 124, and an alpha of 200 becomes 100.
    grey.SetColorMatrix(CDrawColorMatrix::Grey(0.5f));
    CDrawImage target(3, 1);
    CDrawGraphics graphics(&target);
    graphics.DrawImage(&source, QRectF(0, 0, 3, 1), QRectF(0, 0, 3, 1), &grey);
    for (int x = 0; x < 3; ++x) {
        const QRgb c = colours[x];
        const int luma = qRound(0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c));
        const QRgb got = at(target, x, 0);
        EXPECT_NEAR(qAlpha(got), qAlpha(c) / 2, 1) << x;
        // The tolerance leaves room for rounding, but the three channels must agree exactly, or
        // the result would have a tint.
        EXPECT_NEAR(qRed(got), luma, 2) << x;
        EXPECT_EQ(qRed(got), qGreen(got)) << x;
        EXPECT_EQ(qGreen(got), qBlue(got)) << x;
    }
    float scale = 0;
    // Grey mixes the colour channels, so it is no mere alpha scale even with its default factor.
    EXPECT_FALSE(CDrawColorMatrix::Grey().IsAlphaScale(&scale));
    CDrawColorMatrix fade = CDrawColorMatrix::Identity();
    // The entry at row 3, column 3 carries alpha to alpha. Changing it alone leaves the colours as
    // they are, and the factor comes back through the pointer.
    fade.m[3][3] = 0.4f;
    EXPECT_TRUE(fade.IsAlphaScale(&scale));
    EXPECT_FLOAT_EQ(scale, 0.4f);
    EXPECT_TRUE(CDrawColorMatrix::Identity().IsIdentity());
}

TEST(DrawLayer, ClipsKeepTheirPlace)
{
    CDrawImage image(10, 10);
    CDrawGraphics graphics(&image);
    graphics.TranslateTransform(2, 2);
    // The clip is fixed to the picture when it is set, so resetting the transform afterwards does
    // not move it. Pixel (4, 4) is the last inside and (5, 5) the first outside.
    graphics.SetClip(QRectF(0, 0, 3, 3)); // (2, 2) to (5, 5) on the picture
    graphics.ResetTransform();
    const CDrawBrush red(0xFFFF0000);
    graphics.FillRectangle(&red, QRectF(0, 0, 10, 10));
    EXPECT_EQ(at(image, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(at(image, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(at(image, 5, 5), 0u);
    EXPECT_EQ(at(image, 1, 1), 0u);
    EXPECT_EQ(graphics.GetClipBounds(), QRectF(2, 2, 3, 3));
    CDrawPath triangle;
    triangle.AddPolygon(QPolygonF({ QPointF(0, 0), QPointF(10, 0), QPointF(0, 10) }));
    // Without a mode the new clip replaces the old one: (1, 1) lay outside the first clip and gets
    // painted now. The rectangle after it is intersected, so only what lies in both remains.
    graphics.SetClip(triangle);
    graphics.SetClip(QRectF(0, 0, 10, 5), Draw::CombineIntersect);
    const CDrawBrush blue(0xFF0000FF);
    graphics.FillRectangle(&blue, QRectF(0, 0, 10, 10));
    EXPECT_EQ(at(image, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(at(image, 8, 8), 0u);
    // The point (1, 6) is within the triangle, as 1 + 6 is less than 10, so it is the rectangle's
    // lower edge at 5 that keeps it clear.
    EXPECT_EQ(at(image, 1, 6), 0u); // below the rectangle
    graphics.ResetClip();
    EXPECT_TRUE(graphics.IsClipInfinite());

    CDrawRegion region(QRectF(0, 0, 10, 10));
    // Excluding from x = 5 onwards leaves the left half. The union after it adds a separate
    // square, so the region ends up in two pieces.
    region.Combine(QRectF(5, 0, 10, 10), Draw::CombineExclude);
    EXPECT_TRUE(region.IsVisible(QPointF(2, 2)));
    EXPECT_FALSE(region.IsVisible(QPointF(7, 2)));
    region.Combine(QRectF(20, 20, 2, 2), Draw::CombineUnion);
    EXPECT_TRUE(region.IsVisible(QPointF(21, 21)));
    // A new region covers the whole plane. Intersecting it with a rectangle makes it finite, and
    // emptying it is a third state, not a return to the first.
    CDrawRegion everywhere;
    EXPECT_TRUE(everywhere.IsInfinite());
    everywhere.Combine(QRectF(0, 0, 1, 1), Draw::CombineIntersect);
    EXPECT_FALSE(everywhere.IsInfinite());
    EXPECT_FALSE(everywhere.IsVisible(QPointF(2, 2)));
    everywhere.MakeEmpty();
    EXPECT_TRUE(everywhere.IsEmpty());
    CDrawImage filled(4, 4);
    CDrawGraphics regionGraphics(&filled);
    CDrawRegion square(QRectF(1, 1, 2, 2));
    regionGraphics.FillRegion(&red, &square);
    EXPECT_EQ(at(filled, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(at(filled, 3, 3), 0u);
}

// A device clip that holds the whole picture is not set up at all: a part clip before it must
// not stay in force, and the graphics' own clip still applies within it.
TEST(DrawLayer, DeviceClipsOfTheWholePictureAndOfAPart)
{
    // The graphics stay the same through the whole test while the clip of the device context
    // changes beneath them, so each drawing has to pick up the clip then in force.
    CDrawImage image(10, 10);
    CDrawDC dc(&image);
    CDrawGraphics graphics(&dc);
    const CDrawBrush red(0xFFFF0000);
    const CDrawBrush blue(0xFF0000FF);
    const CDrawBrush green(0xFF00FF00);
    dc.SelectClipRect(QRect(0, 0, 5, 10));
    graphics.FillRectangle(&red, QRectF(0, 0, 10, 10));
    EXPECT_EQ(at(image, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(at(image, 5, 4), 0u);
    // The rectangle reaches past the picture on all sides. Blue at (9, 9) shows that the earlier
    // clip to the left half is gone.
    dc.SelectClipRect(QRect(-5, -5, 30, 30));
    graphics.FillRectangle(&blue, QRectF(0, 0, 10, 10));
    EXPECT_EQ(at(image, 4, 4), 0xFF0000FFu);
    EXPECT_EQ(at(image, 9, 9), 0xFF0000FFu);
    // The graphics' own clip covers pixels 6 and 7 in both directions. At (8, 8) the blue from
    // before has to remain.
    graphics.SetClip(QRectF(6, 6, 2, 2));
    graphics.FillRectangle(&green, QRectF(0, 0, 10, 10));
    EXPECT_EQ(at(image, 6, 6), 0xFF00FF00u);
    EXPECT_EQ(at(image, 8, 8), 0xFF0000FFu);
    // A region of several rectangles clips as before.
    graphics.ResetClip();
    // The two rectangles form an L: the upper half in full width and the left half below it. The
    // lower right corner is outside and keeps its blue.
    const QRegion corner = QRegion(0, 0, 10, 5) | QRegion(0, 5, 5, 5);
    dc.SelectClipRgn(&corner);
    graphics.FillRectangle(&red, QRectF(0, 0, 10, 10));
    EXPECT_EQ(at(image, 2, 8), 0xFFFF0000u);
    EXPECT_EQ(at(image, 9, 1), 0xFFFF0000u);
    EXPECT_EQ(at(image, 9, 9), 0xFF0000FFu);
    const QRegion none;
    // A pointer to an empty region clips everything away, so the green does not arrive and (0, 0)
    // stays red.
    dc.SelectClipRgn(&none);
    graphics.FillRectangle(&green, QRectF(0, 0, 10, 10));
    EXPECT_EQ(at(image, 0, 0), 0xFFFF0000u);
}

TEST(DrawLayer, PicturesWithFramesAndDelays)
{
    QTemporaryDir dir;
    QByteArray gif = kxtest::makeGif(QSize(4, 4), { Qt::red, Qt::green, Qt::blue }, 10);
    // Give the frames their own delays: 10, 20 and 30 hundredths.
    int frame = 0;
    // The three bytes start a GIF graphic control extension. The byte after them holds flags, and
    // the delay follows as two bytes with the low one first, at offsets 4 and 5.
    for (int i = gif.indexOf("\x21\xF9\x04"); i >= 0; i = gif.indexOf("\x21\xF9\x04", i + 1)) {
        gif[i + 4] = char(10 * ++frame);
        gif[i + 5] = 0;
    }
    // Each frame must have been found once. A chance match in the picture data or a missing
    // extension would put the delays on the wrong frames.
    ASSERT_EQ(frame, 3);
    const QString path = dir.filePath(QStringLiteral("blink.gif"));
    ASSERT_TRUE(kxtest::writeFile(path, gif));
    std::unique_ptr<CDrawImage> animated(CDrawImage::FromFile(path, true));
    ASSERT_TRUE(animated);
    EXPECT_EQ(animated->GetFrameCount(), 3);
    EXPECT_EQ(animated->GetFrameDelays(), (std::vector<qint32> { 10, 20, 30 }));
    EXPECT_EQ(at(*animated, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(animated->SelectActiveFrame(2), Draw::Ok);
    EXPECT_EQ(at(*animated, 0, 0), 0xFF0000FFu);
    // Frames count from 0, so 3 is one past the end of three. The refused call leaves the frame
    // chosen before in place.
    EXPECT_EQ(animated->SelectActiveFrame(3), Draw::InvalidParameter);
    EXPECT_EQ(animated->GetActiveFrame(), 2);
    // Without the frames asked for, the same file gives a still picture with a count of one.
    std::unique_ptr<CDrawImage> still(CDrawImage::FromFile(path, false));
    ASSERT_TRUE(still);
    EXPECT_EQ(still->GetFrameCount(), 1);

    Draw::Status status = Draw::Ok;
    // No picture comes back on failure, and the reason arrives through the last argument. A file
    // that is not there has its own status; one that cannot be decoded just must not report Ok.
    EXPECT_FALSE(CDrawImage::FromFile(dir.filePath(QStringLiteral("none.png")), true, &status));
    EXPECT_EQ(status, Draw::FileNotFound);
    ASSERT_TRUE(kxtest::writeFile(dir.filePath(QStringLiteral("bad.png")), "not a picture"));
    EXPECT_FALSE(CDrawImage::FromFile(dir.filePath(QStringLiteral("bad.png")), true, &status));
    EXPECT_NE(status, Draw::Ok);
    // A picture with one side of zero is null even though the other side is valid.
    EXPECT_TRUE(CDrawImage(0, 5).IsNull());
    EXPECT_EQ(CDrawImage(3, 2).GetSize(), QSize(3, 2));
}

TEST(DrawLayer, FontsAndStringFormats)
{
    const CDrawFont points(QStringLiteral("DejaVu Sans"), 12, Draw::FontRegular, Draw::UnitPoint);
    const CDrawFont pixels(QStringLiteral("DejaVu Sans"), 16, Draw::FontRegular, Draw::UnitPixel);
    // Twelve points are 12 * 96 / 72 = 16 pixels, so both fonts have the same size and must give
    // the same height.
    EXPECT_DOUBLE_EQ(points.GetEmPixels(), 16.0); // at 96 dots per inch
    EXPECT_DOUBLE_EQ(points.GetHeight(), pixels.GetHeight());

    CDrawImage scratch(1, 1);
    CDrawGraphics graphics(&scratch);
    const QString text = QStringLiteral("several words that do not fit on one line");
    CDrawStringFormat wrap;
    CDrawStringFormat noWrap(Draw::StringNoWrap);
    const double line = pixels.GetHeight();
    // The rectangle's height of 0 sets no limit on the measurement. Above two line heights the
    // text must have wrapped into at least three lines, while the format without wrapping gives
    // exactly one.
    EXPECT_GT(
        graphics.MeasureString(text, &pixels, QRectF(0, 0, 120, 0), &wrap).height(), 2 * line);
    EXPECT_DOUBLE_EQ(
        graphics.MeasureString(text, &pixels, QRectF(0, 0, 120, 0), &noWrap).height(), line);
    // The default format keeps a sixth of an em before and after; the typographic one none;
    // trailing spaces count only when asked.
    const CDrawStringFormat typographic = CDrawStringFormat::GenericTypographic();
    const double plain
        = graphics.MeasureString(QStringLiteral("word"), &pixels, QRectF(), nullptr).width();
    const double tight
        = graphics.MeasureString(QStringLiteral("word"), &pixels, QRectF(), &typographic).width();
    // A sixth of 16 pixels on each of two sides makes 16 / 3, about 5.33 pixels of difference.
    EXPECT_NEAR(plain - tight, 16.0 / 3, 0.01);
    CDrawStringFormat trailing(Draw::StringMeasureTrailingSpaces);
    EXPECT_DOUBLE_EQ(
        graphics.MeasureString(QStringLiteral("word  "), &pixels, QRectF(), nullptr).width(),
        plain);
    EXPECT_GT(
        graphics.MeasureString(QStringLiteral("word  "), &pixels, QRectF(), &trailing).width(),
        plain);
    EXPECT_TRUE(graphics.MeasureString(QString(), &pixels, QRectF(), nullptr).isEmpty());

    // Alignment, clipping and the ellipsis, on the ink.
    const CDrawBrush ink(0xFF000000);
    // The ranges bound the first and the last inked column on a picture 200 wide. They are ranges
    // because the exact columns depend on how the glyphs are drawn.
    const struct
    {
        const char *row;
        Draw::StringAlignment alignment;
        Draw::StringTrimming trimming;
        int flags;
        QString text;
        int firstMin, firstMax, lastMin, lastMax;
    } rows[] = {
        { "near", Draw::AlignNear, Draw::TrimmingNone, Draw::StringNoWrap, QStringLiteral("ab"), 1,
            6, 0, 60 },
        { "far", Draw::AlignFar, Draw::TrimmingNone, Draw::StringNoWrap, QStringLiteral("ab"), 100,
            190, 185, 198 },
        { "clipped to the rectangle", Draw::AlignNear, Draw::TrimmingNone, Draw::StringNoWrap,
            QString(40, QLatin1Char('W')), 1, 6, 199, 199 },
        { "trimmed with an ellipsis", Draw::AlignNear, Draw::TrimmingEllipsisCharacter,
            Draw::StringNoWrap, QString(40, QLatin1Char('W')), 1, 6, 150, 197 },
    };
    for (const auto &row : rows) {
        // Each row gets a fresh transparent picture, so ink from the row before cannot be counted.
        CDrawImage image(200, 30);
        CDrawGraphics g(&image);
        CDrawStringFormat format(row.flags);
        format.SetAlignment(row.alignment);
        format.SetTrimming(row.trimming);
        // Text at the near edge starts about 2.7 pixels in because of the sixth of an em. Forty
        // wide letters overrun the picture, so clipping leaves ink in column 199, while the
        // ellipsis has to end by 197.
        g.DrawString(row.text, &pixels, QRectF(0, 0, 200, 30), &format, &ink);
        const auto [first, last] = inkColumns(image);
        EXPECT_GE(first, row.firstMin) << row.row;
        EXPECT_LE(first, row.firstMax) << row.row;
        EXPECT_GE(last, row.lastMin) << row.row;
        EXPECT_LE(last, row.lastMax) << row.row;
    }
}

TEST(DrawLayer, BrushesAndPens)
{
    CDrawImage image(100, 3);
    CDrawGraphics graphics(&image);
    const CDrawBrush gradient(
        QRectF(0, 0, 100, 3), 0xFFFF0000, 0xFF0000FF, Draw::GradientHorizontal);
    EXPECT_FALSE(gradient.IsSolid());
    graphics.FillRectangle(&gradient, QRectF(0, 0, 100, 3));
    EXPECT_GT(qRed(at(image, 1, 1)), 240);
    EXPECT_GT(qBlue(at(image, 98, 1)), 240);
    // Halfway along, red has fallen to about half of 255. The tolerance of 8 allows for where in
    // the pixel the gradient is sampled.
    EXPECT_NEAR(qRed(at(image, 50, 1)), 128, 8);
    const CDrawPen pen(0xFF00FF00, 1);
    // A line one pixel thick centred on y = 0.5 covers row 0 exactly, so row 1 must not turn
    // green.
    graphics.DrawLine(&pen, QPointF(0, 0.5), QPointF(100, 0.5));
    EXPECT_EQ(at(image, 50, 0), 0xFF00FF00u);
    EXPECT_NE(at(image, 50, 1), 0xFF00FF00u);
}

TEST(DrawLayer, ACopyOntoPixelsSharedWithTheSourceStillLandsOnceEitherSidePaints)
{
    CDrawImage source(8, 8);
    fill(source, 0x80FF0000);
    // The target is built on the source's own pixels, which QImage shares until one side changes.
    // The copy below therefore has the same pixels on both sides and must still succeed.
    CDrawImage target(source.Pixels());
    CDrawDC from(&source);
    CDrawDC to(&target);
    ASSERT_TRUE(to.BitBlt(0, 0, 8, 8, &from, 0, 0));
    EXPECT_EQ(at(target, 3, 3), 0x80FF0000u);
    // Painted, the target has pixels of its own, and the next copy puts the source back.
    CDrawGraphics graphics(&to);
    const CDrawBrush green(0xFF00FF00);
    // Painting the target must not reach the source, whose pixel is checked next. From here on the
    // two differ, so the second copy has real work to do.
    graphics.FillRectangle(&green, QRectF(0, 0, 8, 8));
    EXPECT_EQ(at(source, 3, 3), 0x80FF0000u);
    ASSERT_TRUE(to.BitBlt(0, 0, 8, 8, &from, 0, 0));
    EXPECT_EQ(at(target, 3, 3), 0x80FF0000u);
    // Shared pixels copied to another place still move.
    source.SetPixel(0, 0, 0xFF0000FF);
    CDrawImage again(source.Pixels());
    CDrawDC onto(&again);
    // Sharing pixels does not make this copy needless, because it goes to another place: the blue
    // of (0, 0) must appear at (1, 1) and also stay where it was.
    ASSERT_TRUE(onto.BitBlt(1, 1, 2, 2, &from, 0, 0));
    EXPECT_EQ(at(again, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(at(again, 0, 0), 0xFF0000FFu);
}

TEST(DrawLayer, ALargePictureOnAKeptBlockStartsTransparentAndSharesNothing)
{
    struct Row
    {
        const char *name;
        int width;
        int height;
    };
    // A window's size takes a block another picture of that size gave back; a small picture
    // comes from the heap as it is.
    for (const Row &row : { Row { "window", 800, 600 }, Row { "small", 40, 30 } }) {
        SCOPED_TRACE(row.name);
        const CDrawBrush red(0xFFFF0000);
        {
            // The first picture is painted red and goes away at the end of this block, before the
            // second is made. Any memory used again would thus still hold red.
            CDrawImage first(row.width, row.height);
            CDrawGraphics(&first).FillRectangle(&red, QRectF(0, 0, row.width, row.height));
            // The last pixel has to be red, or finding it transparent later would prove nothing
            // about cleared memory.
            ASSERT_EQ(at(first, row.width - 1, row.height - 1), 0xFFFF0000u);
        }
        CDrawImage second(row.width, row.height);
        // The first, middle and last pixels are sampled, so a clearing that stops part of the way
        // would show.
        for (const QPoint p : { QPoint(0, 0), QPoint(row.width / 2, row.height / 2),
                 QPoint(row.width - 1, row.height - 1) })
            EXPECT_EQ(at(second, p.x(), p.y()), 0u) << p.x() << "," << p.y();

        // Pixels shared with another picture are copied before the first change: the other
        // keeps its own.
        const QImage kept = second.Pixels();
        CDrawGraphics(&second).FillRectangle(&red, QRectF(0, 0, 10, 10));
        EXPECT_EQ(at(second, 5, 5), 0xFFFF0000u);
        EXPECT_EQ(kept.pixel(5, 5), 0u);
        // The rectangle covers 10 by 10 pixels, so the far corner stays transparent after the
        // pixels have been copied.
        EXPECT_EQ(at(second, row.width - 1, row.height - 1), 0u);
    }
}
