#include "tools/DimmedImage.h"

#include <cstdint>

QImage dimmedImage(const QImage &image)
{
    const QImage source
        = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    QImage dimmed(source.size(), QImage::Format_RGB32);
    // trunc(v * 0.6) of every byte is (v * 39322) >> 16, a multiplication the compiler does
    // on many bytes at once; a table look-up per channel would stay one at a time. Alpha is
    // set back to opaque on the same line while it is in the cache.
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const uint8_t *in = source.constScanLine(y);
        uint8_t *out = dimmed.scanLine(y);
        for (int i = 0; i < 4 * width; ++i)
            out[i] = uint8_t((uint32_t(in[i]) * 39322u) >> 16);
        uint32_t *pixels = reinterpret_cast<uint32_t *>(out);
        for (int x = 0; x < width; ++x)
            pixels[x] |= 0xff000000u;
    }
    return dimmed;
}
