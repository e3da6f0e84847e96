// Every primitive on one page, drawn offscreen and written as test-grabs/SkinGallery.*/
// gallery.png for a look; the test reads the file back and checks shapes and colours at the
// points the primitives' arithmetic puts them.
#include "SkinPictures.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawPath.h"
#include "platform/draw/CDrawPen.h"
#include "platform/draw/CDrawStringFormat.h"
#include "updater/skin/SkinDraw.h"
#include "updater/skin/SkinFormattedText.h"

#include "KxGrab.h"

#include <gtest/gtest.h>

namespace {

constexpr QRgb kBackground = 0xFFF4F4F0;
constexpr QRgb kBorder = 0xFF203060;
constexpr QRgb kInner = 0xFFA0C0F0;
const QString kFamily = QStringLiteral("DejaVu Sans");

QRgb photo(int x, int y)
{
    return qRgb(x * 3, y * 6, 160);
}

// A 24 x 24 button: a 2-pixel border, a light inside, the outer corner of each 6 x 6 corner cut.
QRgb button(int x, int y)
{
    const int cx = qMin(x, 23 - x);
    const int cy = qMin(y, 23 - y);
    if (cx + cy < 3)
        return 0;
    return cx < 2 || cy < 2 || cx + cy < 5 ? kBorder : kInner;
}

QRgb blend(QRgb under, QRgb over, double alpha)
{
    const auto mix = [alpha](int a, int b) { return int(a * (1 - alpha) + b * alpha + 0.5); };
    return qRgb(mix(qRed(under), qRed(over)), mix(qGreen(under), qGreen(over)),
        mix(qBlue(under), qBlue(over)));
}

bool near(QRgb got, QRgb want, int tolerance)
{
    return qAbs(qRed(got) - qRed(want)) <= tolerance
        && qAbs(qGreen(got) - qGreen(want)) <= tolerance
        && qAbs(qBlue(got) - qBlue(want)) <= tolerance && qAlpha(got) == 255;
}

void label(CDrawGraphics &graphics, const QString &text, int x, int y)
{
    const CDrawFont font(kFamily, 8);
    const CDrawBrush brush(0xFF404040);
    graphics.DrawString(text, &font, QRectF(x, y, 0, 0), nullptr, &brush);
}

} // namespace

