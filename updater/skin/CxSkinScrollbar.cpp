/*
 * Turns presses, drags, wheel turns, keys and timer ticks into an integer position, and that
 * position into a thumb rectangle. LayOut computes the background, track and thumb rectangles from
 * the control's size; ApplyPos then places the thumb on the track. Wheel, keys and paging all go
 * through StepValue, while a drag goes through dragTo, which writes the position itself because
 * ApplyPos refuses changes during a drag. Both ask the listener before the change and tell it
 * afterwards.
 */
#include "updater/skin/CxSkinScrollbar.h"

#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawImageAttributes.h"
#include "platform/window/KxWindowLayer.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinDraw.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinStrings.h"

#include <algorithm>
#include <memory>

namespace {

// Posted by repeatTick and taken up in OnPostedMessage, where one paging step is made.
const UINT kStepMessage = 2026;

} // namespace

CxSkinScrollbar::~CxSkinScrollbar()
{
    // A later tick would reach freed memory.
    m_repeat.stop();
    for (CDrawImage **image : { &m_background, &m_backgroundDisabled, &m_thumb, &m_thumbOver,
             &m_thumbDown, &m_thumbDisabled })
        ReleaseSkinImage(*image, false);
}

// An empty path keeps the image already held. Otherwise the old image is released before the new
// one is loaded, so after a failure the holder is null when the exception leaves.
void CxSkinScrollbar::setSkinImage(CDrawImage *&holder, const QString &path)
{
    if (path.isEmpty())
        return;
    ReleaseSkinImage(holder, false);
    holder = LoadSkinImage(path, true);
    if (!holder)
        throw CxSkinControlsException(FormatString(
            QStringLiteral("CxSkinScrollbar::SetSkinImage: failed to load skin (%s)!"), path));
}

void CxSkinScrollbar::Enable(bool enable)
{
    SetEnabled(enable, false);
    Redraw(false);
}

