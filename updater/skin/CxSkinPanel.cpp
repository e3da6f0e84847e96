/*
 * Scrolls a panel's child controls and paints its background. Each axis has a range, a page size,
 * a target offset and a current offset: ScrollTo and ScrollBy change only the target, and
 * AnimateScroll then moves the children by the difference and makes the two equal. Paging and the
 * mouse wheel go through ScrollBy, which keeps the target within the range. A background image is
 * painted into the saved snapshot, which Draw copies beneath the panel's content.
 */
#include "updater/skin/CxSkinPanel.h"

#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinDraw.h"

#include <vector>

namespace {

const int kScrollSteps = 20;

} // namespace

int CxSkinPanel::SetBackgroundImage(CDrawImage *image)
{
    m_backgroundImage = image;
    return 1;
}

// A negative range becomes 0, and 0 turns ScrollBy off for that axis.
int CxSkinPanel::SetScrollRange(int value, bool vertical)
{
    const int range = value < 0 ? 0 : value;
    (vertical ? m_rangeY : m_rangeX) = range;
    return range;
}

int CxSkinPanel::SetPageSize(int value, bool vertical)
{
    if (value >= 0)
        (vertical ? m_pageY : m_pageX) = value;
    return value;
}

int CxSkinPanel::ScrollTo(int offset, bool vertical, bool animate)
{
    (vertical ? m_targetY : m_targetX) = offset;
    AnimateScroll(animate ? kScrollSteps : 1);
    return 1;
}

bool CxSkinPanel::pageBy(bool vertical, int delta)
{
    if (!ScrollBy(vertical, delta))
        return false;
    AnimateScroll(kScrollSteps);
    return true;
}

int CxSkinPanel::PageForward(bool vertical)
{
    return pageBy(vertical, vertical ? m_pageY : m_pageX) ? 1 : 0;
}

int CxSkinPanel::PageBack(bool vertical)
{
    return pageBy(vertical, -(vertical ? m_pageY : m_pageX)) ? 1 : 0;
}

// Moves the target only; AnimateScroll must follow to move the children. With a range of 100 and a
// target of 80, a delta of 50 stops at 100 and returns true; the same call again changes nothing
// and returns false.
bool CxSkinPanel::ScrollBy(bool vertical, int delta)
{
    const int range = vertical ? m_rangeY : m_rangeX;
    if (range == 0)
        return false;
    const int beforeX = m_targetX;
    const int beforeY = m_targetY;
    int &target = vertical ? m_targetY : m_targetX;
    // Added in 64 bits so that a large delta can't overflow before it is clamped.
    qint64 next = qint64(target) + delta;
    if (next > range)
        next = range;
    if (next < 0)
        next = 0;
    target = int(next);
    return beforeX != m_targetX || beforeY != m_targetY;
}

void CxSkinPanel::moveChildren(int dx, int dy)
{
    // A copy, because moving a child may change the list; hasChild then skips children that have
    // left it meanwhile.
    const std::vector<CLayerWnd *> children = m_children;
    for (CLayerWnd *child : children) {
        if (!hasChild(child) || !dynamic_cast<CxSkinCtrl *>(child))
            continue;
        child->MoveWindow(RectOffset(child->GetRect(), dx, dy), false);
    }
    Redraw(false);
    if (CLayerWnd *root = FindRoot()) {
        std::vector<CLayerWnd *> layers;
        root->CollectLayers(layers);
        for (CLayerWnd *layer : layers)
            layer->Invalidate(false);
    }
}

void CxSkinPanel::AnimateScroll(int steps)
{
    if (steps > 0) {
        // Current minus target, since children move against the offset: scrolling down moves them
        // up.
        const int dx = m_currentX - m_targetX;
        const int dy = m_currentY - m_targetY;
        const int baseX = dx / steps;
        const int baseY = dy / steps;
        // What the whole-number division leaves over is spread across the steps. From 0 to 50 in
        // 20 steps, dy is -50, the base step -2 and the fraction -0.5. The carry turns some steps
        // into -3, the first 19 add up to -47 and the last takes the remaining -3.
        const float fractionX = float(dx - steps * baseX) / float(steps);
        const float fractionY = float(dy - steps * baseY) / float(steps);
        float carryX = 0;
        float carryY = 0;
        int movedX = 0;
        int movedY = 0;
        for (int i = 0; i < steps; ++i) {
            int stepX = baseX;
            int stepY = baseY;
            if (i == steps - 1) {
                // The last step takes whatever is left, so rounding in the carry never leaves the
                // children off target.
                stepX = dx - movedX;
                stepY = dy - movedY;
            } else {
                carryX += fractionX;
                carryY += fractionY;
                if (carryX > 1) {
                    ++stepX;
                    carryX -= 1;
                } else if (carryX < -1) {
                    --stepX;
                    carryX += 1;
                }
                if (carryY > 1) {
                    ++stepY;
                    carryY -= 1;
                } else if (carryY < -1) {
                    --stepY;
                    carryY += 1;
                }
                movedX += stepX;
                movedY += stepY;
            }
            moveChildren(stepX, stepY);
        }
    }
    m_currentX = m_targetX;
    m_currentY = m_targetY;
    Redraw(false);
}

