#pragma once

#include "platform/draw/DrawTypes.h"

#include <QPen>

// What outlines are drawn with: a colour and a width in pixels, flat ends and mitred corners.
class CDrawPen
{
public:
    explicit CDrawPen(Draw::Argb color, double width = 1.0)
        : m_color(color)
        , m_width(width)
    {
    }

    Draw::Argb GetColor() const { return m_color; }
    double GetWidth() const { return m_width; }
    QPen QtPen() const
    {
        QPen pen(QColor::fromRgba(m_color), m_width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        return pen;
    }

private:
    Draw::Argb m_color;
    double m_width;
};
