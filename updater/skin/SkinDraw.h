#pragma once

#include "platform/draw/DrawTypes.h"
#include "updater/skin/SkinRect.h"

#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

class CDrawBrush;
class CDrawFont;
class CDrawGraphics;
class CDrawImage;
class CDrawPath;
class CDrawStringFormat;

// The skin's drawing primitives. Destinations are (left, top, right, bottom) in pixels. The
// image drawers fade an image drawn disabled to 0.4 of its alpha and a transparency t (percent,
// above 0) to (100 - t) / 100 of what remains. UI thread only.

// Stretch modes: 1 none (at most the image's own size, at the top-left), 2 uniform (the whole
// image, centred, keeping its aspect), 3 uniform to fill (the destination covered, the image
// cropped to its aspect around its centre); any other fills the destination.
void DrawImageStretched(CDrawGraphics *graphics, CDrawImage *bitmap, int left, int top, int right,
    int bottom, int stretchMode, int transparency, bool disabled);
// In three parts when sliced and the size differs along the direction: the two margins at
// their own size, the middle stretched (vertically, a taller image's middle is cut instead).
void DrawImageThreePart(CDrawGraphics *graphics, CDrawImage *bitmap, int left, int top, int right,
    int bottom, int transparency, bool disabled, bool sliced, bool horizontal, int firstMargin,
    int lastMargin);
// Corners at their own size, edges and centre stretched; one stretched draw when both corner
// sizes are 0 or the destination has the image's aspect.
void DrawImageNineGrid(CDrawGraphics *graphics, CDrawImage *bitmap, int left, int top, int right,
    int bottom, int transparency, bool disabled, int cornerWidth, int cornerHeight);
// Corners from the image's corners; edges and centre from single pixel lines of the image
// (the column at x = l + 1, the row at y = t + 1, the pixel (l + 1, t + 1)). No fade.
void DrawImageNineGridSampled(CDrawGraphics *graphics, const QRectF &rect, CDrawImage *image,
    int leftMargin, int rightMargin, int topMargin, int bottomMargin);
// DrawImageStretched at three times the size with smoothing and the clip path (in destination
// coordinates, or none), shrunk into the destination: smooth clipped edges.
void DrawImageSupersampled(CDrawGraphics *graphics, CDrawImage *bitmap, int left, int top,
    int right, int bottom, int stretchMode, int transparency, bool disabled,
    const CDrawPath *clipPath);
// A halo of the colour around the image's silhouette, drawn at a fifth of the size and
// stretched into the destination. Resets the world transform of graphics.
void DrawImageGlow(CDrawGraphics *graphics, int x, int y, int width, int height, CDrawImage *image,
    Draw::Argb color, double penWidth);

// The text drawn into a transparent bitmap of the given size (or the rectangle's), then onto
// the target at the rectangle's top-left, cut to the rectangle's size.
void DrawTextOffscreen(CDrawGraphics *graphics, const QString &text, int left, int top, int right,
    int bottom, const CDrawFont *font, const CDrawBrush *brush, const CDrawStringFormat *format,
    const QSize *size, bool antiAlias);
// Tag-formatted text, wrapped, through a bitmap of the rectangle's size.
void DrawFormattedTextOffscreen(CDrawGraphics *graphics, const QString &text, const SkinRect &rect,
    double fontSize, const QString &fontFamily, int style, Draw::Argb color, bool antiAlias);
// A soft halo of the text (drawn bold at 1 / blur of the size and stretched into the
// rectangle); the caller draws the sharp text over it. Leaves graphics anti-aliased with
// high-quality interpolation.
void DrawGlowText(CDrawGraphics *graphics, int x, int y, int width, int height, const QString &text,
    const QString &fontFamily, double fontSize, int fontStyle, Draw::Argb color, int blur);

// The text's size without a layout rectangle or format: extra + width, and height, truncated.
// length below 0 or beyond the text: the whole text.
QSize MeasureText(CDrawGraphics *graphics, const QString &text, int length, const CDrawFont *font,
    double extraWidth);
QSize MeasureTextString(
    CDrawGraphics *graphics, const QString &text, const CDrawFont *font, double extraWidth);

// The silhouette of an image: the whole rectangle when its top-left pixel is almost opaque
// (alpha from 0xFB), else one-pixel-high rectangles of the runs of pixels that differ from
// that pixel. Null for a null image.
std::unique_ptr<CDrawPath> CreatePathFromImage(CDrawImage *image);

// Each of red, green and blue plus delta, kept within 0..255; alpha unchanged.
Draw::Argb LightenColor(Draw::Argb argb, int delta);
inline bool ColorEquals(Draw::Argb a, Draw::Argb b)
{
    return a == b;
}
inline bool FloatNearlyEqual(double a, double b, double epsilon)
{
    return (a > b ? a - b : b - a) < epsilon;
}