bool CxSkinPanel::OnMouseWheel(UINT flags, short delta, int x, int y)
{
    if (!IsVisible() || !IsEnabled(true))
        return false;
    // The base class goes first; if it reports the wheel as handled, this panel stays still.
    if (CLayerWnd::OnMouseWheel(flags, delta, x, y))
        return true;
    SkinRect client = GetClientRect();
    ClientToScreen(&client);
    if (!RectContains(client, x, y))
        return false;
    IHandler *handler = FindHandler(this);
    // Turned towards the user: further down the content.
    const int sign = delta < 0 ? 1 : -1;
    // Only the sign of the wheel delta matters: each message scrolls one page. The horizontal axis
    // gets its turn when the vertical one can't move, having no range or being at its end. The
    // handler hears the new offset after the animation.
    if (ScrollBy(true, sign * m_pageY)) {
        AnimateScroll(kScrollSteps);
        if (handler)
            handler->OnPanelScroll(true, m_targetY);
        return true;
    }
    if (ScrollBy(false, sign * m_pageX)) {
        AnimateScroll(kScrollSteps);
        if (handler)
            handler->OnPanelScroll(false, m_targetX);
        return true;
    }
    return false;
}

void CxSkinPanel::OnLButtonDown(UINT flags, int x, int y)
{
    CLayerWnd::OnLButtonDown(flags, x, y);
}

void CxSkinPanel::OnRButtonDown(UINT flags, int x, int y)
{
    CLayerWnd::OnRButtonDown(flags, x, y);
}

int CxSkinPanel::CreateObject()
{
    if (IsCreated())
        return 1;
    return CLayerWnd::Create(GetDesignBox(), m_parent, m_ctrlId);
}

int CxSkinPanel::SaveBackground(CDrawDC *dc)
{
    if (!m_backgroundImage)
        return 1;
    // The base class saves first, because the image is painted over its snapshot.
    CxSkinCtrl::SaveBackground(dc);
    CDrawDC *snapshot = GetBackgroundSnapshot().GetDC();
    if (!snapshot)
        return 1;
    CDrawGraphics graphics(snapshot);
    PrepareGraphics(&graphics);
    DrawImageStretched(&graphics, m_backgroundImage, 0, 0, m_designWidth, m_designHeight,
        GetStretchMode(), m_transparency, false);
    graphics.ResetTransform();
    return 1;
}

void CxSkinPanel::Draw(CDrawDC *dc, const SkinRect *clip)
{
    const SkinRect rect = GetClientRect();
    if (m_parent) {
        const SkinRect parentRect = m_parent->GetClientRect();
        // A panel as large as its parent is drawn straight to the target, without the off-screen
        // picture below.
        if (parentRect.Width() == rect.Width() && parentRect.Height() == rect.Height()) {
            CLayerWnd::Draw(dc, clip);
            return;
        }
    }
    const int width = rect.Width();
    const int height = rect.Height();
    if (width <= 0 || height <= 0)
        return;
    // See-through by default: the picture starts from what the target holds already.
    CDrawImage picture(width, height);
    CDrawDC memory(&picture);
    memory.BitBlt(0, 0, width, height, dc, 0, 0);
    if (CDrawDC *snapshot = GetBackgroundSnapshot().GetDC()) {
        memory.BitBlt(0, 0, width, height, snapshot, 0, 0);
    } else if (m_backgroundImage) {
        CDrawGraphics graphics(&memory);
        DrawImageStretched(&graphics, m_backgroundImage, 0, 0, m_designWidth, m_designHeight,
            GetStretchMode(), m_transparency, false);
    }
    CLayerWnd::Draw(&memory, clip);
    // The content was composed untransformed, so the transform is applied once, to the finished
    // picture; otherwise a plain copy is enough.
    if (IsTransformed()) {
        CDrawGraphics graphics(dc);
        PrepareGraphics(&graphics);
        DrawImageThreePart(&graphics, &picture, 0, 0, m_designWidth, m_designHeight, m_transparency,
            false, false, true, 15, 15);
        graphics.ResetTransform();
    } else {
        dc->BitBlt(0, 0, width, height, &memory, 0, 0);
    }
}
