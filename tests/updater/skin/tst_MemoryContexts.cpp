// The two memory contexts: a canvas made like another context and given back, and the scoped
// context that lands on its target at its rectangle only when it goes.
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawImage.h"
#include "updater/skin/CMemCanvas.h"
#include "updater/skin/CMemDC2.h"

#include <gtest/gtest.h>

namespace {

QRgb pixel(CDrawImage &image, int x, int y)
{
    Draw::Argb argb = 0;
    image.GetPixel(x, y, &argb);
    return argb;
}

} // namespace

TEST(MemoryContexts, ACanvasIsMadeLikeAContextAndGivenBack)
{
    CMemCanvas canvas;
    EXPECT_FALSE(canvas.Create(nullptr, 10, 10));
    EXPECT_EQ(canvas.GetDC(), nullptr);

    CDrawImage screen(50, 40);
    CDrawDC dc(&screen);
    ASSERT_TRUE(canvas.Create(&dc, 30, 20));
    ASSERT_TRUE(canvas.GetDC());
    ASSERT_TRUE(canvas.GetBitmap());
    EXPECT_EQ(canvas.GetBitmap()->GetWidth(), 30);
    EXPECT_EQ(canvas.GetBitmap()->GetHeight(), 20);
    EXPECT_EQ(canvas.GetDC()->GetBitmap(), canvas.GetBitmap());
    // Made again at another size: the first is released.
    ASSERT_TRUE(canvas.Create(&dc, 8, 6));
    EXPECT_EQ(canvas.GetBitmap()->GetWidth(), 8);
    EXPECT_TRUE(canvas.Release());
    EXPECT_EQ(canvas.GetDC(), nullptr);
    EXPECT_EQ(canvas.GetBitmap(), nullptr);
}

TEST(MemoryContexts, TheScopedContextLandsAtItsRectangleWhenItGoes)
{
    CDrawImage target(60, 40);
    CDrawDC dc(&target);
    dc.FillSolidRect(QRect(0, 0, 60, 40), 0xFF000000);
    {
        CMemDC2 memory(&dc, QRect(20, 10, 30, 20));
        ASSERT_TRUE(memory.GetBitmap());
        EXPECT_EQ(memory.GetBitmap()->GetWidth(), 30);
        EXPECT_EQ(memory.GetBitmap()->GetHeight(), 20);
        // (0, 0) is the rectangle's top-left.
        memory.FillSolidRect(QRect(0, 0, 30, 20), 0xFFFFFFE1);
        memory.FillSolidRect(QRect(0, 0, 2, 2), 0xFFC02020);
        EXPECT_EQ(pixel(target, 25, 15), 0xFF000000u);
    }
    EXPECT_EQ(pixel(target, 20, 10), 0xFFC02020u);
    EXPECT_EQ(pixel(target, 25, 15), 0xFFFFFFE1u);
    EXPECT_EQ(pixel(target, 49, 29), 0xFFFFFFE1u);
    EXPECT_EQ(pixel(target, 50, 30), 0xFF000000u);
    EXPECT_EQ(pixel(target, 19, 10), 0xFF000000u);
}
