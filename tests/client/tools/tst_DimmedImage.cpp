// The dimmed copy under the capture and the crop: every channel value times 0.6, truncated, and
// opaque whatever the picture's alpha.
#include "tools/DimmedImage.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(DimmedImageTest, EveryValueIsTruncatedToSixTenthsAndOpaque)
{
    struct Row
    {
        const char *name;
        QImage::Format format;
        int alpha;
    };
    const Row rows[] = {
        { "RGB32", QImage::Format_RGB32, 255 },
        { "ARGB32, half transparent", QImage::Format_ARGB32, 128 },
        { "RGB888, converted first", QImage::Format_RGB888, 255 },
    };
    for (const Row &row : rows) {
        // Odd widths leave a tail the vector loop does not cover.
        QImage image(257, 3, row.format);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int v = x % 256;
                image.setPixel(x, y, qRgba(v, 255 - v, (v + 85 * y) % 256, row.alpha));
            }
        const QImage dimmed = dimmedImage(image);
        ASSERT_EQ(dimmed.size(), image.size()) << row.name;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb in = image.pixel(x, y);
                const QRgb out = dimmed.pixel(x, y);
                ASSERT_EQ(
                    out, qRgba(qRed(in) * 6 / 10, qGreen(in) * 6 / 10, qBlue(in) * 6 / 10, 255))
                    << row.name << " at " << x << "," << y;
            }
    }
}
