/*
 * Collects figures in one QPainterPath, with m_open telling whether the next line or arc continues
 * the current figure or begins another. Lines and arcs raise the flag; adding a closed shape, a
 * path or a text lowers it, as do starting, closing and resetting. The fill mode is held both in
 * m_mode and in the path, and the two have to change together.
 */
#include "platform/draw/CDrawPath.h"

#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawText.h"

namespace {

Qt::FillRule rule(Draw::FillMode mode)
{
    return mode == Draw::FillWinding ? Qt::WindingFill : Qt::OddEvenFill;
}

} // namespace

CDrawPath::CDrawPath(Draw::FillMode mode)
    : m_mode(mode)
{
    m_path.setFillRule(rule(mode));
}

void CDrawPath::SetFillMode(Draw::FillMode mode)
{
    m_mode = mode;
    m_path.setFillRule(rule(mode));
}

// In an open figure the gap to the new line is bridged: after (0,0)-(10,0), adding (10,5)-(0,5)
// also draws the edge (10,0)-(10,5).
void CDrawPath::AddLine(const QPointF &from, const QPointF &to)
{
    if (m_open)
        m_path.lineTo(from);
    else
        m_path.moveTo(from);
    m_path.lineTo(to);
    m_open = true;
}

void CDrawPath::AddRectangle(const QRectF &rect)
{
    m_path.addRect(rect);
    m_open = false;
}

void CDrawPath::AddPolygon(const QPolygonF &points)
{
    // Too few points add nothing, and a figure that was open stays open.
    if (points.size() < 2)
        return;
    m_path.addPolygon(points);
    m_path.closeSubpath();
    m_open = false;
}

void CDrawPath::AddEllipse(const QRectF &rect)
{
    m_path.addEllipse(rect);
    m_open = false;
}

void CDrawPath::AddArc(const QRectF &rect, double startAngle, double sweepAngle)
{
    // Qt turns counter-clockwise; the callers' angles turn clockwise (y grows downwards).
    QPainterPath arc;
    // The arc is built separately so that its first point is known before joining. A start of 90
    // degrees becomes -90 for Qt, the bottom of the ellipse.
    arc.arcMoveTo(rect, -startAngle);
    arc.arcTo(rect, -startAngle, -sweepAngle);
    if (m_open)
        m_path.lineTo(arc.elementAt(0));
    else
        m_path.moveTo(arc.elementAt(0));
    m_path.connectPath(arc);
    m_open = true;
}

void CDrawPath::AddPath(const CDrawPath &other)
{
    m_path.addPath(other.m_path);
    m_open = false;
}

Draw::Status CDrawPath::AddString(const QString &text, const QString &family, int style,
    double emSize, const QRectF &layout, const CDrawStringFormat *format)
{
    if (emSize <= 0)
        return Draw::InvalidParameter;
    const CDrawFont font(family, emSize, style, Draw::UnitPixel);
    // Layout and outlines share this device-bound font, so the glyphs fit the baselines that Lay
    // returns.
    const QFont qt(font.QtFont(), CDrawText::Device());
    for (const CDrawText::Line &line :
        CDrawText::Lay(text, qt, font.GetEmPixels(), layout, format).lines)
        m_path.addText(line.baseline, qt, line.text);
    m_open = false;
    return Draw::Ok;
}

void CDrawPath::StartFigure()
{
    m_open = false;
}

void CDrawPath::CloseFigure()
{
    if (m_open)
        m_path.closeSubpath();
    m_open = false;
}

void CDrawPath::Reset()
{
    m_path = QPainterPath();
    // A new QPainterPath starts with the odd-even rule, so the kept mode is applied again.
    m_path.setFillRule(rule(m_mode));
    m_open = false;
}

void CDrawPath::Transform(const QTransform &matrix)
{
    m_path = matrix.map(m_path);
}
