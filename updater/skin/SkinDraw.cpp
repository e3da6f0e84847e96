/*
 * Paints the skin's images and captions: images stretched, cut into three or nine pieces, smoothed
 * through a larger bitmap or turned into a glow through a smaller one, and text laid out on a
 * transparent bitmap before it reaches the target. The stretching function and the slicing ones
 * that take a transparency get their alpha scale from fade() and hand each piece to draw(), which
 * drops empty pieces. Plain captions and text sizes go through two process-wide caches, each with
 * its own lock, held while an entry is made and used. A null graphics object or image draws
 * nothing.
 */
#include "updater/skin/SkinDraw.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawImageAttributes.h"
#include "platform/draw/CDrawPath.h"
#include "platform/draw/CDrawPen.h"
#include "platform/draw/CDrawStringFormat.h"
#include "updater/skin/SkinFormattedText.h"

#include <QMutex>
#include <QMutexLocker>

#include <list>
#include <memory>

namespace {

// The one fade matrix; each drawing sets its alpha scale before use.
CDrawColorMatrix g_fade = CDrawColorMatrix::Identity();

// The attributes of the fade, or null when the image is drawn as it is.
const CDrawImageAttributes *fade(CDrawImageAttributes &attributes, int transparency, bool disabled)
{
    // Null is the cheap path for an enabled, opaque image. Otherwise the result points into the
    // caller's attributes object, which must therefore outlive the drawing call.
    if (!disabled && transparency <= 0)
        return nullptr;
    // The two effects multiply: a disabled image at transparency 25 gets 0.4 * 75 / 100 = 0.3 of
    // its alpha, an enabled one 0.75.
    const float base = disabled ? 0.4f : 1.0f;
    g_fade.m[3][3] = transparency > 0 ? base * float(100 - transparency) / 100.0f : base;
    attributes.SetColorMatrix(g_fade);
    return &attributes;
}

// The first four numbers are the target, the last four the source. The slicing functions rely on
// the check for empty sides: when the target is smaller than its margins, the middle piece comes
// out zero or negative and is simply left out.
void draw(CDrawGraphics *graphics, CDrawImage *image, int x, int y, int w, int h, int sx, int sy,
    int sw, int sh, const CDrawImageAttributes *attributes)
{
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return;
    graphics->DrawImage(image, QRect(x, y, w, h), QRect(sx, sy, sw, sh), attributes);
}

// A transparent bitmap of the size painted with the text smoothing; null when it cannot be had.
template <class Paint>
std::unique_ptr<CDrawImage> paintedBitmap(const QSize &size, bool antiAlias, const Paint &paint)
{
    // Null covers the failed allocation, so callers have to test the result before drawing it.
    auto bitmap = std::make_unique<CDrawImage>(size.width(), size.height());
    if (bitmap->IsNull())
        return nullptr;
    // Declared after the bitmap, so it is destroyed first. On return the pointer has already moved
    // to the caller, but the image itself stays where it is on the heap, so the graphics object
    // never refers to a dead one.
    CDrawGraphics offscreen(bitmap.get());
    offscreen.SetTextRenderingHint(
        antiAlias ? Draw::TextHintAntiAlias : Draw::TextHintSingleBitPerPixelGridFit);
    paint(offscreen);
    return bitmap;
}

void drawPart(CDrawGraphics *graphics, CDrawImage *bitmap, const QPoint &at, const QSize &part)
{
    graphics->DrawImage(bitmap, QPointF(at), QRectF(QPointF(), QSizeF(part)));
}

// Draws through a transparent bitmap of the size, then puts its part (0, 0, part) at the point.
template <class Paint>
void offscreenText(CDrawGraphics *graphics, const QSize &size, bool antiAlias, const QPoint &at,
    const QSize &part, const Paint &paint)
{
    // The bitmap lives for this one call; nothing is drawn when it could not be made.
    if (const std::unique_ptr<CDrawImage> bitmap = paintedBitmap(size, antiAlias, paint))
        drawPart(graphics, bitmap.get(), at, part);
}

// The last results of an expensive drawing step by what they depend on, the latest first.
// Shared by every window of the process, hence the lock.
template <class Key, class Value, size_t kEntries> class KeptResults
{
public:
    // The value kept for the key; made by make when missing, and not kept when make fails.
    // Runs under the lock, with use: laying text out is not safe on two threads at once.
    template <class Make, class Use> void With(Key key, const Make &make, const Use &use)
    {
        // QMutex is not recursive, so neither make nor use may come back to the same cache: that
        // would deadlock.
        QMutexLocker lock(&m_mutex);
        auto it = m_entries.begin();
        while (it != m_entries.end() && !(it->first == key))
            ++it;
        if (it != m_entries.end()) {
            // Splicing relinks the node without copying the value, and puts the hit at the front,
            // where use() reads it below. It also keeps the list in order of last use.
            m_entries.splice(m_entries.begin(), m_entries, it);
        } else {
            Value made;
            // When make fails, use is not called either, so the caller sees no result at all.
            if (!make(made))
                return;
            m_entries.emplace_front(std::move(key), std::move(made));
            // One entry is added at a time, so dropping one is enough. The last one is the entry
            // unused for longest.
            if (m_entries.size() > kEntries)
                m_entries.pop_back();
        }
        // The reference is good only until the lock is released; after that another thread may
        // evict the entry. A caller that needs the value later copies it inside use.
        use(m_entries.front().second);
    }

private:
    QMutex m_mutex;
    std::list<std::pair<Key, Value>> m_entries;
};

// The parts of a font that decide how a text looks, held by value so that an entry does not depend
// on the caller's font object staying alive. The unit belongs to the key because the same size
// number means different heights in different units.
struct FontKey
{
    QString text;
    QString family;
    double size;
    int style;
    int unit;

