/*
 * Paints one figure into a box two pixels smaller than the client area, as an outline, in one
 * colour or as a gradient. For a gradient, each pair of neighbouring stops gives one band, and the
 * whole figure is filled once for each band with the clip set to it. The bands run downwards when
 * the start and end points differ by less than 2 in x, otherwise from left to right.
 */
#include "updater/skin/CxSkinShape.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawPath.h"
#include "platform/draw/CDrawPen.h"
#include "platform/draw/CDrawRegion.h"

#include <cstdlib>

QPoint CxSkinShape::pointAt(double fx, double fy)
{
    // Cut to whole pixels: half of a width of 101 gives 50. A later change of size does not move
    // the point.
    return QPoint(int(m_designWidth * fx), int(m_designHeight * fy));
}

void CxSkinShape::SetGradientStartPoint(double fx, double fy)
{
    m_start = pointAt(fx, fy);
}

void CxSkinShape::SetGradientEndPoint(double fx, double fy)
{
    m_end = pointAt(fx, fy);
}

bool CxSkinShape::AddGradientStop(double offset, Draw::Argb argb)
{
    for (const auto &stop : m_stops) {
        // Keeps the offsets strictly rising, so no band has a zero or negative extent: after 0 and
        // 0.5, another 0.5 is refused.
        if (stop->GetOffset() >= offset)
            return false;
    }
    m_stops.push_back(std::make_unique<CGradientStop>(offset, argb));
    return true;
}

namespace {

void fillFigure(CDrawGraphics *graphics, const CDrawBrush &brush, int type, const QRectF &box)
{
    if (type == 1) {
        graphics->FillEllipse(&brush, box);
    } else if (type == 2) {
        CDrawPath path;
        // The box starts at the origin, so its width and height serve directly as corner
        // coordinates.
        path.AddPolygon(QPolygonF({ QPointF(box.width() / 2, 0), QPointF(box.width(), box.height()),
            QPointF(0, box.height()) }));
        const CDrawRegion region(path);
        graphics->FillRegion(&brush, &region);
    } else {
        graphics->FillRectangle(&brush, box);
    }
}

} // namespace

void CxSkinShape::Draw(CDrawDC *dc, const SkinRect *)
{
    CDrawGraphics graphics(dc);
    PrepareGraphics(&graphics);
    const SkinRect client = GetClientRect();
    const double w = client.Width() - 2;
    const double h = client.Height() - 2;
    const QRectF box(0, 0, w, h);
    if (m_fill == 2) {
        const CDrawRegion saved = graphics.GetClip();
        // The points only choose the direction.
        const bool vertical = std::abs(m_start.x() - m_end.x()) < 2;
        // With fewer than two stops nothing is painted, nor is anything before the first stop or
        // after the last. A height of 100 with stops at 0, 0.5 and 1 gives bands of 0 to 50 and 50
        // to 100.
        for (size_t i = 0; i + 1 < m_stops.size(); ++i) {
            const CGradientStop &a = *m_stops[i];
            const CGradientStop &b = *m_stops[i + 1];
            QRectF band = box;
            QRectF brushBox;
            if (vertical) {
                const double top = h * a.GetOffset();
                band = QRectF(0, top, w, h * b.GetOffset() - top);
                // The brush reaches one pixel beyond the band at both ends, so the band's edge
                // does not fall on the brush's own edge.
                brushBox = QRectF(0, top - 1, w, band.height() + 2);
            } else {
                const double left = w * a.GetOffset();
                band = QRectF(left, 0, w * b.GetOffset() - left, h);
                brushBox = QRectF(left - 1, 0, band.width() + 2, h);
            }
            graphics.SetClip(band, Draw::CombineReplace);
            const CDrawBrush brush(brushBox, a.GetColor(), b.GetColor(),
                vertical ? Draw::GradientVertical : Draw::GradientHorizontal);
            fillFigure(&graphics, brush, m_shapeType, box);
        }
        // Puts back the clip saved before the first band, as each band replaced it.
        graphics.SetClip(saved, Draw::CombineReplace);
    } else if (m_fill == 1) {
        fillFigure(&graphics, CDrawBrush(m_colour), m_shapeType, box);
    } else {
        const CDrawPen pen(m_colour, 1.0);
        if (m_shapeType == 1) {
            graphics.DrawEllipse(&pen, box);
        } else if (m_shapeType == 2) {
            const int iw = int(w);
            const int ih = int(h);
            graphics.DrawPolygon(&pen,
                QPolygonF({ QPointF(int(w / 2), 0), QPointF(iw, ih), QPointF(0, ih),
                    QPointF(int(w / 2), 0) }));
        } else {
            graphics.DrawRectangle(&pen, box);
        }
    }
    graphics.ResetTransform();
}
