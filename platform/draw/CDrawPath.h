#pragma once

#include "platform/draw/DrawTypes.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>

class CDrawStringFormat;

// A shape made of figures: lines that continue the open figure, and closed rectangles,
// polygons, ellipses and the outlines of a text. Filled by the alternate (even-odd) or the
// winding rule.
class CDrawPath
{
public:
    explicit CDrawPath(Draw::FillMode mode = Draw::FillAlternate);

    Draw::FillMode GetFillMode() const { return m_mode; }
    void SetFillMode(Draw::FillMode mode);

    void AddLine(const QPointF &from, const QPointF &to);
    void AddRectangle(const QRectF &rect);
    void AddPolygon(const QPolygonF &points);
    void AddEllipse(const QRectF &rect);
    // An arc of the ellipse in the rectangle, angles in degrees clockwise from the x axis.
    void AddArc(const QRectF &rect, double startAngle, double sweepAngle);
    void AddPath(const CDrawPath &other);
    // The outlines of a text laid out as drawing would lay it out, with an em of emSize pixels,
    // from the layout rectangle's corner (a point gives a rectangle without size).
    Draw::Status AddString(const QString &text, const QString &family, int style, double emSize,
        const QRectF &layout, const CDrawStringFormat *format);
    void StartFigure();
    void CloseFigure();
    void Reset();
    void Transform(const QTransform &matrix);

    bool IsEmpty() const { return m_path.isEmpty(); }
    QRectF GetBounds() const { return m_path.boundingRect(); }
    bool IsVisible(const QPointF &point) const { return m_path.contains(point); }
    const QPainterPath &Path() const { return m_path; }

private:
    QPainterPath m_path;
    Draw::FillMode m_mode;
    bool m_open = false;
};
