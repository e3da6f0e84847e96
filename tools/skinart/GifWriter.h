#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Writes an animated GIF (GIF89a, looping) from frames of the same size. Qt reads GIF but does
// not write it. A pixel with alpha below 128 is transparent; the others need at most 255
// colours among all frames.
class GifWriter
{
public:
    static bool encode(
        const QList<QImage> &frames, int delayCentiseconds, QByteArray &gif, QString &error);
    // Each frame with its own delay; the last delay stands for frames beyond the list.
    static bool encode(const QList<QImage> &frames, const QList<int> &delaysCentiseconds,
        QByteArray &gif, QString &error);

    // The LZW code stream of GIF for indexes below 2^minCodeSize, in sub-blocks.
    static QByteArray compress(const QByteArray &indexes, int minCodeSize);
};
