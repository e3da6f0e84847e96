#pragma once

#include "platform/draw/DrawTypes.h"

#include <QPainterPath>
#include <QRectF>

class CDrawPath;

// An area for clipping and filling: infinite, empty, or the combination of rectangles and
// paths.
class CDrawRegion
{
public:
    // An infinite region.
    CDrawRegion();
    explicit CDrawRegion(const QRectF &rect);
    explicit CDrawRegion(const CDrawPath &path);

    void MakeInfinite();
    void MakeEmpty();
    Draw::Status Combine(const QRectF &rect, Draw::CombineMode mode);
    Draw::Status Combine(const CDrawPath &path, Draw::CombineMode mode);
    Draw::Status Combine(const CDrawRegion &region, Draw::CombineMode mode);
    void Translate(double dx, double dy);
    void Transform(const QTransform &matrix);

    bool IsInfinite() const { return m_infinite; }
    bool IsEmpty() const { return !m_infinite && m_path.isEmpty(); }
    bool IsVisible(const QPointF &point) const;
    QRectF GetBounds() const;
    // The area as a path (a very large rectangle when infinite).
    QPainterPath Path() const;

private:
    Draw::Status combine(const QPainterPath &other, bool otherInfinite, Draw::CombineMode mode);

    QPainterPath m_path;
    bool m_infinite = true;
};
