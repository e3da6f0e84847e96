#pragma once

#include <QImage>
#include <QSize>

namespace kxtest {

// The desktop a remote-help test shares: red across, green down, a checkerboard in blue and a
// one-pixel grid, so that a shifted, scaled or lossy picture differs from it somewhere.
inline QImage vncTestPattern(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    const int w = qMax(2, size.width());
    const int h = qMax(2, size.height());
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int red = x * 255 / (w - 1);
            const int green = y * 255 / (h - 1);
            const int blue = ((x / 16 + y / 16) % 2) ? 0xe0 : 0x20;
            line[x] = (x % 50 == 0 || y % 50 == 0) ? qRgb(255 - red, 255 - green, 255 - blue)
                                                   : qRgb(red, green, blue);
        }
    }
    return image;
}

} // namespace kxtest
