/*
 * Builds animated GIFs in memory by filling one image per colour and passing the list to
 * GifWriter, the fixed test picture being one such call.
 */
#include "KxTestGif.h"

#include "GifWriter.h"

#include <QImage>

namespace kxtest {

QList<QColor> testGifColors()
{
    return { QColor(220, 30, 30), QColor(30, 180, 60), QColor(40, 70, 220) };
}

QSize testGifSize()
{
    return QSize(8, 8);
}

QByteArray testGif()
{
    // The delay counts hundredths of a second, so 6000 is 60 seconds per frame.
    return makeGif(testGifSize(), testGifColors(), 6000);
}

QByteArray makeGif(QSize size, const QList<QColor> &frames, int delayCentiseconds)
{
    QList<QImage> images;
    for (const QColor &color : frames) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        images.append(image);
    }
    QByteArray gif;
    QString error;
    if (!GifWriter::encode(images, delayCentiseconds, gif, error))
        return QByteArray();
    return gif;
}

} // namespace kxtest
