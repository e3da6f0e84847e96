/*
 * Draws shapes, images and text through the one painter that an image shares among all its users.
 * Each drawing call checks its arguments, then calls prepare(), which puts this object's clip,
 * transform, hints and compositing mode on that painter, and only then draws in world coordinates.
 * Nothing may be assumed about the painter between calls, since another graphics object may have
 * used it. Clips are mapped through the world transform when set, while the device context's
 * origin and clip are read afresh at each call.
 */
#include "platform/draw/CDrawGraphics.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawImageAttributes.h"
#include "platform/draw/CDrawPath.h"
#include "platform/draw/CDrawPen.h"
#include "platform/draw/CDrawText.h"

#include <QPainter>

namespace {

// The rectangle a path of one axis-aligned rectangle outlines, so that it clips fast.
bool asRect(const QPainterPath &path, QRectF *rect)
{
    // A closed rectangle has five elements: the start, three corners and the start again.
    if (path.elementCount() != 5)
        return false;
    const QPointF a = path.elementAt(0), b = path.elementAt(1), c = path.elementAt(2),
                  d = path.elementAt(3), e = path.elementAt(4);
    if (a != e)
        return false;
    // The first edge may run along x or along y, depending on the direction of drawing. (0,0),
    // (10,0), (10,5), (0,5), (0,0) passes as across; a and c are then opposite corners.
    const bool across = a.y() == b.y() && b.x() == c.x() && c.y() == d.y() && d.x() == a.x();
    const bool down = a.x() == b.x() && b.y() == c.y() && c.x() == d.x() && d.y() == a.y();
    if (!across && !down)
        return false;
    *rect = QRectF(a, c).normalized();
    return true;
}

bool highQuality(int interpolation)
{
    return interpolation == Draw::InterpolationHighQuality
        || interpolation == Draw::InterpolationHighQualityBilinear
        || interpolation == Draw::InterpolationHighQualityBicubic;
}

bool antiAliasedText(int hint)
{
    return hint != Draw::TextHintSingleBitPerPixelGridFit
        && hint != Draw::TextHintSingleBitPerPixel;
}

bool holdsAll(const QRegion &region, const CDrawImage *image)
{
    // Several rectangles that together cover the picture still count as clipping, which costs time
    // but draws the same.
    return region.rectCount() == 1
        && region.boundingRect().contains(QRect(QPoint(), image->GetSize()));
}

} // namespace

CDrawGraphics::CDrawGraphics(CDrawImage *image)
    : m_image(image)
{
}

CDrawGraphics::CDrawGraphics(CDrawDC *dc)
    : m_dc(dc)
{
}

Draw::Status CDrawGraphics::GetLastStatus()
{
    // Reading clears the status. A successful call does not, so an earlier failure stays until it
    // is read or a later one overwrites it.
    const Draw::Status status = m_status;
    m_status = Draw::Ok;
    return status;
}

CDrawImage *CDrawGraphics::GetTarget() const
{
    // Asked anew each time, so a bitmap newly selected into the device context is drawn into from
    // the next call on.
    return m_dc ? m_dc->GetBitmap() : m_image;
}

QPoint CDrawGraphics::origin() const
{
    return m_dc ? m_dc->GetViewportOrg() : QPoint();
}

