#pragma once

class QImage;
class QPainter;

namespace KxClient {

// Draws the whole image with its top-left corner at (x, y), its width and height multiplied by
// the UI factor. A null or empty image draws nothing. The list delegates paint their pictures
// through this, so a card looks the same at every factor.
void DrawScaledImage(const QImage &image, QPainter *painter, int x, int y);

// The same with an explicit factor, for painters that know their own.
void DrawScaledImage(const QImage &image, QPainter *painter, int x, int y, double factor);

} // namespace KxClient