void CxSkinScrollbar::SetRange(int minimum, int maximum)
{
    if (minimum >= maximum)
        throw CxSkinControlsException(
            QStringLiteral("CxSkinScrollbar::SetRange: max <= min error, exchange them !"));
    if (minimum == m_minimum && maximum == m_maximum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    // A horizontal bar measures its length along its width, as a vertical one along its height.
    const int length = m_orientation == 1 ? m_backgroundRect.Width() : m_backgroundRect.Height();
    // The thumb loses one pixel for every 20 values begun. With a length of 200 and insets of 1, a
    // range of 100 gives 200 - 5 - 1 - 1 = 193; a range of 4000 would give -2 and ends at the
    // minimum length of 15.
    m_thumbLength = std::max(
        length - (maximum - minimum + 19) / 20 - m_startInset - m_endInset, m_minimumThumbLength);
    LayOut(false);
}

void CxSkinScrollbar::LayOut(bool withBackground)
{
    // Lets the next ApplyPos place the thumb even when the value is the one already held.
    m_positioned = 0;
    const SkinRect client = GetClientRect();
    const int width = client.Width();
    const int height = client.Height();
    if (m_orientation == 1) {
        const int thumbW = std::min(m_thumbLength, width);
        const int thumbH = std::min(m_thumb ? m_thumb->GetHeight() : 5, height);
        if (withBackground) {
            const int imageH = m_background ? m_background->GetHeight() : 0;
            // The background is centred across the thumb's thickness and starts at 0 when it is
            // the thicker one: a thumb 15 high over an image 9 high puts it at 3.
            const int top = std::max((thumbH - imageH) / 2, 0);
            m_backgroundRect = SkinRect { 0, top, width, top + imageH };
        }
        // The track is the path of the thumb's centre, not of its edges. A width of 200, a thumb
        // of 40 and insets of 1 give 21 to 179, so the thumb itself spans 1 to 41 at the minimum
        // and 159 to 199 at the maximum.
        m_trackRect = SkinRect { thumbW / 2 + m_startInset, 0,
            thumbW / 2 + width - thumbW - m_endInset, thumbH };
        m_thumbRect = SkinRect { m_startInset, 0, m_startInset + thumbW, thumbH };
    } else if (m_orientation == 0) {
        const int thumbH = std::min(m_thumbLength, height);
        const int thumbW = std::min(m_thumb ? m_thumb->GetWidth() : 5, width);
        if (withBackground) {
            const int imageW = m_background ? m_background->GetWidth() : 0;
            const int left = std::max((thumbW - imageW) / 2, 0);
            m_backgroundRect = SkinRect { left, 0, left + imageW, height };
        }
        m_trackRect = SkinRect { 0, thumbH / 2 + m_startInset, thumbW,
            thumbH / 2 + height - thumbH - m_endInset };
        m_thumbRect = SkinRect { 0, m_startInset, thumbW, m_startInset + thumbH };
        if (m_maximum != m_minimum) {
            const int down = m_trackRect.Height() * m_position / range();
            m_thumbRect = RectOffset(m_thumbRect, 0, down);
        }
    }
}

// Clamps the value and places the thumb; returns false when nothing was done. Once the thumb is
// placed, a call during a drag or with the value already held is refused, so a program setting the
// position cannot pull the thumb from under the pointer. The listener is neither asked nor told
// here; that is left to the callers.
bool CxSkinScrollbar::ApplyPos(int value, bool redraw)
{
    value = std::min(std::max(value, m_minimum), m_maximum);
    if (m_positioned && (m_dragging || value == m_position))
        return false;
    m_position = value;
    m_positioned = 1;
    const int span = range();
    if (m_orientation == 0) {
        const int h = thumbHeight();
        const int offset = span != 0 ? m_trackRect.Height() * (value - m_minimum) / span : 0;
        m_thumbRect.top = m_trackRect.top + offset - h / 2;
        m_thumbRect.bottom = m_thumbRect.top + h;
    } else if (m_orientation == 1) {
        const int w = thumbWidth();
        // For a track from 21 to 179, a range of 0 to 100 and the value 25, the offset is 158 * 25
        // / 100 = 39, the centre 60 and the left edge of a thumb 40 wide 40. An empty range puts
        // the centre at the track's start instead of dividing by zero.
        const int offset = span != 0 ? m_trackRect.Width() * (value - m_minimum) / span : 0;
        m_thumbRect.left = m_trackRect.left + offset - w / 2;
        m_thumbRect.right = m_thumbRect.left + w;
    }
    if (redraw)
        Redraw(false);
    return true;
}

int CxSkinScrollbar::CreateObject()
{
    if (!Create(GetDesignBox(), m_parent, m_ctrlId))
        return 0;
    IHandler *handler = FindHandler(this);
    // Replaces whatever SetListener stored before, with null too when no handler is found.
    m_listener = handler ? static_cast<IxSkinScrollbarListener *>(handler) : nullptr;
    // The image's own length holds until SetRange computes one from the range. It must be known
    // before LayOut, which derives the track from it.
    if (m_thumb)
        m_thumbLength = m_orientation == 1 ? m_thumb->GetWidth() : m_thumb->GetHeight();
    LayOut(true);
    Refresh();
    ApplyPos(m_position, false);
    return 1;
}

void CxSkinScrollbar::MoveWindow(const SkinRect &rect, bool redraw)
{
    const SkinRect current = GetRect();
    if (rect.Width() == current.Width() && rect.Height() == current.Height())
        return;
    CxSkinCtrl::MoveWindow(rect, false);
    LayOut(true);
    if (redraw)
        Redraw(false);
}

void CxSkinScrollbar::Draw(CDrawDC *dc, const SkinRect *)
{
    CDrawGraphics graphics(dc);
    PrepareGraphics(&graphics);
    const bool enabled = CLayerWnd::IsEnabled(true);
    std::unique_ptr<CDrawImageAttributes> grey;
    // Greying stands in for a missing disabled background; it is applied to the background alone.
    if (!enabled && !m_backgroundDisabled) {
        grey = std::make_unique<CDrawImageAttributes>();
        grey->SetColorMatrix(CDrawColorMatrix::Grey(0.5f));
    }
    CDrawImage *background = !enabled && m_backgroundDisabled ? m_backgroundDisabled : m_background;
    if (background)
        graphics.DrawImage(background,
            QRect(m_backgroundRect.left, m_backgroundRect.top, m_backgroundRect.Width(),
                m_backgroundRect.Height()),
            QRect(0, 0, background->GetWidth(), background->GetHeight()), grey.get());
    if (m_thumbVisible) {
        CDrawImage *thumb = m_thumb;
        if (!enabled)
            thumb = m_thumbDisabled;
        else if (m_thumbState == 1)
            thumb = m_thumbOver;
        else if (m_thumbState == 2)
            thumb = m_thumbDown;
        // A state without a usable image of its own falls back to the normal thumb.
        if (!thumb || thumb->GetWidth() == 0 || thumb->GetHeight() == 0)
            thumb = m_thumb;
        if (thumb)
            DrawImageThreePart(&graphics, thumb, m_thumbRect.left, m_thumbRect.top,
                m_thumbRect.right, m_thumbRect.bottom, 0, false, true, false, 3, 3);
    }
    graphics.ResetTransform();
}

// Without a listener every value is allowed.
bool CxSkinScrollbar::allows(int value)
{
    return !m_listener || m_listener->CanScrollTo(m_ctrlName, float(value)) != 0;
}

void CxSkinScrollbar::notify()
{
    if (m_listener)
        m_listener->OnScroll(m_ctrlName, float(m_position));
}

// Converts a point to a value and then places the thumb from that value, not from the point, so
// with few values the thumb jumps from one to the next. A value the listener refuses leaves both
// position and thumb as they were.
void CxSkinScrollbar::dragTo(int x, int y)
{
    // A zero-length track or an empty range has no value to aim at.
    if (range() <= 0)
        return;
    int value = 0;
    if (m_orientation == 1) {
        const int length = m_trackRect.Width();
        if (length <= 0)
            return;
        const int px = std::max(x - m_dragOffsetX, m_trackRect.left);
        // The point is first held within the track, so the result stays within the range. With a
        // track from 21 to 179 and a range of 0 to 100, x = 100 gives 79 * 100 / 158 = 50.
        value = m_minimum + (std::min(m_trackRect.right, px) - m_trackRect.left) * range() / length;
    } else {
        const int length = m_trackRect.Height();
        if (length <= 0)
            return;
        const int py = std::max(y - m_dragOffsetY, m_trackRect.top);
        value = m_minimum + (std::min(m_trackRect.bottom, py) - m_trackRect.top) * range() / length;
    }
    if (allows(value)) {
        m_position = value;
        if (m_orientation == 1) {
            const int w = thumbWidth();
            m_thumbRect.left = std::max(
                m_trackRect.left + m_trackRect.Width() * (value - m_minimum) / range() - w / 2, 0);
            m_thumbRect.right = m_thumbRect.left + w;
        } else {
            const int h = thumbHeight();
            m_thumbRect.top = std::max(
                m_trackRect.top + m_trackRect.Height() * (value - m_minimum) / range() - h / 2, 0);
            m_thumbRect.bottom = m_thumbRect.top + h;
        }
        notify();
    }
    m_thumbState = 2;
}

// Moves by one small change. When the listener refuses the next value, the one after it is taken
// without asking again: from 10 upwards, a refused 11 leads to 12. The result is clamped, so at an
// end nothing changes and the listener is not told.
bool CxSkinScrollbar::StepValue(bool towardsMinimum)
{
    const int step = m_smallChange;
    int value = towardsMinimum ? m_position - step : m_position + step;
    if (!allows(value))
        value = towardsMinimum ? value - step : value + step;
    value = std::min(std::max(value, m_minimum), m_maximum);
    const bool changed = ApplyPos(value, true);
    if (changed)
        notify();
    return changed;
}

// One step of paging towards the held point. The direction is chosen at the first step and kept,
// so a thumb that has passed the point stops rather than swinging back. Reaching the point, or a
// step that changes nothing, ends the repeat.
void CxSkinScrollbar::stepTowardPoint(int x, int y)
{
    bool stepped = false;
    bool changed = false;
    if (range() > 0 && m_orientation == 1) {
        int start = m_thumbRect.left;
        int end = m_thumbRect.right;
        // Pixels per value. Where one value is wider than the thumb, the thumb counts as that wide
        // around its centre: a track of 158 with a range of 5 gives 31, so a point within about 15
        // pixels of the centre starts no step.
        const int unit = m_trackRect.Width() / range();
        if (end - start < unit) {
            const int centre = (start + end) / 2;
            start = centre - unit / 2;
            end = start + unit;
        }
        if (m_direction == Undecided) {
            if (x >= end)
                m_direction = TowardsMaximum;
            else if (x < start)
                m_direction = TowardsMinimum;
        }
        const int centre = (start + end) / 2;
        if ((m_direction == TowardsMaximum && centre < x)
            || (m_direction == TowardsMinimum && x < centre)) {
            stepped = true;
            changed = StepValue(m_direction == TowardsMinimum);
        }
    } else if (range() > 0 && m_orientation == 0) {
        const int centre = (m_thumbRect.top + m_thumbRect.bottom) / 2;
        if (m_direction == Undecided)
            m_direction = y < centre ? TowardsMinimum : TowardsMaximum;
        // Unlike the horizontal case this compares the thumb's edges, so paging ends as soon as
        // the thumb covers the point.
        if ((m_direction == TowardsMinimum && m_thumbRect.top >= y)
            || (m_direction == TowardsMaximum && y >= m_thumbRect.bottom)) {
            stepped = true;
            changed = StepValue(m_direction == TowardsMinimum);
        }
    }
    if (stepped && changed)
        return;
    m_repeat.stop();
    m_direction = Undecided;
    m_thumbState = 2;
    ShowHoverCursor(true);
}

void CxSkinScrollbar::repeatTick()
{
    // The step runs when the notification comes back, as the host's other messages do.
    if (m_buttonDown)
        PostMessage(kStepMessage, 0);
    else
        m_repeat.stop();
}

LRESULT CxSkinScrollbar::OnPostedMessage(UINT message, LPARAM lParam, int reserved)
{
    if (message == kStepMessage) {
        // A step message can still be queued when the repeat ends; at stage 0 it is swallowed
        // without a step.
        if (m_repeat.stage() != 0)
            stepTowardPoint(m_repeatX, m_repeatY);
        return 0;
    }
    return CxSkinCtrl::OnPostedMessage(message, lParam, reserved);
}

void CxSkinScrollbar::OnLButtonDown(UINT flags, int x, int y)
{
    if (!CLayerWnd::IsEnabled(true) || m_minimum >= m_maximum || !m_thumbActive)
        return;
    m_buttonDown = true;
    const SkinRect hit = thumbAlong(m_backgroundRect, 5);
    setDragOffsets(range());
    m_direction = Undecided;
    const SkinRect around { m_backgroundRect.left - 2, m_backgroundRect.top - 2,
        m_backgroundRect.right + 2, m_backgroundRect.bottom + 2 };
    // The thumb is tested first because it lies over the background; only a press beside it starts
    // paging.
    if (RectContains(hit, x, y)) {
        pressThumb();
        // For a drag these hold the press point and stay fixed until the release, as OnMouseMove
        // measures the pointer's travel from them.
        m_repeatX = x;
        m_repeatY = y;
        m_pressCentreX = (m_thumbRect.left + m_thumbRect.right) / 2;
        m_pressCentreY = (m_thumbRect.top + m_thumbRect.bottom) / 2;
        Redraw(false);
    } else if (RectContains(around, x, y)) {
        startPaging(x, y);
    }
    SetFocus();
    CxSkinCtrl::OnLButtonDown(flags, x, y);
}

void CxSkinScrollbar::OnMouseMove(UINT flags, int x, int y)
{
    if (!CLayerWnd::IsEnabled(true))
        return;
    if (flags & MK_LBUTTON) {
        if (m_dragging) {
            // The thumb's centre at the press is moved by the pointer's travel, so gripping the
            // thumb off its centre does not make it jump: centre 60, press at 65 and pointer at 75
            // pass 70.
            if (m_orientation == 1)
                dragTo(m_pressCentreX + (x - m_repeatX), m_pressCentreY);
            else
                dragTo(m_pressCentreX, m_pressCentreY + (y - m_repeatY));
        } else {
            // While paging, the target follows the pointer, and the next step heads for the new
            // point.
            m_repeatX = x;
            m_repeatY = y;
        }
    } else {
        if (RectContains(m_thumbRect, x, y)) {
            ShowHoverCursor(true);
            if (m_hoverTracking && (std::abs(x - m_hoverX) > 1 || std::abs(y - m_hoverY) > 1)) {
                m_hoverX = x;
                m_hoverY = y;
            }
        } else {
            ShowHoverCursor(false);
        }
        trackThumbHover(m_backgroundRect, x, y);
    }
    CxSkinCtrl::OnMouseMove(flags, x, y);
}

void CxSkinScrollbar::OnLButtonUp(UINT flags, int x, int y)
{
    if (!CLayerWnd::IsEnabled(true))
        return;
    endThumbPress();
    if (m_dragging) {
        // Cleared before the listener is told, since ApplyPos would refuse a position set from
        // within that call.
        m_dragging = 0;
        notify();
    } else {
        m_direction = Undecided;
    }
    ShowHoverCursor(false);
    CxSkinCtrl::OnLButtonUp(flags, x, y);
}

int CxSkinScrollbar::OnMouseLeave(int, int)
{
    leaveThumb();
    return 0;
}

bool CxSkinScrollbar::OnMouseWheel(UINT flags, short delta, int x, int y)
{
    if (m_wheelActive && IsVisible() && CLayerWnd::IsEnabled(true)) {
        // One step for each message, whatever the size of delta. The wheel counts as handled even
        // when the bar already stands at its end.
        StepValue(delta > 0);
        return true;
    }
    return CxSkinCtrl::OnMouseWheel(flags, delta, x, y);
}

void CxSkinScrollbar::OnKeyDown(UINT key, UINT, UINT)
{
    if (!CLayerWnd::IsEnabled(true) || !m_thumbActive)
        return;
    if (key == VK_UP || key == VK_RIGHT)
        StepValue(true);
    else if (key == VK_LEFT || key == VK_DOWN)
        StepValue(false);
}
