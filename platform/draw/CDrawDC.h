#pragma once

#include "platform/draw/DrawTypes.h"

#include <QPoint>
#include <QRect>

class CDrawImage;

// A device context: a painter on the bitmap selected into it. Its viewport origin moves
// everything drawn through it (by graphics objects made on it too); a copy between two of them
// replaces the destination's pixels with the source's, alpha included. The bitmap is not owned.
class CDrawDC
{
public:
    CDrawDC() = default;
    explicit CDrawDC(CDrawImage *bitmap)
        : m_bitmap(bitmap)
    {
    }

    // Selects a bitmap to draw into; returns the one selected before.
    CDrawImage *SelectBitmap(CDrawImage *bitmap);
    CDrawImage *GetBitmap() const { return m_bitmap; }

    // Each returns the origin as it was before.
    QPoint SetViewportOrg(int x, int y);
    QPoint SetViewportOrg(const QPoint &origin) { return SetViewportOrg(origin.x(), origin.y()); }
    QPoint OffsetViewportOrg(int dx, int dy);
    QPoint GetViewportOrg() const { return m_origin; }

    // Copies the source's (sx, sy, width, height) to (x, y) here, both through their viewport
    // origins. Only the plain source copy is known; false for another operation, a missing
    // bitmap or an empty size.
    bool BitBlt(int x, int y, int width, int height, CDrawDC *source, int sx, int sy,
        quint32 rop = Draw::kSrcCopy);
    // Replaces the rectangle's pixels with the colour.
    bool FillSolidRect(const QRect &rect, Draw::Argb color);

private:
    CDrawImage *m_bitmap = nullptr;
    QPoint m_origin;
};
