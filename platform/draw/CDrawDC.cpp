#include "platform/draw/CDrawDC.h"

#include "platform/draw/CDrawImage.h"

#include <QPainter>

namespace {

// The bitmap's painter set to replace pixels in device coordinates, or null.
QPainter *copyPainter(CDrawImage *bitmap)
{
    QPainter *painter = bitmap ? bitmap->SharedPainter() : nullptr;
    if (!painter)
        return nullptr;
    painter->resetTransform();
    painter->setClipping(false);
    painter->setOpacity(1.0);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    return painter;
}

} // namespace

CDrawImage *CDrawDC::SelectBitmap(CDrawImage *bitmap)
{
    CDrawImage *previous = m_bitmap;
    m_bitmap = bitmap;
    return previous;
}

QPoint CDrawDC::SetViewportOrg(int x, int y)
{
    const QPoint previous = m_origin;
    m_origin = QPoint(x, y);
    return previous;
}

QPoint CDrawDC::OffsetViewportOrg(int dx, int dy)
{
    const QPoint previous = m_origin;
    m_origin += QPoint(dx, dy);
    return previous;
}

bool CDrawDC::BitBlt(
    int x, int y, int width, int height, CDrawDC *source, int sx, int sy, quint32 rop)
{
    if (rop != Draw::kSrcCopy || !source || !m_bitmap || !source->m_bitmap || width <= 0
        || height <= 0)
        return false;
    const QRect from(QPoint(sx, sy) + source->m_origin, QSize(width, height));
    // A copy within one bitmap reads what was there before the copy.
    const QImage pixels = source->m_bitmap == m_bitmap ? source->m_bitmap->Pixels().copy(from)
                                                       : source->m_bitmap->Pixels();
    const QRect part = source->m_bitmap == m_bitmap ? pixels.rect() : from;
    QPainter *painter = copyPainter(m_bitmap);
    if (!painter)
        return false;
    painter->drawImage(QPoint(x, y) + m_origin, pixels, part);
    return true;
}

bool CDrawDC::FillSolidRect(const QRect &rect, Draw::Argb color)
{
    QPainter *painter = copyPainter(m_bitmap);
    if (!painter)
        return false;
    painter->fillRect(rect.translated(m_origin), QColor::fromRgba(color));
    return true;
}
