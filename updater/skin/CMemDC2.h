#pragma once

#include "platform/draw/CDrawDC.h"

#include <QRect>

class CDrawImage;

// A scoped off-screen device context over a target and a rectangle: drawing into it draws into
// a bitmap of the rectangle's size with (0, 0) at the rectangle's top-left, copied to the target
// at the rectangle when it goes.
class CMemDC2 : public CDrawDC
{
public:
    CMemDC2(CDrawDC *target, const QRect &rect);
    ~CMemDC2();
    CMemDC2(const CMemDC2 &) = delete;
    CMemDC2 &operator=(const CMemDC2 &) = delete;

private:
    CDrawImage *m_bitmap = nullptr;
    CDrawImage *m_previous = nullptr;
    CDrawDC *m_target = nullptr;
    QRect m_rect;
};