    FontKey(const QString &caption, const CDrawFont &font)
        : text(caption)
        , family(font.GetFamily())
        , size(font.GetSize())
        , style(font.GetStyle())
        , unit(int(font.GetUnit()))
    {
    }
    bool operator==(const FontKey &o) const
    {
        // Numbers are compared before strings, so most mismatches in the linear search end early.
        return size == o.size && style == o.style && unit == o.unit && text == o.text
            && family == o.family;
    }
};

// Captions drawn through DrawTextOffscreen, kept as drawn: laying a text out costs far more
// than putting its bitmap on the target, and a window repaints the same captions (and often
// shows several equal ones). Only solid brushes are kept; a gradient depends on its geometry.
struct CaptionKey
{
    // Whatever changes the painted pixels has to be a field here and in the comparison, or one
    // caption would be shown with the look of another. The target position is absent on purpose:
    // the same bitmap can be put anywhere.
    FontKey font;
    Draw::Argb colour;
    int flags;
    int alignment;
    int lineAlignment;
    int trimming;
    bool typographic;
    QSize size;
    bool antiAlias;

    bool operator==(const CaptionKey &o) const
    {
        return size == o.size && colour == o.colour && flags == o.flags && alignment == o.alignment
            && lineAlignment == o.lineAlignment && trimming == o.trimming
            && typographic == o.typographic && antiAlias == o.antiAlias && font == o.font;
    }
};
// None larger than a quarter of a megabyte is kept.
constexpr qint64 kLargestCaption = 256 * 1024;

// With 64 entries of at most 256 KB each, the pixels kept stay within 16 MB. The local static is
// built on first use, which the language makes safe across threads.
KeptResults<CaptionKey, std::unique_ptr<CDrawImage>, 64> &keptCaptions()
{
    static KeptResults<CaptionKey, std::unique_ptr<CDrawImage>, 64> kept;
    return kept;
}

// Text sizes by text, font and smoothing: a control that sizes itself to its caption measures
// it at every load, and a window shows the same captions many times.
struct SizeKey
{
    FontKey font;
    // The smoothing changes glyph widths, so sizes measured under different hints are kept apart.
    int hint;

