#pragma once

#include "SkinList.h"

#include <QImage>
#include <QList>
#include <QString>

// Draws the pictures of the list: shapes only, no text, so every build draws the same pixels.
class SkinPainter
{
public:
    // Whether the kind is drawn as several frames (an animation).
    static bool isAnimated(const SkinPicture &picture);
    // The picture; a null image and the error when the kind is unknown.
    static QImage draw(const SkinPicture &picture, QString &error);
    // The frames of an animated kind.
    static QList<QImage> drawFrames(const SkinPicture &picture, QString &error);
};