// Returns the target's shared painter set up for this object, or null with WrongState recorded.
// Pen, brush and font are not set here: a caller that depends on them must set them itself.
// Callers may change the transform, clip or mode afterwards, as the next prepare() sets them
// again.
QPainter *CDrawGraphics::prepare()
{
    CDrawImage *target = GetTarget();
    QPainter *painter = target ? target->SharedPainter() : nullptr;
    if (!painter) {
        fail(Draw::WrongState);
        return nullptr;
    }
    const QTransform device = QTransform::fromTranslate(origin().x(), origin().y());
    // The device context's clip region lies in device coordinates, below the graphics' own. One
    // that holds the whole picture clips nothing, and setting a region up costs more than most
    // of the drawings made through it.
    const bool dcClip = m_dc && m_dc->HasClip() && !holdsAll(m_dc->GetClipRegion(), target);
    if (dcClip) {
        // setClipRegion reads its region through the painter's transform, so a leftover one would
        // shift the clip.
        painter->resetTransform();
        painter->setClipRegion(m_dc->GetClipRegion());
    }
    // m_clip already went through the world transform in SetClip, so only the origin is applied
    // here. Using m_world as well would map it twice.
    painter->setTransform(device);
    if (m_clip.IsInfinite()) {
        // Removes a clip that the painter's previous user may have left.
        if (!dcClip)
            painter->setClipping(false);
    } else {
        // Intersecting keeps the device context's clip set above; replacing discards whatever the
        // previous user left.
        const Qt::ClipOperation operation = dcClip ? Qt::IntersectClip : Qt::ReplaceClip;
        const QPainterPath clip = m_clip.Path();
        QRectF rect;
        if (asRect(clip, &rect))
            painter->setClipRect(rect, operation);
        else
            painter->setClipPath(clip, operation);
    }
    // The world transform applies first, then the origin: with a scale of 2 and an origin of
    // (10,5), the point (3,4) lands on (16,13).
    painter->setTransform(m_world * device);
    // The painter is shared by every graphics on the image: only what differs is changed, as
    // each change makes the engine set its state up again.
    const QPainter::RenderHints ours
        = QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing;
    QPainter::RenderHints hints;
    hints.setFlag(QPainter::Antialiasing,
        m_smoothing == Draw::SmoothingAntiAlias || m_smoothing == Draw::SmoothingHighQuality);
    hints.setFlag(
        QPainter::SmoothPixmapTransform, m_interpolation != Draw::InterpolationNearestNeighbor);
    hints.setFlag(QPainter::TextAntialiasing, antiAliasedText(m_textHint));
    if ((painter->renderHints() & ours) != hints) {
        painter->setRenderHints(ours, false);
        painter->setRenderHints(hints, true);
    }
    const QPainter::CompositionMode mode = m_compositing == Draw::CompositingSourceCopy
        ? QPainter::CompositionMode_Source
        : QPainter::CompositionMode_SourceOver;
    if (painter->compositionMode() != mode)
        painter->setCompositionMode(mode);
    if (painter->opacity() != 1.0)
        painter->setOpacity(1.0);
    return painter;
}

void CDrawGraphics::SetClip(const QRectF &rect, Draw::CombineMode mode)
{
    CDrawPath path;
    path.AddRectangle(rect);
    SetClip(path, mode);
}

void CDrawGraphics::SetClip(const CDrawPath &path, Draw::CombineMode mode)
{
    // A copy is mapped, so the caller's path keeps its coordinates.
    CDrawPath mapped = path;
    mapped.Transform(m_world);
    m_clip.Combine(mapped, mode);
}

void CDrawGraphics::SetClip(const CDrawRegion &region, Draw::CombineMode mode)
{
    CDrawRegion mapped = region;
    mapped.Transform(m_world);
    m_clip.Combine(mapped, mode);
}

CDrawRegion CDrawGraphics::GetClip() const
{
    CDrawRegion clip = m_clip;
    // An infinite clip has no outline to map back.
    if (!clip.IsInfinite())
        clip.Transform(m_world.inverted());
    return clip;
}

QRectF CDrawGraphics::GetClipBounds() const
{
    // Under a rotation this is the box around the turned bounds, so it can be larger than the clip
    // itself. The device context's clip is not counted.
    return m_world.inverted().mapRect(m_clip.GetBounds());
}

void CDrawGraphics::Clear(Draw::Argb color)
{
    QPainter *painter = prepare();
    if (!painter)
        return;
    CDrawImage *target = GetTarget();
    // The rectangle below is in device pixels. The clip set by prepare() stays where it is on the
    // device when the transform is reset.
    painter->resetTransform();
    // Source mode replaces the alpha too, so a transparent colour erases instead of leaving the
    // pixels unchanged.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(QRect(QPoint(), target->GetSize()), QColor::fromRgba(color));
}

