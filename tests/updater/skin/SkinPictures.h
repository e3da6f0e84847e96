#pragma once

// Small pictures made pixel by pixel for the drawing tests, and what the tests read back.
#include "platform/draw/CDrawImage.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

namespace skintest {

// A bitmap whose pixel (x, y) is colour(x, y) (unpremultiplied ARGB).
inline std::unique_ptr<CDrawImage> picture(
    int width, int height, const std::function<QRgb(int, int)> &colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colour(x, y));
    return std::make_unique<CDrawImage>(image);
}

inline std::unique_ptr<CDrawImage> uniform(int width, int height, QRgb colour)
{
    return picture(width, height, [colour](int, int) { return colour; });
}

// The unpremultiplied pixel of a target (0 where fully transparent).
inline QRgb at(CDrawImage &image, int x, int y)
{
    Draw::Argb argb = 0;
    image.GetPixel(x, y, &argb);
    return qAlpha(argb) == 0 ? 0 : argb;
}

inline QString hex(QRgb argb)
{
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0'));
}

// Compares every pixel of the target with what expected(x, y) says; a colour differing by more
// than tolerance in a channel fails. The first few differences are described in *why.
inline bool samePicture(
    CDrawImage &target, const std::function<QRgb(int, int)> &expected, int tolerance, QString *why)
{
    int differences = 0;
    for (int y = 0; y < target.GetHeight(); ++y) {
        for (int x = 0; x < target.GetWidth(); ++x) {
            const QRgb got = at(target, x, y);
            const QRgb want = expected(x, y);
            const bool near = qAbs(qAlpha(got) - qAlpha(want)) <= tolerance
                && (qAlpha(want) == 0
                    || (qAbs(qRed(got) - qRed(want)) <= tolerance
                        && qAbs(qGreen(got) - qGreen(want)) <= tolerance
                        && qAbs(qBlue(got) - qBlue(want)) <= tolerance));
            if (!near && differences++ < 4 && why)
                *why += QStringLiteral("(%1,%2) is %3, expected %4; ")
                            .arg(x)
                            .arg(y)
                            .arg(hex(got), hex(want));
        }
    }
    return differences == 0;
}

} // namespace skintest
