/*
 * Holds the image cache and the skin style, each created on first request, and builds head photos
 * from them. A masked photo is scaled, turned grey if asked, and painted through a mask picture
 * from the cache, chosen by width and UI factor. Releasing a service deletes it and clears its
 * pointer, so pointers obtained earlier become invalid and the next request creates a new object.
 */
#include "foundation/ClientServices.h"

#include "foundation/CImageCache.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"

#include <QPainter>

namespace KxClient {

namespace {
CImageCache *g_imageCache = nullptr;
CSkinStyle *g_skinStyle = nullptr;
} // namespace

CImageCache *imageCache()
{
    if (!g_imageCache)
        g_imageCache = new CImageCache();
    return g_imageCache;
}

void releaseImageCache()
{
    delete g_imageCache;
    g_imageCache = nullptr;
}

CSkinStyle *skinStyle()
{
    if (!g_skinStyle)
        g_skinStyle = new CSkinStyle();
    return g_skinStyle;
}

void releaseSkinStyle()
{
    delete g_skinStyle;
    g_skinStyle = nullptr;
}

int scaled(double pixels)
{
    return int(pixels * uiFactor());
}

int maskIndexForWidth(int width, double factor)
{
    if (width >= int(80 * factor))
        return CImageCache::PortraitMask80;
    if (width >= int(60 * factor))
        return CImageCache::PortraitMask60;
    if (width >= int(40 * factor))
        return CImageCache::PortraitMask40;
    if (width >= int(30 * factor))
        return CImageCache::PortraitMask30;
    return CImageCache::PortraitMaskSmall;
}

QImage *composeHeadImage(const QImage &image, const QSize &size, bool masked, bool grey)
{
    // The grey flag has no effect on this path.
    if (!masked)
        return new QImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));

    const QImage *mask = imageCache()->getImage(maskIndexForWidth(size.width(), uiFactor()));
    QImage photo = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32);
    if (grey) {
        for (int y = 0; y < photo.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                const int g = greyOf(line[x]);
                // qRgb sets alpha to 255, so transparent pixels turn opaque too. The weights in
                // greyOf add up to 32, so white stays 255.
                line[x] = qRgb(g, g, g);
            }
        }
    }

    auto *result = new QImage(size, QImage::Format_ARGB32_Premultiplied);
    // An empty size or a failed allocation gives a null image, which cannot be painted on; the
    // caller still owns the object.
    if (result->isNull())
        return result;
    QPainter painter(result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // A new QImage holds undefined pixels. Source mode overwrites them, while SourceOver with a
    // transparent colour would leave them as they are.
    painter.fillRect(result->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The mask covers the whole photo, also when the photo is not of the mask's own size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (mask)
        painter.drawImage(result->rect(), *mask);
    // SourceAtop keeps the alpha already on the canvas, so the photo takes the mask's shape and
    // soft edge. If there is no mask, the canvas is transparent and so is the result.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.drawImage(0, 0, photo);
    return result;
}

} // namespace KxClient
