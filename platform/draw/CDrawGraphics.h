#pragma once

#include "platform/draw/CDrawRegion.h"
#include "platform/draw/DrawTypes.h"

#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>

class CDrawBrush;
class CDrawDC;
class CDrawFont;
class CDrawImage;
class CDrawImageAttributes;
class CDrawPath;
class CDrawPen;
class CDrawStringFormat;
class QPainter;

// Draws into an image, or into the bitmap of a device context through its viewport origin, with
// a state of its own: smoothing of shapes, interpolation of stretched images, the text rendering
// hint, the compositing mode, a world transform and a clip (kept in the coordinates it was set
// in, so a later transform does not move it). Several graphics objects and device contexts may
// draw into one image at a time. A failed call leaves the pixels as they were and records its
// status. UI thread only.
class CDrawGraphics
{
public:
    explicit CDrawGraphics(CDrawImage *image);
    explicit CDrawGraphics(CDrawDC *dc);
    CDrawGraphics(const CDrawGraphics &) = delete;
    CDrawGraphics &operator=(const CDrawGraphics &) = delete;

    // The status of the last call that failed, then Ok again.
    Draw::Status GetLastStatus();
    // The picture drawn into (the device context's current bitmap), or null.
    CDrawImage *GetTarget() const;

    void SetSmoothingMode(int mode) { m_smoothing = mode; }
    int GetSmoothingMode() const { return m_smoothing; }
    void SetInterpolationMode(int mode) { m_interpolation = mode; }
    int GetInterpolationMode() const { return m_interpolation; }
    void SetTextRenderingHint(int hint) { m_textHint = hint; }
    int GetTextRenderingHint() const { return m_textHint; }
    void SetCompositingMode(int mode) { m_compositing = mode; }
    int GetCompositingMode() const { return m_compositing; }

    void SetTransform(const QTransform &matrix) { m_world = matrix; }
    QTransform GetTransform() const { return m_world; }
    void ResetTransform() { m_world.reset(); }
    // Both apply before the current transform.
    void TranslateTransform(double dx, double dy) { m_world.translate(dx, dy); }
    void ScaleTransform(double sx, double sy) { m_world.scale(sx, sy); }
    // Degrees clockwise (y down), before the current transform.
    void RotateTransform(double degrees) { m_world.rotate(degrees); }

    // The shapes are taken through the current transform.
    void SetClip(const QRectF &rect, Draw::CombineMode mode = Draw::CombineReplace);
    void SetClip(const CDrawPath &path, Draw::CombineMode mode = Draw::CombineReplace);
    void SetClip(const CDrawRegion &region, Draw::CombineMode mode = Draw::CombineReplace);
    void IntersectClip(const QRectF &rect) { SetClip(rect, Draw::CombineIntersect); }
    void ResetClip() { m_clip.MakeInfinite(); }
    bool IsClipInfinite() const { return m_clip.IsInfinite(); }
    // The clip in the coordinates of the current transform.
    QRectF GetClipBounds() const;
    // The clip as a region in the coordinates of the current transform (SetClip takes it back).
    CDrawRegion GetClip() const;

    // Fills what the clip lets through with the colour, replacing what was there.
    void Clear(Draw::Argb color);

    // The part src of the image stretched into dst.
    void DrawImage(CDrawImage *image, const QRectF &dst, const QRectF &src,
        const CDrawImageAttributes *attributes = nullptr);
    void DrawImage(CDrawImage *image, const QRect &dst, const QRect &src,
        const CDrawImageAttributes *attributes = nullptr)
    {
        DrawImage(image, QRectF(dst), QRectF(src), attributes);
    }
    // The whole image stretched into dst.
    void DrawImage(CDrawImage *image, const QRectF &dst);
    // The whole image at its own size.
    void DrawImage(CDrawImage *image, const QPointF &at);
    // The part src of the image at its own size at the point.
    void DrawImage(CDrawImage *image, const QPointF &at, const QRectF &src);

    void DrawLine(const CDrawPen *pen, const QPointF &from, const QPointF &to);
    void DrawRectangle(const CDrawPen *pen, const QRectF &rect);
    void DrawEllipse(const CDrawPen *pen, const QRectF &rect);
    void DrawPolygon(const CDrawPen *pen, const QPolygonF &points);
    void DrawPath(const CDrawPen *pen, const CDrawPath *path);
    void FillRectangle(const CDrawBrush *brush, const QRectF &rect);
    void FillEllipse(const CDrawBrush *brush, const QRectF &rect);
    void FillPolygon(const CDrawBrush *brush, const QPolygonF &points);
    void FillPath(const CDrawBrush *brush, const CDrawPath *path);
    void FillRegion(const CDrawBrush *brush, const CDrawRegion *region);

    // The text laid out in the rectangle as the format says (no format: the default one).
    void DrawString(const QString &text, const CDrawFont *font, const QRectF &layout,
        const CDrawStringFormat *format, const CDrawBrush *brush);
    // The box the text takes when drawn so; its top-left is where the first line starts.
    QRectF MeasureString(const QString &text, const CDrawFont *font, const QRectF &layout,
        const CDrawStringFormat *format);

private:
    QPainter *prepare();
    QPoint origin() const;
    void fail(Draw::Status status) { m_status = status; }

    CDrawImage *m_image = nullptr;
    CDrawDC *m_dc = nullptr;
    QTransform m_world;
    CDrawRegion m_clip; // in the coordinates before the device context's origin
    int m_smoothing = Draw::SmoothingDefault;
    int m_interpolation = Draw::InterpolationDefault;
    int m_textHint = Draw::TextHintSystemDefault;
    int m_compositing = Draw::CompositingSourceOver;
    Draw::Status m_status = Draw::Ok;
};
