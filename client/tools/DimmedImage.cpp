#include "tools/DimmedImage.h"

#include <array>

QImage dimmedImage(const QImage &image)
{
    static const std::array<uint8_t, 256> dim = [] {
        std::array<uint8_t, 256> table {};
        for (int v = 0; v < 256; ++v)
            table[size_t(v)] = uint8_t(v * 6 / 10);
        return table;
    }();
    const QImage source
        = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    QImage dimmed(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(dimmed.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = in[x];
            out[x] = qRgb(dim[size_t(qRed(p))], dim[size_t(qGreen(p))], dim[size_t(qBlue(p))]);
        }
    }
    return dimmed;
}
