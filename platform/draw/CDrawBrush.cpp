/*
 * Keeps a ready QBrush together with the colour and the solid flag that describe it. Constructors
 * go through SetColor or setGradient, which set all three members together so that they can't
 * disagree.
 */
#include "platform/draw/CDrawBrush.h"

#include <QLinearGradient>

CDrawBrush::CDrawBrush(Draw::Argb color)
{
    SetColor(color);
}

CDrawBrush::CDrawBrush(
    const QRectF &rect, Draw::Argb from, Draw::Argb to, Draw::LinearGradientMode mode)
{
    switch (mode) {
    case Draw::GradientVertical:
        setGradient(rect.topLeft(), rect.bottomLeft(), from, to);
        break;
    case Draw::GradientForwardDiagonal:
        setGradient(rect.topLeft(), rect.bottomRight(), from, to);
        break;
    case Draw::GradientBackwardDiagonal:
        setGradient(rect.topRight(), rect.bottomLeft(), from, to);
        break;
    case Draw::GradientHorizontal:
    // An unknown mode is treated as horizontal: a rectangle at (0, 0) of 100 by 20 runs from (0,
    // 0) to (100, 0).
    default:
        setGradient(rect.topLeft(), rect.topRight(), from, to);
        break;
    }
}

CDrawBrush::CDrawBrush(const QPointF &start, const QPointF &end, Draw::Argb from, Draw::Argb to)
{
    setGradient(start, end, from, to);
}

// Also turns a gradient brush into a solid one.
void CDrawBrush::SetColor(Draw::Argb color)
{
    m_color = color;
    m_solid = true;
    m_brush = QBrush(QColor::fromRgba(color));
}

void CDrawBrush::setGradient(
    const QPointF &start, const QPointF &end, Draw::Argb from, Draw::Argb to)
{
    QLinearGradient gradient(start, end);
    gradient.setColorAt(0, QColor::fromRgba(from));
    gradient.setColorAt(1, QColor::fromRgba(to));
    // With a gradient from x = 0 to x = 100, x = 150 gets the colour of x = 50.
    gradient.setSpread(QGradient::RepeatSpread);
    m_brush = QBrush(gradient);
    // GetColor() reports the start colour for a gradient.
    m_color = from;
    m_solid = false;
}
