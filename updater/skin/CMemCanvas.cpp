/*
 * Pairs an off-screen bitmap with a device context that draws into it; both Create forms hand a
 * new bitmap to adopt, which owns it from then on, failure included.
 */
#include "updater/skin/CMemCanvas.h"

#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawImage.h"

#include <new>

bool CMemCanvas::Create(CDrawDC *dc, int width, int height)
{
    if (!dc)
        return false;
    return adopt(new (std::nothrow) CDrawImage(width, height));
}

bool CMemCanvas::Create(CDrawDC *dc, const QImage &pixels)
{
    if (!dc)
        return false;
    return adopt(new (std::nothrow) CDrawImage(pixels));
}

bool CMemCanvas::adopt(CDrawImage *bitmap)
{
    Release();
    if (!bitmap || bitmap->IsNull()) {
        delete bitmap;
        return false;
    }
    m_dc = new (std::nothrow) CDrawDC;
    if (!m_dc) {
        delete bitmap;
        return false;
    }
    m_bitmap = bitmap;
    m_previous = m_dc->SelectBitmap(m_bitmap);
    return true;
}

bool CMemCanvas::Release()
{
    // Puts the previous bitmap back before the deletes, so the context never holds a freed one.
    if (m_dc)
        m_dc->SelectBitmap(m_previous);
    delete m_dc;
    delete m_bitmap;
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_previous = nullptr;
    return true;
}