    bool operator==(const SizeKey &o) const { return hint == o.hint && font == o.font; }
};

KeptResults<SizeKey, QRectF, 128> &keptSizes()
{
    static KeptResults<SizeKey, QRectF, 128> kept;
    return kept;
}

} // namespace

// Mode 1 shrinks each side to fit but never enlarges, from the top left corner; mode 2 fits the
// whole image inside, centred; mode 3 fills the target and crops the image evenly; other values
// stretch both sides freely.
void DrawImageStretched(CDrawGraphics *graphics, CDrawImage *bitmap, int left, int top, int right,
    int bottom, int stretchMode, int transparency, bool disabled)
{
    if (!graphics || !bitmap || bitmap->IsNull())
        return;
    int x = left;
    int y = top;
    int w = right - left;
    int h = bottom - top;
    // Nothing to fill; the arithmetic below would divide by the empty side.
    if (w <= 0 || h <= 0)
        return;
    const int iw = bitmap->GetWidth();
    const int ih = bitmap->GetHeight();
    int sx = 0;
    int sy = 0;
    int sw = iw;
    int sh = ih;
    // Cross products compare the two aspect ratios without division, and in 64 bits so that large
    // sides do not overflow. across < down means the image is narrower in proportion than the
    // target.
    const qint64 across = qint64(iw) * h;
    const qint64 down = qint64(ih) * w;
    switch (stretchMode) {
    case 1:
        w = qMin(w, iw);
        h = qMin(h, ih);
        break;
    case 2:
        if (across < down) {
            const int width = int(across / ih);
            x += (w - width) / 2;
            w = width;
        } else {
            // A 200 x 100 image in a 100 x 100 target: across is 20000, down 10000, so the height
            // becomes 10000 / 200 = 50 and y moves down by 25.
            const int height = int(down / iw);
            y += (h - height) / 2;
            h = height;
        }
        break;
    case 3:
        if (across < down) {
            sh = int(across / w);
            sy = (ih - sh) / 2;
        } else {
            // The same 200 x 100 image in a 100 x 100 target gives up its sides: sw is 10000 / 100
            // = 100 and sx is 50, so the middle half fills the target.
            sw = int(down / h);
            sx = (iw - sw) / 2;
        }
        break;
    default:
        break;
    }
    CDrawImageAttributes attributes;
    draw(graphics, bitmap, x, y, w, h, sx, sy, sw, sh, fade(attributes, transparency, disabled));
}

// Keeps the two ends at their own size along one axis and stretches what lies between; across the
// other axis everything is stretched to the target. Without sliced, or when the length already
// equals the image's, the image goes out in one piece.
void DrawImageThreePart(CDrawGraphics *graphics, CDrawImage *bitmap, int left, int top, int right,
    int bottom, int transparency, bool disabled, bool sliced, bool horizontal, int firstMargin,
    int lastMargin)
{
    if (!graphics || !bitmap || bitmap->IsNull())
        return;
    const int w = right - left;
    const int h = bottom - top;
    const int iw = bitmap->GetWidth();
    const int ih = bitmap->GetHeight();
    CDrawImageAttributes attributes;
    const CDrawImageAttributes *faded = fade(attributes, transparency, disabled);
    if (horizontal && w != iw && sliced) {
        if (firstMargin > 0)
            draw(graphics, bitmap, left, top, firstMargin, h, 0, 0, firstMargin, ih, faded);
        // For a 30 pixel wide image with margins of 10 and a target of 100, the 10 source pixels
        // in the middle cover 80.
        draw(graphics, bitmap, left + firstMargin, top, w - firstMargin - lastMargin, h,
            firstMargin, 0, iw - firstMargin - lastMargin, ih, faded);
        if (lastMargin > 0)
            draw(graphics, bitmap, right - lastMargin, top, lastMargin, h, iw - lastMargin, 0,
                lastMargin, ih, faded);
    } else if (!horizontal && h != ih && sliced) {
        if (firstMargin > 0)
            draw(graphics, bitmap, left, top, w, firstMargin, 0, 0, iw, firstMargin, faded);
        // With margins of 10, an image 100 high in a target 60 high gives a middle of 40 rows,
        // taken unscaled from source row 10 on; the last 10 rows still come from the image's
        // bottom.
        const int middle = h - firstMargin - lastMargin;
        // A taller image gives only as much of its middle as fits.
        const int sourceMiddle = ih < h ? ih - firstMargin - lastMargin : middle;
        draw(graphics, bitmap, left, top + firstMargin, w, middle, 0, firstMargin, iw, sourceMiddle,
            faded);
        if (lastMargin > 0)
            draw(graphics, bitmap, left, bottom - lastMargin, w, lastMargin, 0, ih - lastMargin, iw,
                lastMargin, faded);
    } else {
        draw(graphics, bitmap, left, top, w, h, 0, 0, iw, ih, faded);
    }
}

