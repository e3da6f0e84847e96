/*
 * Draws into a bitmap selected for the object's lifetime; the destructor copies it to the target
 * first, while it is still selected, then deselects and deletes it.
 */
#include "updater/skin/CMemDC2.h"

#include "platform/draw/CDrawImage.h"

#include <new>

CMemDC2::CMemDC2(CDrawDC *target, const QRect &rect)
    : m_target(target)
    , m_rect(rect)
{
    m_bitmap = new (std::nothrow) CDrawImage(rect.width(), rect.height());
    m_previous = SelectBitmap(m_bitmap);
}

CMemDC2::~CMemDC2()
{
    if (m_target && m_bitmap && !m_bitmap->IsNull())
        m_target->BitBlt(
            m_rect.left(), m_rect.top(), m_rect.width(), m_rect.height(), this, 0, 0, Draw::kSrcCopy);
    SelectBitmap(m_previous);
    delete m_bitmap;
}
