#pragma once

#include "platform/draw/DrawTypes.h"

#include <QBrush>
#include <QPointF>
#include <QRectF>

// What a shape or a text is filled with: one colour, or a linear gradient between two colours
// that repeats beyond its two ends.
class CDrawBrush
{
public:
    // A solid brush.
    explicit CDrawBrush(Draw::Argb color);
    // A gradient over the rectangle in the direction of the mode.
    CDrawBrush(const QRectF &rect, Draw::Argb from, Draw::Argb to, Draw::LinearGradientMode mode);
    // A gradient from one point to the other.
    CDrawBrush(const QPointF &start, const QPointF &end, Draw::Argb from, Draw::Argb to);

    bool IsSolid() const { return m_solid; }
    Draw::Argb GetColor() const { return m_color; }
    void SetColor(Draw::Argb color);
    const QBrush &QtBrush() const { return m_brush; }

private:
    void setGradient(const QPointF &start, const QPointF &end, Draw::Argb from, Draw::Argb to);

    QBrush m_brush;
    Draw::Argb m_color = 0;
    bool m_solid = true;
};