void DrawImageNineGrid(CDrawGraphics *graphics, CDrawImage *bitmap, int left, int top, int right,
    int bottom, int transparency, bool disabled, int cornerWidth, int cornerHeight)
{
    if (!graphics || !bitmap || bitmap->IsNull())
        return;
    const int w = right - left;
    const int h = bottom - top;
    const int iw = bitmap->GetWidth();
    const int ih = bitmap->GetHeight();
    const int cw = cornerWidth;
    const int ch = cornerHeight;
    CDrawImageAttributes attributes;
    const CDrawImageAttributes *faded = fade(attributes, transparency, disabled);
    // A target of the image's own proportions is scaled as a whole, corners included: a 20 x 20
    // image on 40 x 40 is not sliced. On 50 x 30 with corners of 5 it is, and its 10 x 10 centre
    // covers 40 x 20. If just one corner side is 0, slicing goes on and draw() drops the empty
    // pieces.
    if ((cw == 0 && ch == 0) || qint64(ih) * w == qint64(iw) * h) {
        draw(graphics, bitmap, left, top, w, h, 0, 0, iw, ih, faded);
        return;
    }
    // Corners.
    draw(graphics, bitmap, left, top, cw, ch, 0, 0, cw, ch, faded);
    draw(graphics, bitmap, right - cw, top, cw, ch, iw - cw, 0, cw, ch, faded);
    draw(graphics, bitmap, left, bottom - ch, cw, ch, 0, ih - ch, cw, ch, faded);
    draw(graphics, bitmap, right - cw, bottom - ch, cw, ch, iw - cw, ih - ch, cw, ch, faded);
    // Edges.
    draw(graphics, bitmap, left + cw, top, w - 2 * cw, ch, cw, 0, iw - 2 * cw, ch, faded);
    draw(graphics, bitmap, left + cw, bottom - ch, w - 2 * cw, ch, cw, ih - ch, iw - 2 * cw, ch,
        faded);
    draw(graphics, bitmap, left, top + ch, cw, h - 2 * ch, 0, ch, cw, ih - 2 * ch, faded);
    draw(graphics, bitmap, right - cw, top + ch, cw, h - 2 * ch, iw - cw, ch, cw, ih - 2 * ch,
        faded);
    // Centre.
    draw(graphics, bitmap, left + cw, top + ch, w - 2 * cw, h - 2 * ch, cw, ch, iw - 2 * cw,
        ih - 2 * ch, faded);
}