TEST(SkinGallery, EveryPrimitiveWhereItsArithmeticPutsIt)
{
    CDrawImage page(640, 440);
    const auto photoImage = skintest::picture(80, 40, photo);
    const auto buttonImage = skintest::picture(24, 24, button);
    const auto icon = skintest::picture(32, 32, [](int x, int y) {
        const int dx = x - 16, dy = y - 16;
        return dx * dx + dy * dy < 100 ? 0xFF2060C0u : 0u;
    });
    {
        CDrawGraphics g(&page);
        g.Clear(kBackground);
        g.SetTextRenderingHint(Draw::TextHintAntiAlias);
        const CDrawPen frame(0xFFB0B0B0);

        // Row 1: stretch modes 0 to 3 of an 80 x 40 picture into 100 x 100 boxes.
        for (int mode = 0; mode < 4; ++mode) {
            const int x = 10 + mode * 110;
            g.DrawRectangle(&frame, QRectF(x - 1, 19, 101, 101));
            DrawImageStretched(&g, photoImage.get(), x, 20, x + 100, 120, mode, 0, false);
            label(g, QStringLiteral("mode %1").arg(mode), x, 4);
        }
        // Row 2: nine-grids, three parts, the sampled grid.
        DrawImageNineGrid(&g, buttonImage.get(), 10, 140, 170, 188, 0, false, 6, 6);
        DrawImageNineGrid(&g, buttonImage.get(), 180, 140, 228, 188, 0, false, 6, 6); // as one
        DrawImageThreePart(&g, buttonImage.get(), 240, 140, 360, 164, 0, false, true, true, 6, 6);
        DrawImageThreePart(&g, buttonImage.get(), 370, 130, 394, 210, 0, false, true, false, 6, 6);
        DrawImageNineGridSampled(&g, QRectF(410, 140, 100, 50), buttonImage.get(), 6, 6, 6, 6);
        label(g, QStringLiteral("nine-grid, as one, three parts, sampled"), 10, 124);
        // Row 3: fades.
        DrawImageNineGrid(&g, buttonImage.get(), 10, 230, 70, 278, 0, false, 6, 6);
        DrawImageNineGrid(&g, buttonImage.get(), 80, 230, 140, 278, 0, true, 6, 6);
        DrawImageNineGrid(&g, buttonImage.get(), 150, 230, 210, 278, 50, false, 6, 6);
        DrawImageNineGrid(&g, buttonImage.get(), 220, 230, 280, 278, 50, true, 6, 6);
        label(g, QStringLiteral("plain, disabled, 50 %, both"), 10, 214);
        // Glows and a clipped, supersampled picture.
        DrawImageGlow(&g, 316, 238, 32, 32, icon.get(), 0xFFFFC000, 6);
        g.DrawImage(icon.get(), QPointF(316, 238));
        DrawGlowText(
            &g, 380, 230, 160, 40, QStringLiteral("Glowing"), kFamily, 16, 0, 0xFFFFC000, 2);
        const CDrawFont sharp(kFamily, 16, Draw::FontBold);
        const CDrawBrush ink(0xFF202020);
        g.DrawString(QStringLiteral("Glowing"), &sharp, QRectF(380, 230, 160, 40), nullptr, &ink);
        CDrawPath rounded;
        rounded.AddEllipse(QRectF(0, 0, 80, 80));
        DrawImageSupersampled(&g, photoImage.get(), 550, 210, 630, 290, 3, 0, false, &rounded);
        // Formatted text.
        DrawFormattedTextOffscreen(&g,
            QStringLiteral("Plain <b>bold</b> <i>italic</i> <u>under lined</u> "
                           "<font color=FFD02020>red</font> H<sub>2</sub>O x<sup>2</sup>"
                           "<br>a second line that wraps within its box at a space"),
            SkinRect { 10, 310, 330, 420 }, 11, kFamily, 0, 0xFF202020, true);
        const CDrawFont font(kFamily, 10);
        CDrawStringFormat ellipsis(Draw::StringNoWrap);
        ellipsis.SetTrimming(Draw::TrimmingEllipsisCharacter);
        DrawTextOffscreen(&g, QStringLiteral("Off-screen text trimmed with an ellipsis"), 350, 310,
            560, 330, &font, &ink, &ellipsis, nullptr, true);
    }
    const QString path = kxtest::grabFolder() + QStringLiteral("/gallery.png");
    ASSERT_TRUE(page.Pixels().save(path, "PNG"));
    const QImage read = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(read.size(), QSize(640, 440));
    const auto px = [&](int x, int y) { return read.pixel(x, y); };

    // Stretch modes (an 80 x 40 picture into 100 x 100).
    EXPECT_TRUE(near(px(10 + 50, 20 + 50), photo(40, 20), 8)); // fill
    EXPECT_TRUE(near(px(120 + 10, 20 + 10), photo(10, 10), 0)); // none: natural size
    EXPECT_EQ(px(120 + 90, 20 + 50), kBackground);
    EXPECT_EQ(px(230 + 50, 20 + 20), kBackground); // uniform: 100 x 50 from top 25
    EXPECT_TRUE(near(px(230 + 50, 20 + 30), photo(40, 4), 8));
    EXPECT_EQ(px(230 + 50, 20 + 80), kBackground);
    EXPECT_TRUE(near(px(340 + 50, 20 + 50), photo(40, 20), 8)); // to fill: the middle 40 x 40
    EXPECT_TRUE(near(px(340 + 2, 20 + 50), photo(21, 20), 8));

    // Nine-grid: cut corners, borders at their width, the inside stretched.
    EXPECT_EQ(px(10, 140), kBackground);
    EXPECT_EQ(px(90, 140), kBorder);
    EXPECT_EQ(px(90, 164), kInner);
    EXPECT_EQ(px(169, 164), kBorder);
    EXPECT_EQ(px(167, 164), kInner);
    // Twice the size: drawn as one, the border twice as wide.
    EXPECT_EQ(px(180 + 24, 140 + 1), kBorder);
    EXPECT_EQ(px(180 + 24, 140 + 7), kInner);
    // Three parts.
    EXPECT_EQ(px(240, 140), kBackground);
    EXPECT_EQ(px(300, 141), kBorder);
    EXPECT_EQ(px(300, 152), kInner);
    EXPECT_EQ(px(382, 170), kInner);
    EXPECT_EQ(px(371, 170), kBorder);
    // Sampled: the edges from the one line at l + 1 = 7 and t + 1 = 7.
    EXPECT_EQ(px(460, 140), kBorder);
    EXPECT_EQ(px(460, 165), kInner);

    // Fades over the page's background.
    EXPECT_EQ(px(40, 254), kInner);
    EXPECT_TRUE(near(px(110, 254), blend(kBackground, kInner, 0.4), 2));
    EXPECT_TRUE(near(px(180, 254), blend(kBackground, kInner, 0.5), 2));
    EXPECT_TRUE(near(px(250, 254), blend(kBackground, kInner, 0.2), 2));

    // The glow is warm around the icon and absent far from it.
    // (The circle's radius is 10 about (16, 16); the pen widens the silhouette by 3.)
    const QRgb halo = px(316 + 16, 238 + 16 + 11);
    EXPECT_GT(qRed(halo), qBlue(halo) + 40) << qPrintable(skintest::hex(halo));
    EXPECT_EQ(px(316 + 16, 238 + 16), 0xFF2060C0u);
    EXPECT_EQ(px(316 + 1, 238 + 1), kBackground);
    EXPECT_EQ(px(300, 222), kBackground);
    // The rounded picture: inside the circle, not in its corners.
    EXPECT_TRUE(near(px(550 + 38, 210 + 38), photo(40, 20), 10));
    EXPECT_EQ(px(551, 211), kBackground);

    // Formatted text: dark ink and the red word inside the box, nothing outside it.
    int red = 0, dark = 0, outside = 0;
    for (int y = 300; y < 440; ++y)
        for (int x = 0; x < 345; ++x) {
            const QRgb p = px(x, y);
            const bool in = QRect(10, 310, 320, 110).contains(x, y);
            if (p == kBackground)
                continue;
            if (!in) {
                ++outside;
                continue;
            }
            red += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
            dark += qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80;
        }
    EXPECT_GT(red, 10);
    EXPECT_GT(dark, 200);
    EXPECT_EQ(outside, 0);
}
