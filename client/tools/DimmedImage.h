#pragma once

#include <QImage>

// The picture behind a chosen region: every red, green and blue of the image times 0.6, rounded
// down, opaque. Made once per picture, line by line.
QImage dimmedImage(const QImage &image);