// Unlike the other nine-part drawing, edges and centre are not scaled from the whole strip between
// the margins: each is spread from a sample one pixel thick along the stretched direction. Detail
// in the image's middle is therefore not shown. There is no fade here, and positions may be
// fractional.
void DrawImageNineGridSampled(CDrawGraphics *graphics, const QRectF &rect, CDrawImage *image,
    int leftMargin, int rightMargin, int topMargin, int bottomMargin)
{
    if (!graphics || !image || image->IsNull())
        return;
    const double x = rect.left();
    const double y = rect.top();
    const double w = rect.width();
    const double h = rect.height();
    const double l = leftMargin;
    const double r = rightMargin;
    const double t = topMargin;
    const double b = bottomMargin;
    const double iw = image->GetWidth();
    const double ih = image->GetHeight();
    const auto piece = [&](double dx, double dy, double dw, double dh, double sx, double sy,
                           double sw, double sh) {
        if (dw > 0 && dh > 0 && sw > 0 && sh > 0)
            graphics->DrawImage(image, QRectF(dx, dy, dw, dh), QRectF(sx, sy, sw, sh));
    };
    piece(x, y, l, t, 0, 0, l, t);
    piece(x + w - r, y, r, t, iw - r, 0, r, t);
    piece(x, y + h - b, l, b, 0, ih - b, l, b);
    piece(x + w - r, y + h - b, r, b, iw - r, ih - b, r, b);
    // With left and right margins of 4 and a target 100 wide, source column 5 alone fills the 92
    // pixels between the corners.
    piece(x + l, y, w - l - r, t, l + 1, 0, 1, t);
    piece(x + l, y + h - b, w - l - r, b, l + 1, ih - b, 1, b);
    piece(x, y + t, l, h - t - b, 0, t + 1, l, 1);
    piece(x + w - r, y + t, r, h - t - b, iw - r, t + 1, r, 1);
    piece(x + l, y + t, w - l - r, h - t - b, l + 1, t + 1, 1, 1);
}

void DrawImageSupersampled(CDrawGraphics *graphics, CDrawImage *bitmap, int left, int top,
    int right, int bottom, int stretchMode, int transparency, bool disabled,
    const CDrawPath *clipPath)
{
    if (!graphics || !bitmap || bitmap->IsNull())
        return;
    const int w = right - left;
    const int h = bottom - top;
    // Nine times the target's pixels are allocated for each call, and nothing is kept between
    // calls.
    CDrawImage large(3 * w, 3 * h);
    if (large.IsNull())
        return;
    {
        CDrawGraphics big(&large);
        big.SetSmoothingMode(Draw::SmoothingAntiAlias);
        big.SetInterpolationMode(Draw::InterpolationHighQualityBicubic);
        // Lets the drawing below go on in target-sized units while it lands on the threefold
        // bitmap.
        big.SetTransform(QTransform(3, 0, 0, 3, -3, -3));
        if (clipPath)
            big.SetClip(*clipPath, Draw::CombineReplace);
        // The fade is applied here, so the final copy takes no attributes; applying it there too
        // would fade the image twice.
        DrawImageStretched(&big, bitmap, 0, 0, w, h, stretchMode, transparency, disabled);
    }
    graphics->DrawImage(&large, QRectF(left, top, w, h), QRectF(0, 0, 3 * w, 3 * h));
}

// The glow's softness comes from painting the silhouette at a fifth of the size and enlarging it
// again. The silhouette is in the image's own pixels and is not fitted to width and height, so
// these should match the image.
void DrawImageGlow(CDrawGraphics *graphics, int x, int y, int width, int height, CDrawImage *image,
    Draw::Argb color, double penWidth)
{
    if (!graphics || !image || image->IsNull())
        return;
    // Integer division: a width of 52 gives a bitmap 10 pixels wide, which is then stretched over
    // all 52.
    CDrawImage small(width / 5, height / 5);
    if (!small.IsNull()) {
        CDrawGraphics halo(&small);
        halo.SetTransform(QTransform(0.2, 0, 0, 0.2, -0.2, -0.2));
        halo.SetSmoothingMode(Draw::SmoothingAntiAlias);
        halo.SetInterpolationMode(Draw::InterpolationHighQualityBicubic);
        const std::unique_ptr<CDrawPath> silhouette = CreatePathFromImage(image);
        const CDrawPen pen(color, penWidth);
        const CDrawBrush brush(color);
        // The outline in the same colour widens the shape past the image's edge, so that the halo
        // shows around it; penWidth is measured before the shrinking.
        halo.DrawPath(&pen, silhouette.get());
        halo.FillPath(&brush, silhouette.get());
        graphics->DrawImage(&small, QRectF(x, y, width, height));
    }
    // Runs even when the small bitmap could not be made. A caller with a transform of its own has
    // to set it again afterwards.
    graphics->ResetTransform();
}

