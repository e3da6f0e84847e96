/*
 * Keeps a thumb's look and drag state in step with the pointer. A press goes either to pressThumb
 * or to startPaging, whose repeat runs until endThumbPress or leaveThumb stops it. Hover and reset
 * redraw just on a change of m_thumbState, while pressThumb itself asks for no redraw.
 */
#include "updater/skin/CxSkinThumbCtrl.h"

#include <algorithm>

SkinRect CxSkinThumbCtrl::thumbAlong(const SkinRect &bounds, int grow) const
{
    SkinRect cut = m_thumbRect;
    if (m_orientation == 1) {
        cut.left = std::max(cut.left, bounds.left - grow);
        cut.right = std::min(cut.right, bounds.right + grow);
    } else {
        cut.top = std::max(cut.top, bounds.top - grow);
        cut.bottom = std::min(cut.bottom, bounds.bottom + grow);
    }
    return cut;
}

void CxSkinThumbCtrl::setDragOffsets(int range)
{
    if (m_orientation == 1) {
        // Both divisions drop the fraction: a 155-pixel track with range 10 gives 15 pixels per
        // unit and an offset of -7. The range must not be 0.
        m_dragOffsetX = (m_trackRect.Width() / range) / -2;
        m_dragOffsetY = 0;
    } else {
        m_dragOffsetY = (m_trackRect.Height() / range) / -2;
        m_dragOffsetX = 0;
    }
}

void CxSkinThumbCtrl::trackThumbHover(const SkinRect &bounds, int x, int y)
{
    const int state = RectContains(thumbAlong(bounds, 0), x, y) ? 1 : 0;
    if (state != m_thumbState) {
        m_thumbState = state;
        Redraw(false);
    }
}

void CxSkinThumbCtrl::pressThumb()
{
    ShowHoverCursor(true);
    m_dragging = 1;
    m_thumbState = 2;
}

void CxSkinThumbCtrl::startPaging(int x, int y)
{
    ShowHoverCursor(true);
    // The point is stored before the repeat starts, so that its ticks find it.
    m_repeatX = x;
    m_repeatY = y;
    stepTowardPoint(x, y);
    m_repeat.start();
}

void CxSkinThumbCtrl::resetThumbState()
{
    if (m_thumbState != 0) {
        m_thumbState = 0;
        Redraw(false);
    }
}

void CxSkinThumbCtrl::endThumbPress()
{
    m_buttonDown = false;
    m_repeat.stop();
    resetThumbState();
}

void CxSkinThumbCtrl::leaveThumb()
{
    m_repeat.stop();
    ShowHoverCursor(false);
    m_dragging = 0;
    resetThumbState();
    SetHover(false);
}
