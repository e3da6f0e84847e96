#include "platform/draw/CDrawDC.h"

#include "platform/draw/CDrawImage.h"

#include <QPainter>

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
    QPainter *painter = m_bitmap->SharedPainter();
    if (!painter)
        return false;
    painter->resetTransform();
    painter->setClipping(false);
    painter->setOpacity(1.0);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(QPoint(x, y) + m_origin, pixels, part);
    return true;
}

bool CDrawDC::FillSolidRect(const QRect &rect, Draw::Argb color)
{
    QPainter *painter = m_bitmap ? m_bitmap->SharedPainter() : nullptr;
    if (!painter)
        return false;
    painter->resetTransform();
    painter->setClipping(false);
    painter->setOpacity(1.0);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(rect.translated(m_origin), QColor::fromRgba(color));
    return true;
}
