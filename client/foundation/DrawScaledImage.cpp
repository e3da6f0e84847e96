/*
 * Paints an image stretched by a factor; the short form takes the current UI factor.
 */
#include "foundation/DrawScaledImage.h"

#include "foundation/ClientGlobals.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

namespace KxClient {

void DrawScaledImage(const QImage &image, QPainter *painter, int x, int y)
{
    DrawScaledImage(image, painter, x, y, uiFactor());
}

void DrawScaledImage(const QImage &image, QPainter *painter, int x, int y, double factor)
{
    if (!painter || image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    // Fractions are kept: 13 pixels at 1.5 cover 19.5, where scaled() would give 19.
    const QRectF target(x, y, image.width() * factor, image.height() * factor);
    painter->drawImage(target, image, QRectF(image.rect()));
}

} // namespace KxClient