void CDrawGraphics::DrawImage(
    CDrawImage *image, const QRectF &dst, const QRectF &src, const CDrawImageAttributes *attributes)
{
    if (!image || image->IsNull()) {
        fail(Draw::InvalidParameter);
        return;
    }
    // Empty or negative sizes draw nothing and record no failure.
    if (dst.width() <= 0 || dst.height() <= 0 || src.width() <= 0 || src.height() <= 0)
        return;
    // Drawing an image into itself reads it as it was before.
    const QImage pixels = image == GetTarget() ? image->Pixels().copy() : image->Pixels();
    QRectF target = dst;
    QRectF source = src.intersected(QRectF(pixels.rect()));
    if (source.isEmpty())
        return;
    // The target shrinks in step with the source, so the visible part keeps its place and scale. A
    // src of (-10,0) sized 20x20 stretched to (0,0) sized 40x40 becomes source (0,0) sized 10x20
    // and target (20,0) sized 20x40.
    if (source != src) {
        const double sx = dst.width() / src.width();
        const double sy = dst.height() / src.height();
        target = QRectF(dst.left() + (source.left() - src.left()) * sx,
            dst.top() + (source.top() - src.top()) * sy, source.width() * sx, source.height() * sy);
    }
    // Must come after Pixels(), which ends the painter of the image it reads. When an image is
    // drawn into itself, a painter fetched earlier would already be gone.
    QPainter *painter = prepare();
    if (!painter)
        return;

    QImage piece;
    bool usePiece = false;
    const auto takePiece = [&](const QImage &from, const QRect &part) {
        piece = from;
        // Source now counts from the piece's corner and keeps its fraction: a left edge of 10.5 in
        // a part starting at 10 becomes 0.5.
        source.translate(-part.topLeft());
        usePiece = true;
    };
    if (attributes && attributes->HasColorMatrix()) {
        float scale = 1.0f;
        const bool alphaOnly = attributes->ColorMatrix().IsAlphaScale(&scale);
        if (alphaOnly && scale == 0.0f)
            return; // nothing would show
        // An alpha scale of exactly 1 changes nothing, so the pixels are used directly.
        if (!alphaOnly || scale != 1.0f) {
            // Per pixel, so that the alpha is exactly what the matrix says.
            const QRect part = source.toAlignedRect();
            takePiece(attributes->Apply(pixels, part), part);
        }
    }
    const bool smooth = m_interpolation != Draw::InterpolationNearestNeighbor;
    const QTransform &toDevice = painter->transform();
    // The world transform can stretch too, so scaling is judged by the size on the device, not by
    // dst.
    const QRectF onDevice = toDevice.mapRect(target);
    const bool scaled = qAbs(onDevice.width() - source.width()) > 1e-9
        || qAbs(onDevice.height() - source.height()) > 1e-9;
    // A stretched part is sampled from its own pixels only: the pixels around it in the image
    // must not bleed into its edges.
    if (smooth && scaled && !usePiece && source != QRectF(pixels.rect())) {
        const QRect part = source.toAlignedRect();
        takePiece(pixels.copy(part), part);
    }
    // Shrinking to half or less averages the pixels instead of picking a few of them (with the
    // high-quality modes from two thirds on).
    const double shrinkFrom = highQuality(m_interpolation) ? 1.5 : 2.0;
    // One axis is enough to trigger this. Going from 90 to 60 pixels qualifies in the high-quality
    // modes (60 * 1.5 = 90) but not otherwise (60 * 2 = 120). Rotated or sheared drawings are left
    // to the painter, and the minimum of 1 keeps the rounded size from becoming zero.
    if (smooth && toDevice.type() <= QTransform::TxScale
        && (onDevice.width() * shrinkFrom <= source.width()
            || onDevice.height() * shrinkFrom <= source.height())
        && onDevice.width() >= 1 && onDevice.height() >= 1) {
        const QImage &from = usePiece ? piece : pixels;
        const QImage shrunk = from.copy(source.toAlignedRect())
                                  .scaled(qRound(onDevice.width()), qRound(onDevice.height()),
                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Assigned only now because from may refer to piece.
        piece = shrunk;
        source = QRectF(shrunk.rect());
        usePiece = true;
    }
    painter->drawImage(target, usePiece ? piece : pixels, source);
}

void CDrawGraphics::DrawImage(CDrawImage *image, const QRectF &dst)
{
    // Checked here as well, since GetSize() is called before the full overload can test the
    // pointer.
    if (!image || image->IsNull()) {
        fail(Draw::InvalidParameter);
        return;
    }
    DrawImage(image, dst, QRectF(QPointF(), image->GetSize()));
}

void CDrawGraphics::DrawImage(CDrawImage *image, const QPointF &at)
{
    if (!image || image->IsNull()) {
        fail(Draw::InvalidParameter);
        return;
    }
    DrawImage(image, QRectF(at, image->GetSize()), QRectF(QPointF(), image->GetSize()));
}

void CDrawGraphics::DrawImage(CDrawImage *image, const QPointF &at, const QRectF &src)
{
    DrawImage(image, QRectF(at, src.size()), src);
}

void CDrawGraphics::DrawLine(const CDrawPen *pen, const QPointF &from, const QPointF &to)
{
    if (!pen)
        return fail(Draw::InvalidParameter);
    if (QPainter *painter = prepare()) {
        painter->setPen(pen->QtPen());
        painter->drawLine(from, to);
    }
}

void CDrawGraphics::DrawRectangle(const CDrawPen *pen, const QRectF &rect)
{
    if (!pen)
        return fail(Draw::InvalidParameter);
    if (QPainter *painter = prepare()) {
        painter->setPen(pen->QtPen());
        // The shared painter may still hold a brush, which would fill the outline.
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect);
    }
}