void DrawTextOffscreen(CDrawGraphics *graphics, const QString &text, int left, int top, int right,
    int bottom, const CDrawFont *font, const CDrawBrush *brush, const CDrawStringFormat *format,
    const QSize *size, bool antiAlias)
{
    if (!graphics)
        return;
    // An explicit size sets the area the text is laid out and aligned in, while the target
    // rectangle still decides how much of the result is copied, from its top left corner.
    const QSize bitmapSize = size ? *size : QSize(right - left, bottom - top);
    const auto paint = [&](CDrawGraphics &offscreen) {
        offscreen.DrawString(text, font, QRectF(QPointF(), bitmapSize), format, brush);
    };
    const QPoint at(left, top);
    const QSize part(right - left, bottom - top);
    // These cases are painted afresh on each call. At four bytes a pixel the limit is 65536
    // pixels: a 512 x 128 caption is just kept, a 512 x 129 one is not. The null checks must come
    // first, as the key below reads both the font and the brush.
    if (!font || !brush || !brush->IsSolid() || text.isEmpty() || bitmapSize.isEmpty()
        || qint64(bitmapSize.width()) * bitmapSize.height() * 4 > kLargestCaption) {
        offscreenText(graphics, bitmapSize, antiAlias, at, part, paint);
        return;
    }
    const CDrawStringFormat plain;
    // A null format gets the key of a default one, so both share an entry.
    const CDrawStringFormat &f = format ? *format : plain;
    CaptionKey key { FontKey(text, *font), brush->GetColor(), f.GetFlags(), int(f.GetAlignment()),
        int(f.GetLineAlignment()), int(f.GetTrimming()), f.IsTypographic(), bitmapSize, antiAlias };
    keptCaptions().With(
        std::move(key),
        [&](std::unique_ptr<CDrawImage> &bitmap) {
            // Both lambdas capture by reference, which works because With() runs them before it
            // returns.
            bitmap = paintedBitmap(bitmapSize, antiAlias, paint);
            return bitmap != nullptr;
        },
        [&](const std::unique_ptr<CDrawImage> &bitmap) {
            drawPart(graphics, bitmap.get(), at, part);
        });
}

void DrawFormattedTextOffscreen(CDrawGraphics *graphics, const QString &text, const SkinRect &rect,
    double fontSize, const QString &fontFamily, int style, Draw::Argb color, bool antiAlias)
{
    if (!graphics)
        return;
    const QSize size(rect.Width(), rect.Height());
    // Goes past the caption cache: the markup is laid out again on each call.
    offscreenText(graphics, size, antiAlias, QPoint(rect.left, rect.top), size,
        [&](CDrawGraphics &offscreen) {
            // The bitmap has its own origin, so the text is laid out in the rectangle's size,
            // without its offset.
            SkinRect inside;
            inside.right = rect.Width();
            inside.bottom = rect.Height();
            DrawFormattedText(
                &offscreen, text, -1, fontFamily, fontSize, color, style, true, &inside, false);
        });
}

void DrawGlowText(CDrawGraphics *graphics, int x, int y, int width, int height, const QString &text,
    const QString &fontFamily, double fontSize, int fontStyle, Draw::Argb color, int blur)
{
    // A blur below 1 has no size to shrink to.
    if (!graphics || blur < 1)
        return;
    // A larger blur means a smaller bitmap and so a softer result: 100 x 40 with a blur of 4 is
    // painted on 25 x 10 and enlarged back.
    CDrawImage small(width / blur, height / blur);
    if (small.IsNull())
        return;
    {
        CDrawGraphics halo(&small);
        halo.SetSmoothingMode(Draw::SmoothingAntiAlias);
        const double scale = 1.01 / blur;
        halo.SetTransform(QTransform(scale, 0, 0, scale, -1.0 / blur, -1.0 / blur));
        CDrawPath path;
        // The bold flag is added whatever style was asked for, giving the halo more body than the
        // text it surrounds. The size is scaled as well: 12 goes in as 16. blur / 2 is an integer
        // division, so a blur of 5 moves the text down by 2.
        path.AddString(text, fontFamily, fontStyle | Draw::FontBold, fontSize * 4 / 3,
            QRectF(0, blur / 2, 0, 0), nullptr);
        const CDrawBrush brush(color);
        halo.FillPath(&brush, &path);
    }
    // Both modes stay set on the caller's graphics after the return.
    graphics->SetSmoothingMode(Draw::SmoothingAntiAlias);
    graphics->SetInterpolationMode(Draw::InterpolationHighQualityBicubic);
    graphics->DrawImage(&small, QRectF(x, y, width, height));
}

