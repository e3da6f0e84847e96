#pragma once

#include <QImage>
#include <QSize>

class CImageCache;
class CSkinStyle;

// The services of the application object that every window reaches from below the shell: the
// built-in pictures, the skin style and the head-photo composition. The application object
// (CAppInstance) hands them out and releases them in its own order; windows of the foundation
// take them from here. GUI thread, except where it says otherwise.
namespace KxClient {

// The image cache, created on first use; the pictures it hands out may be read on any thread.
CImageCache *imageCache();
void releaseImageCache();
// The skin style, created on first use (which applies the application style sheet).
CSkinStyle *skinStyle();
void releaseSkinStyle();

// Pixels multiplied by the UI factor, truncated.
int scaled(double pixels);

// A new head photo of the given size (the caller owns it). masked: cut to the round portrait
// mask chosen by the width; grey: every pixel opaque grey (masked photos only). Any thread.
QImage *composeHeadImage(const QImage &image, const QSize &size, bool masked, bool grey);
// The grey of a pixel: (11 R + 16 G + 5 B) >> 5.
inline int greyOf(QRgb pixel)
{
    return (11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) >> 5;
}
// The portrait mask (an image cache index) for a photo width at a UI factor.
int maskIndexForWidth(int width, double factor);

} // namespace KxClient
