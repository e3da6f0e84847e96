#pragma once

#include "platform/draw/DrawTypes.h"

#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

class CDrawGdiFont;
class CDrawImage;
struct DrawTextMetrics;

// A device context: a painter on the bitmap selected into it. Its viewport origin moves
// everything drawn through it (by graphics objects made on it too); a copy between two of them
// replaces the destination's pixels with the source's, alpha included. A clip region, in device
// coordinates (the origin does not move it), limits everything drawn into it. Text is drawn with
// the selected font in the text colour, shapes with opaque colours. The bitmap and the font are
// not owned.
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

    // The clip region: null removes it (everything may be drawn). Returns false for an empty
    // region selected, which lets nothing through.
    bool SelectClipRgn(const QRegion *region);
    bool SelectClipRect(const QRect &rect)
    {
        const QRegion region(rect);
        return SelectClipRgn(&region);
    }
    bool HasClip() const { return m_clipped; }
    const QRegion &GetClipRegion() const { return m_clip; }
    // What may be drawn, in logical coordinates (through the origin); the bitmap's area
    // without a clip.
    QRect GetClipBox() const;

    // Copies the source's (sx, sy, width, height) to (x, y) here, both through their viewport
    // origins. Only the plain source copy is known; false for another operation, a missing
    // bitmap or an empty size.
    bool BitBlt(int x, int y, int width, int height, CDrawDC *source, int sx, int sy,
        quint32 rop = Draw::kSrcCopy);
    // Replaces the rectangle's pixels with the colour.
    bool FillSolidRect(const QRect &rect, Draw::Argb color);
    // A one-pixel frame just inside the rectangle.
    bool FrameRect(const QRect &rect, Draw::Argb color);
    // A one-pixel outline just inside the rectangle in the pen colour, the inside filled with the
    // brush colour unless brush is null.
    bool Rectangle(const QRect &rect, Draw::Argb pen, const Draw::Argb *brush);
    // A closed polygon outlined in the pen colour and filled by the brush colour (none: null).
    bool Polygon(const QPolygon &points, Draw::Argb pen, const Draw::Argb *brush);

    // Text state. SelectFont returns the font selected before (null: the default one).
    CDrawGdiFont *SelectFont(CDrawGdiFont *font);
    CDrawGdiFont *GetCurrentFont() const;
    Draw::Argb SetTextColor(Draw::Argb color);
    Draw::Argb GetTextColor() const { return m_textColor; }
    Draw::Argb SetBkColor(Draw::Argb color);
    Draw::Argb GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }

    // The text's advance and the font's height, with the selected font.
    QSize GetTextExtent(const QString &text) const;
    const DrawTextMetrics &GetTextMetrics() const;
    // One line with its top-left corner at (x, y).
    bool TextOut(int x, int y, const QString &text);
    // The text laid out in the rectangle as the DT_ flags say; with DT_CALCRECT nothing is drawn
    // and the rectangle is made to bound the text. Returns the height of the text.
    int DrawText(const QString &text, QRect *rect, quint32 format);

private:
    QRegion deviceClip(const QRect &logical) const;

    CDrawImage *m_bitmap = nullptr;
    QPoint m_origin;
    QRegion m_clip;
    bool m_clipped = false;
    CDrawGdiFont *m_font = nullptr;
    Draw::Argb m_textColor = 0xFF000000;
    Draw::Argb m_bkColor = 0xFFFFFFFF;
    int m_bkMode = Draw::OPAQUE;
};