void CDrawGraphics::DrawEllipse(const CDrawPen *pen, const QRectF &rect)
{
    if (!pen)
        return fail(Draw::InvalidParameter);
    if (QPainter *painter = prepare()) {
        painter->setPen(pen->QtPen());
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(rect);
    }
}

void CDrawGraphics::DrawPolygon(const CDrawPen *pen, const QPolygonF &points)
{
    if (!pen)
        return fail(Draw::InvalidParameter);
    if (QPainter *painter = prepare()) {
        painter->setPen(pen->QtPen());
        painter->setBrush(Qt::NoBrush);
        painter->drawPolygon(points);
    }
}

void CDrawGraphics::DrawPath(const CDrawPen *pen, const CDrawPath *path)
{
    if (!pen || !path)
        return fail(Draw::InvalidParameter);
    if (QPainter *painter = prepare())
        painter->strokePath(path->Path(), pen->QtPen());
}

void CDrawGraphics::FillRectangle(const CDrawBrush *brush, const QRectF &rect)
{
    if (!brush)
        return fail(Draw::InvalidParameter);
    if (QPainter *painter = prepare())
        painter->fillRect(rect, brush->QtBrush());
}

void CDrawGraphics::FillEllipse(const CDrawBrush *brush, const QRectF &rect)
{
    CDrawPath path;
    path.AddEllipse(rect);
    // FillPath also reports a null brush.
    FillPath(brush, &path);
}

void CDrawGraphics::FillPolygon(const CDrawBrush *brush, const QPolygonF &points)
{
    CDrawPath path;
    path.AddPolygon(points);
    FillPath(brush, &path);
}

void CDrawGraphics::FillPath(const CDrawBrush *brush, const CDrawPath *path)
{
    if (!brush || !path)
        return fail(Draw::InvalidParameter);
    if (QPainter *painter = prepare())
        painter->fillPath(path->Path(), brush->QtBrush());
}

void CDrawGraphics::FillRegion(const CDrawBrush *brush, const CDrawRegion *region)
{
    if (!brush || !region)
        return fail(Draw::InvalidParameter);
    QPainter *painter = prepare();
    if (!painter)
        return;
    // The clip survives the transform reset, so filling the whole picture in device pixels reaches
    // exactly what it lets through.
    if (region->IsInfinite()) {
        // Everywhere the clip lets through.
        painter->resetTransform();
        painter->fillRect(QRect(QPoint(), GetTarget()->GetSize()), brush->QtBrush());
        return;
    }
    painter->fillPath(region->Path(), brush->QtBrush());
}

void CDrawGraphics::DrawString(const QString &text, const CDrawFont *font, const QRectF &layout,
    const CDrawStringFormat *format, const CDrawBrush *brush)
{
    if (!font || !brush)
        return fail(Draw::InvalidParameter);
    if (text.isEmpty())
        return;
    QPainter *painter = prepare();
    if (!painter)
        return;
    // MeasureString picks the font by the same hint, so measured and drawn text agree.
    const QFont &qt = font->QtFont(antiAliasedText(m_textHint));
    const CDrawText::Layout laid = CDrawText::Lay(text, qt, font->GetEmPixels(), layout, format);
    // This narrows the clip for this call only; the next prepare() sets it up again.
    if (CDrawText::Clips(layout, format))
        painter->setClipRect(layout, Qt::IntersectClip);
    painter->setFont(qt);
    // Qt colours text with the pen, so the brush is passed through one.
    painter->setPen(QPen(brush->QtBrush(), 0));
    for (const CDrawText::Line &line : laid.lines)
        painter->drawText(line.baseline, line.text);
}

QRectF CDrawGraphics::MeasureString(const QString &text, const CDrawFont *font,
    const QRectF &layout, const CDrawStringFormat *format)
{
    if (!font) {
        fail(Draw::InvalidParameter);
        return QRectF();
    }
    // Needs no painter, so text can be measured even without a target.
    return CDrawText::Lay(
        text, font->QtFont(antiAliasedText(m_textHint)), font->GetEmPixels(), layout, format)
        .bounds;
}