QSize MeasureText(CDrawGraphics *graphics, const QString &text, int length, const CDrawFont *font,
    double extraWidth)
{
    // A default QSize is invalid, with both sides -1, which tells this case from a measured empty
    // text.
    if (!graphics || !font)
        return QSize();
    // A negative length, or one past the end, means the whole text. The cut comes before the
    // lookup, so the key holds exactly what is measured.
    const QString part = length < 0 || length > text.size() ? text : text.left(length);
    QRectF box;
    keptSizes().With(
        SizeKey { FontKey(part, *font), graphics->GetTextRenderingHint() },
        [&](QRectF &made) {
            made = graphics->MeasureString(part, font, QRectF(), nullptr);
            return true;
        },
        [&](const QRectF &kept) { box = kept; });
    // The extra width is added outside the cache, so one entry serves any value of it. The sum is
    // truncated, not rounded: 41.7 + 4.5 gives 46.
    return QSize(int(extraWidth + box.width()), int(box.height()));
}

QSize MeasureTextString(
    CDrawGraphics *graphics, const QString &text, const CDrawFont *font, double extraWidth)
{
    return MeasureText(graphics, text, -1, font, extraWidth);
}

// Takes the top left pixel as the background and builds the shape from all pixels that differ from
// it. The caller owns the path; it is empty when no pixel differs.
std::unique_ptr<CDrawPath> CreatePathFromImage(CDrawImage *image)
{
    if (!image || image->IsNull())
        return nullptr;
    auto path = std::make_unique<CDrawPath>();
    // Starts opaque, so if the pixel cannot be read and the value is left alone, the whole
    // rectangle is returned.
    Draw::Argb key = 0xFF000000;
    image->GetPixel(0, 0, &key);
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    // Alpha is the top byte, so this holds for a corner alpha of 251 or more: such an image counts
    // as having no transparent background, whatever its colours.
    if (key >= 0xFB000000u) {
        path->AddRectangle(QRectF(0, 0, w, h));
        return path;
    }
    // Compared premultiplied, as the pixels are kept: every transparent pixel is the same.
    const QImage &pixels = image->Pixels();
    const QRgb stored = pixels.pixel(0, 0);
    for (int y = 0; y < h; ++y) {
        // Reading the line as QRgb needs an image stored with 32 bits a pixel.
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        int x = 0;
        while (x < w) {
            if (line[x] == stored) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && line[x] != stored)
                ++x;
            // Each run becomes a rectangle one pixel high: if pixels 3 to 7 of row 2 differ, it is
            // (3, 2, 5, 1). Runs keep the path far smaller than one rectangle for each pixel
            // would.
            path->AddRectangle(QRectF(start, y, x - start, 1));
        }
    }
    return path;
}

// A negative delta darkens. Channels are clamped one by one, so none spills into its neighbour,
// though the hue can shift at the limits: 0x80F01020 with a delta of 32 gives 0x80FF3040, alpha
// unchanged.
Draw::Argb LightenColor(Draw::Argb argb, int delta)
{
    const auto channel = [delta](int value) { return quint32(qBound(0, value + delta, 255)); };
    return (argb & 0xFF000000u) | (channel(qRed(argb)) << 16) | (channel(qGreen(argb)) << 8)
        | channel(qBlue(argb));
}
