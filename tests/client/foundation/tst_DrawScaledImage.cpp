/*
 * Checks where a scaled image lands by painting a red picture onto a white canvas and measuring
 * the red area afterwards. A table gives the image size, factor, position and expected rectangle,
 * with an empty rectangle where nothing may be painted. A null painter is tried on its own.
 */
#include "foundation/DrawScaledImage.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

struct ScaledRow
{
    const char *name;
    QSize image;
    double factor;
    QPoint at;
    QRect expected; // painted area; empty: nothing painted
};

// Counts the red pixels and their bounding box on a white canvas.
QRect paintedArea(const QImage &canvas)
{
    // Starts empty. Uniting an empty rectangle with a pixel gives that pixel, so the result stays
    // empty when no red is found.
    QRect area;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixelColor(x, y) == Qt::red)
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

TEST(DrawScaledImage, CoversTheImageSizeTimesTheFactor)
{
    // The factor applies to the size and not to the position: 20 by 10 at 1.5 covers 30 by 15,
    // still starting at (5, 7).
    const ScaledRow rows[] = {
        { "factor one", QSize(20, 10), 1.0, QPoint(5, 7), QRect(5, 7, 20, 10) },
        { "factor one and a half", QSize(20, 10), 1.5, QPoint(5, 7), QRect(5, 7, 30, 15) },
        { "null image", QSize(0, 0), 1.5, QPoint(5, 7), QRect() },
        { "empty width", QSize(0, 10), 1.0, QPoint(5, 7), QRect() },
    };
    for (const ScaledRow &row : rows) {
        SCOPED_TRACE(row.name);
        QImage canvas(80, 60, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QImage image;
        // An image with an area is filled red. A size of 0 by 0 leaves the image default-built,
        // while 0 by 10 goes through the sized constructor.
        if (!row.image.isEmpty()) {
            image = QImage(row.image, QImage::Format_ARGB32);
            image.fill(Qt::red);
        } else if (row.image.height() > 0) {
            image = QImage(row.image, QImage::Format_ARGB32);
        }
        QPainter painter(&canvas);
        KxClient::DrawScaledImage(image, &painter, row.at.x(), row.at.y(), row.factor);
        // Painting has to be finished before the canvas is read.
        painter.end();
        EXPECT_EQ(paintedArea(canvas), row.expected);
    }
}

TEST(DrawScaledImage, ANullPainterIsIgnored)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // Nothing is compared here; the test passes when the call returns.
    KxClient::DrawScaledImage(image, nullptr, 0, 0, 1.0);
}
