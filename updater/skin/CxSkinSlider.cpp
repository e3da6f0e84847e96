/*
 * Keeps a float position between two limits and shows it as a thumb, a partly filled bar and an
 * optional value tip. With decimals switched on, position and limits are held multiplied by a
 * factor; SetPos multiplies on the way in and notify divides on the way out. CreateObject scales
 * the limits, lets SetMap compute the rectangles and then has ApplyPos place the thumb. A drag
 * snaps its value in snapDragValue, while keys and paging go through StepValue. On a vertical
 * slider the maximum is at the top.
 */
#include "updater/skin/CxSkinSlider.h"

#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawImageAttributes.h"
#include "platform/window/KxWindowLayer.h"
#include "updater/skin/CIntelliTip2.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinStrings.h"

#include <algorithm>
#include <cmath>

namespace {

const UINT kStepMessage = 2025;

// The position is a float and may miss a whole tick by a rounding error, so an exact comparison
// would not do.
bool near(float a, float b)
{
    return std::fabs(a - b) < 0.01f;
}

} // namespace

CxSkinSlider::CxSkinSlider() = default;

CxSkinSlider::~CxSkinSlider()
{
    // A later tick would reach freed memory.
    m_repeat.stop();
    hideValueTip();
    // hideValueTip leaves a tip alone when tips are switched off or it has no window yet; such a
    // tip is freed here.
    if (m_tip) {
        m_tip->DestroyWindow();
        delete m_tip;
        m_tip = nullptr;
    }
}

void CxSkinSlider::setSkinImage(CDrawImage *&holder, const QString &path)
{
    if (path.isEmpty())
        return;
    ReleaseSkinImage(holder, false);
    holder = LoadSkinImage(path, true);
    if (!holder)
        throw CxSkinControlsException(FormatString(
            QStringLiteral("CxSkinSlider::SetSkinImage: failed to load skin (%s)!"), path));
}

int CxSkinSlider::GetBarWidth() const
{
    return m_bar ? m_bar->GetWidth() : 0;
}

// Kind 1 is a bar without a thumb, which also takes no presses or keys; kind 0 has one, and SetMap
// then insists on its image. Other kinds leave both switches as they are.
void CxSkinSlider::SetType(int kind)
{
    m_kind = kind;
    if (kind == 1) {
        m_thumbVisible = 0;
        m_thumbActive = 0;
    } else if (kind == 0) {
        m_thumbVisible = 1;
        m_thumbActive = 1;
    }
}

void CxSkinSlider::Enable(bool enable)
{
    SetEnabled(enable, false);
    Redraw(false);
}

void CxSkinSlider::SetRange(int minimum, int maximum)
{
    if (minimum >= maximum)
        throw CxSkinControlsException(
            QStringLiteral("CxSkinSlider::SetRange: max <= min error, exchange them !"));
    // CreateObject multiplies these limits by the decimal factor.
    m_minimum = minimum;
    m_maximum = maximum;
}

bool CxSkinSlider::SetPos(float value, bool redraw)
{
    // Callers use the displayed unit: with a factor of 10, 2.5 becomes the position 25.
    if (m_factor >= 2)
        value *= float(m_factor);
    return ApplyPos(value, redraw);
}

// Adds to the ticks already there. They are compared with the scaled position, and the searches
// take list neighbours for neighbours in value, so they must be added in ascending order.
void CxSkinSlider::SetTicks(const std::vector<int> &ticks)
{
    m_ticks.insert(m_ticks.end(), ticks.begin(), ticks.end());
}

void CxSkinSlider::ShowTooltip(bool show)
{
    m_tipOn = show ? 1 : 0;
    if (m_tip)
        m_tip->Show();
}

// The factor is a power of ten, one zero for each decimal: 100 is divided twice before it reaches
// 1 and makes the format "%.2f". Anything below 10 means whole numbers.
void CxSkinSlider::SetValueDecimals(unsigned factor)
{
    if (factor < 10) {
        m_factor = 1;
        return;
    }
    m_factor = factor;
    int decimals = 0;
    for (unsigned rest = factor; rest > 1; rest /= 10)
        ++decimals;
    m_decimalFormat = FormatString(QStringLiteral("%%.%df"), decimals);
}

QString CxSkinSlider::FormatValueTip() const
{
    // Rounded in scaled units before the division: with a factor of 10, a position of 24.6 becomes
    // 25 and is shown as 2.5.
    const double rounded = std::round(double(m_position));
    if (m_factor < 2)
        return FormatString(QStringLiteral("%d"), int(rounded));
    return FormatString(m_decimalFormat, rounded / double(m_factor));
}

// Computes the rectangles from the control's size and the images. The thumb gets only its size
// here and lies at the origin until ApplyPos moves it, which the cleared m_positioned guarantees
// even for an unchanged value.
void CxSkinSlider::SetMap()
{
    if (!m_bar)
        throw CxSkinControlsException(
            QStringLiteral("CxSkinSlider::SetMap: bar image is invalid!"));
    if (m_kind == 0 && !m_thumb)
        throw CxSkinControlsException(
            QStringLiteral("CxSkinSlider::SetMap: thumb image is invalid!"));
    m_positioned = 0;
    const SkinRect client = GetClientRect();
    const int width = client.Width();
    const int height = client.Height();
    const int thumbW = std::min(m_thumb ? m_thumb->GetWidth() : 5, width);
    const int thumbH = std::min(m_thumb ? m_thumb->GetHeight() : 5, height);
    if (m_orientation == 1) {
        const int half = thumbW / 2;
        // The bar is centred across the thumb's thickness, or starts at 0 when it is the thicker
        // one.
        const int top = std::max((thumbH - m_bar->GetHeight()) / 2, 0);
        m_barRect = SkinRect { 0, top, width, top + m_bar->GetHeight() };
        // The track is the path of the thumb's centre: a width of 200 with a thumb of 20 and no
        // offset gives 10 to 190, so the thumb's edges just reach both ends.
        m_trackRect = SkinRect { half + m_thumbOffsetX, m_thumbOffsetY,
            half + width - thumbW - m_thumbOffsetX, thumbH - m_thumbOffsetY };
    } else if (m_orientation == 0) {
        const int half = thumbH / 2;
        const int left = std::max((thumbW - m_bar->GetWidth()) / 2, 0);
        m_barRect = SkinRect { left, 0, left + m_bar->GetWidth(), height };
        m_trackRect = SkinRect { 0, half, thumbW, half + height - thumbH };
    } else {
        return;
    }
    m_thumbRect = SkinRect { 0, 0, thumbW, thumbH };
}

// Clamps the value and places the thumb without asking or telling the listener. Returns false when
// the thumb is already placed and either a drag is under way or the value is the same.
bool CxSkinSlider::ApplyPos(float value, bool redraw)
{
    value = std::min(std::max(value, float(m_minimum)), float(m_maximum));
    if (m_positioned && (m_dragging || value == m_position))
        return false;
    m_position = value;
    m_positioned = 1;
    // An empty range keeps the thumb at the start instead of dividing by zero.
    const double span = range() > 0 ? double(range()) : 0.0;
    const int thumbW = thumbWidth();
    const int thumbH = thumbHeight();
    if (m_orientation == 1) {
        // With a track from 10 to 190 and a range of 0 to 100, the value 25 gives an offset of 45
        // and, for a thumb 20 wide, a left edge at 45.
        const int offset
            = span > 0 ? int((double(value) - m_minimum) * m_trackRect.Width() / span) : 0;
        m_thumbRect.left = offset + m_trackRect.left - (thumbW >> 1);
        m_thumbRect.right = m_thumbRect.left + thumbW;
    } else if (m_orientation == 0) {
        // Measured from the maximum, since the top is the highest value: 25 of 100 on a track 180
        // high lies 135 down. An empty range leaves the thumb at the bottom, where the minimum is.
        const int offset = span > 0 ? int(m_trackRect.Height() * (m_maximum - double(value)) / span)
                                    : m_trackRect.Height();
        m_thumbRect.top = offset + m_trackRect.top - thumbH / 2;
        m_thumbRect.bottom = m_thumbRect.top + thumbH;
    }
    if (redraw)
        Redraw(false);
    return true;
}

int CxSkinSlider::CreateObject()
{
    if (!Create(GetDesignBox(), m_parent, m_ctrlId))
        return 0;
    IHandler *handler = FindHandler(this);
    m_listener = handler ? static_cast<IxSkinSliderListener *>(handler) : nullptr;
    // Moves to scaled units before anything is placed: with a factor of 10, limits of 0 and 5
    // become 0 and 50. Each run that gets this far multiplies again, so a slider is to be created
    // once.
    if (m_factor > 1) {
        m_maximum *= int(m_factor);
        m_minimum *= int(m_factor);
        m_position *= float(m_factor);
    }
    SetMap();
    Refresh();
    ApplyPos(m_position, false);
    return 1;
}

void CxSkinSlider::DestroyChildren()
{
    // The tip is a window of its own, made by showValueTip, so it is taken down here along with
    // the children.
    if (m_tip) {
        m_tip->SendMessage(WM_DESTROY);
        delete m_tip;
        m_tip = nullptr;
    }
    CxSkinCtrl::DestroyChildren();
}

// Draws the part of the bar up to the position, from the left or from the bottom. The image is cut
// by the same fraction rather than squeezed, so its pattern keeps its scale. A disabled slider
// without a disabled fill image shows no fill.
void CxSkinSlider::drawFill(CDrawGraphics *graphics)
{
    CDrawImage *image = CLayerWnd::IsEnabled(true) ? m_fill : m_fillDisabled;
    if (!image || range() <= 0)
        return;
    const float f = (m_position - float(m_minimum)) / float(range());
    if (m_orientation == 1) {
        const int width = int(f * float(m_barRect.Width()));
        // A strip of less than two pixels is left out.
        if (width < 2)
            return;
        const int top = m_barRect.top + (m_barRect.Height() - image->GetHeight()) / 2;
        graphics->DrawImage(image, QRect(m_barRect.left, top, width, image->GetHeight()),
            QRect(0, 0, int(f * float(image->GetWidth())), image->GetHeight()));
    } else {
        const int height = int(float(m_barRect.Height()) * f);
        if (height < 2)
            return;
        const int left = m_barRect.left + (m_barRect.Width() - image->GetWidth()) / 2;
        // The lowest rows of the image are used, as the fill grows upwards: at a quarter of an
        // image 100 high, rows 75 to 99.
        const int rows = int(f * float(image->GetHeight()));
        graphics->DrawImage(image,
            QRect(left, m_barRect.bottom - height, image->GetWidth(), height),
            QRect(0, image->GetHeight() - rows, image->GetWidth(), rows));
    }
}

void CxSkinSlider::Draw(CDrawDC *dc, const SkinRect *)
{
    CDrawGraphics graphics(dc);
    PrepareGraphics(&graphics);
    const bool enabled = CLayerWnd::IsEnabled(true);
    std::unique_ptr<CDrawImageAttributes> grey;
    // Without a disabled bar image the normal one is drawn grey.
    if (!enabled && !m_barDisabled) {
        grey = std::make_unique<CDrawImageAttributes>();
        grey->SetColorMatrix(CDrawColorMatrix::Grey(0.5f));
    }
    CDrawImage *bar = !enabled && m_barDisabled ? m_barDisabled : m_bar;
    if (bar)
        graphics.DrawImage(bar,
            QRect(m_barRect.left, m_barRect.top, m_barRect.Width(), m_barRect.Height()),
            QRect(0, 0, bar->GetWidth(), bar->GetHeight()), grey.get());
    // Drawn after the bar and before the thumb, so that it covers the one and lies under the
    // other.
    drawFill(&graphics);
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
            graphics.DrawImage(thumb,
                QRect(m_thumbRect.left, m_thumbRect.top, m_thumbRect.Width(), m_thumbRect.Height()),
                QRect(0, 0, thumb->GetWidth(), thumb->GetHeight()));
    }
    graphics.ResetTransform();
}

bool CxSkinSlider::allows(float value)
{
    return !m_listener || m_listener->CanSliderMoveTo(m_ctrlName, value) != 0;
}

// Reports the position in the displayed unit, 25 with a factor of 10 as 2.5. The second argument
// is 0 while a drag goes on and 1 for its release and for single steps.
void CxSkinSlider::notify(float value, int final)
{
    if (!m_listener)
        return;
    if (m_factor > 1)
        value /= float(m_factor);
    m_listener->OnSliderPosChanged(m_ctrlName, value, final);
}

bool CxSkinSlider::onTick(float value) const
{
    for (int tick : m_ticks)
        if (near(value, float(tick)))
            return true;
    return false;
}

// Moves m_position towards the value under the pointer and returns whether it moved. It writes the
// field directly because ApplyPos refuses changes during a drag. Without a small change the value
// is taken as it is; otherwise the position moves in whole small changes, and where there are
// ticks the result has to be one of them.
bool CxSkinSlider::snapDragValue(float candidate)
{
    if (m_smallChange <= 0) {
        m_position = candidate;
        return true;
    }
    float half = float(m_smallChange) * 0.5f;
    if (m_ticks.size() >= 2) {
        for (size_t i = 0; i + 1 < m_ticks.size(); ++i) {
            if (float(m_ticks[i]) <= candidate && candidate < float(m_ticks[i + 1])) {
                // Between two ticks, half their distance is the threshold instead of half a small
                // change.
                half = float((m_ticks[i + 1] - m_ticks[i]) / 2);
                break;
            }
        }
    }
    const float d = candidate - m_position;
    bool stepped = false;
    float next = m_position;
    if (d > half) {
        // Past the threshold, the distance is rounded to whole steps. With a small change of 10
        // and the position at 20, a candidate of 26 gives (5 + 6) / 10, cut to 1, and so 30; a
        // candidate of 24 moves nothing.
        next = m_position + float(m_smallChange) * std::trunc((half + d) / float(m_smallChange));
        stepped = true;
    } else if (d < -half) {
        // The mirror case: from 20, a candidate of 14 gives (-6 - 5) / 10, cut to -1, and so 10.
        next = m_position + float(m_smallChange) * std::trunc((d - half) / float(m_smallChange));
        stepped = true;
    }
    if (stepped && (m_ticks.empty() || onTick(next))) {
        m_position = std::trunc(next);
        return true;
    }
    // A position that already stands on a tick stays there. One lying between two ticks goes to
    // the neighbour in the direction of the drag: from 30 between 0 and 50, to 0 or to 50.
    if (std::fabs(d) <= 0.001f || m_ticks.size() < 2 || onTick(m_position))
        return false;
    for (size_t i = 0; i + 1 < m_ticks.size(); ++i) {
        if (float(m_ticks[i]) < m_position && m_position < float(m_ticks[i + 1])) {
            m_position = float(d < 0 ? m_ticks[i] : m_ticks[i + 1]);
            return true;
        }
    }
    return false;
}

void CxSkinSlider::dragTo(int x, int y)
{
    if (range() <= 0)
        return;
    float candidate = 0;
    if (m_orientation == 1) {
        const int px = std::max(x - m_dragOffsetX, m_trackRect.left);
        // At least 1, so that a track without length does not divide by zero.
        const int width = std::max(m_trackRect.Width(), 1);
        candidate = float(
            m_minimum + (std::min(m_trackRect.right, px) - m_trackRect.left) * range() / width);
    } else {
        const int py = std::max(y - m_dragOffsetY, m_trackRect.top);
        const int height = std::max(m_trackRect.Height(), 1);
        // Counted down from the maximum, as the top is the highest value: on a track from 10 to
        // 190 with a range of 0 to 100, y = 55 gives 100 - 25 = 75.
        candidate = float(
            m_maximum - range() * (std::min(m_trackRect.bottom, py) - m_trackRect.top) / height);
    }
    bool changed = false;
    if (allows(candidate) && snapDragValue(candidate)) {
        changed = true;
        // The thumb is placed from the snapped position and not from the pointer, so it jumps from
        // step to step.
        const float f = (m_position - float(m_minimum)) / float(range());
        if (m_orientation == 1) {
            // The width before the left edge moves: it is read from the rectangle.
            const int w = thumbWidth();
            m_thumbRect.left = std::max(
                int(f * float(m_trackRect.Width()) + float(m_trackRect.left)) - w / 2, 0);
            m_thumbRect.right = m_thumbRect.left + w;
        } else {
            const float g = (float(m_maximum) - m_position) / float(range());
            const int h = thumbHeight();
            m_thumbRect.top = std::max(
                int(g * float(m_trackRect.Height()) + float(m_trackRect.top)) - h / 2, 0);
            m_thumbRect.bottom = m_thumbRect.top + h;
        }
    }
    m_thumbState = 2;
    Redraw(false);
    showValueTip();
    if (changed)
        notify(m_position, 0);
}

// Moves one step up or down, for keys and paging. The step is the distance to the neighbouring
// tick if there is one, else the small change, else a hundredth of the range. The tip and the
// listener follow only when the position really changed.
bool CxSkinSlider::StepValue(bool increase)
{
    const float minimum = float(GetMinimum());
    const float maximum = float(GetMaximum());
    const float position = GetPos();
    float step = 0;
    if (!m_ticks.empty()) {
        // Finds the tick nearest to the position, from which the neighbour is taken.
        size_t u = 0;
        for (size_t i = 1; i < m_ticks.size(); ++i)
            if (std::fabs(position - float(m_ticks[i])) < std::fabs(position - float(m_ticks[u])))
                u = i;
        if (increase && u + 1 < m_ticks.size()) {
            // The distance between ticks fits only when the position stands on one. From 60 with
            // ticks at 0, 50 and 100, adding 50 misses, so the step becomes 100 - 60 = 40.
            step = float(std::abs(m_ticks[u + 1] - m_ticks[u]));
            if (!onTick(position + step))
                step = std::trunc(float(m_ticks[u + 1]) - position);
        } else if (!increase && u >= 1) {
            step = float(std::abs(m_ticks[u] - m_ticks[u - 1]));
            if (!onTick(position - step))
                step = std::trunc(position - float(m_ticks[u]));
        }
    }
    if (step == 0) {
        if (m_smallChange >= 1)
            step = float(m_smallChange);
        else
            step = std::max(float(int(maximum - minimum) / 100), 1.0f);
    }
    float value = increase ? position + step : position - step;
    // A refused value is skipped by one more step, and the listener is not asked about the second
    // one.
    if (!allows(value))
        value = increase ? value + step : value - step;
    value = std::min(std::max(value, minimum), maximum);
    const bool changed = ApplyPos(value, true);
    if (changed) {
        showValueTip();
        notify(value, 1);
    }
    return changed;
}

// One paging step towards the held point. m_direction is 1 while undecided, 2 towards the maximum
// and 0 towards the minimum; once chosen it is kept, so the thumb stops at the point instead of
// swinging around it. When no step is due or a step changes nothing, the repeat ends.
void CxSkinSlider::stepTowardPoint(int x, int y)
{
    bool stepped = false;
    bool changed = false;
    if (m_orientation == 1) {
        int start = m_thumbRect.left;
        int end = m_thumbRect.right;
        // Pixels per value. A thumb narrower than this is treated as that wide, so a point closer
        // than about half a value starts no step.
        const int unit = range() > 0 ? m_trackRect.Width() / range() : 0;
        if (end - start < unit) {
            const int centre = (start + end) / 2;
            start = centre - unit / 2;
            end = start + unit;
        }
        if (m_direction == 1) {
            if (x >= end)
                m_direction = 2;
            else if (x < start)
                m_direction = 0;
        }
        const int centre = (start + end) / 2;
        if ((m_direction == 2 && centre < x) || (m_direction == 0 && x < centre)) {
            stepped = true;
            changed = StepValue(m_direction == 2);
        }
    } else {
        const int centre = (m_thumbRect.top + m_thumbRect.bottom) / 2;
        if (m_direction == 1)
            m_direction = y < centre ? 2 : 0;
        if ((m_direction == 2 && m_thumbRect.top >= y)
            || (m_direction == 0 && y >= m_thumbRect.bottom)) {
            stepped = true;
            changed = StepValue(m_direction == 2);
        }
    }
    if (stepped && changed)
        return;
    m_repeat.stop();
    m_direction = 1;
    m_thumbState = 2;
    ShowHoverCursor(true);
}

void CxSkinSlider::repeatTick()
{
    // The step runs when the notification comes back, as the host's other messages do.
    if (m_buttonDown)
        PostMessage(kStepMessage, 0);
    else
        m_repeat.stop();
}

LRESULT CxSkinSlider::OnPostedMessage(UINT message, LPARAM lParam, int reserved)
{
    if (message == kStepMessage) {
        stepTowardPoint(m_repeatX, m_repeatY);
        return 0;
    }
    return CxSkinCtrl::OnPostedMessage(message, lParam, reserved);
}

void CxSkinSlider::OnLButtonDown(UINT flags, int x, int y)
{
    if (!CLayerWnd::IsEnabled(true) || m_minimum >= m_maximum || !m_thumbActive)
        return;
    m_buttonDown = true;
    const SkinRect hit = thumbAlong(m_barRect, 5);
    setDragOffsets(range());
    m_direction = 1;
    const SkinRect bar { m_barRect.left - 2, m_barRect.top - 2, m_barRect.right + 2,
        m_barRect.bottom + 2 };
    // The thumb is tested before the bar it lies on; only a press beside it starts paging.
    if (RectContains(hit, x, y)) {
        pressThumb();
        Redraw(false);
    } else if (RectContains(bar, x, y)) {
        startPaging(x, y);
    }
    SetFocus();
    CxSkinCtrl::OnLButtonDown(flags, x, y);
}

void CxSkinSlider::OnMouseMove(UINT flags, int x, int y)
{
    if (!CLayerWnd::IsEnabled(true))
        return;
    if (flags & MK_LBUTTON) {
        if (m_dragging) {
            dragTo(x, y);
        } else {
            // Paging heads for the latest pointer position, so the target can be moved while the
            // button is held.
            m_repeatX = x;
            m_repeatY = y;
            CxSkinCtrl::OnMouseMove(flags, x, y);
        }
        return;
    }
    if (RectContains(m_thumbRect, x, y)) {
        ShowHoverCursor(true);
        // The tip is renewed only after the pointer has moved more than one pixel since the last
        // time.
        if (m_tipOn && (std::abs(x - m_lastTipX) > 1 || std::abs(y - m_lastTipY) > 1)) {
            m_lastTipX = x;
            m_lastTipY = y;
            showValueTip();
        }
    } else {
        ShowHoverCursor(false);
        hideValueTip();
    }
    trackThumbHover(m_barRect, x, y);
}

void CxSkinSlider::OnLButtonUp(UINT flags, int x, int y)
{
    if (!CLayerWnd::IsEnabled(true))
        return;
    endThumbPress();
    if (m_dragging) {
        // Cleared before the final report, as ApplyPos would refuse a position set by the listener
        // in that call.
        m_dragging = 0;
        notify(m_position, 1);
    } else {
        m_direction = 1;
    }
    ShowHoverCursor(false);
    CxSkinCtrl::OnLButtonUp(flags, x, y);
}

int CxSkinSlider::OnMouseLeave(int, int)
{
    hideValueTip();
    leaveThumb();
    return 0;
}

void CxSkinSlider::OnKeyDown(UINT key, UINT, UINT)
{
    if (!CLayerWnd::IsEnabled(true) || !m_thumbActive)
        return;
    bool changed = false;
    if (key == VK_UP || key == VK_RIGHT)
        changed = StepValue(true);
    else if (key == VK_LEFT || key == VK_DOWN)
        changed = StepValue(false);
    else
        return;
    // StepValue has just shown the tip; after a key it is not left standing.
    if (changed)
        hideValueTip();
}

// Creates the tip on first use, fills it with the current value and places it beside the thumb.
// Without a host window there is no tip, and after a failed creation m_tip is null again, so the
// next call tries anew.
void CxSkinSlider::showValueTip()
{
    if (!m_tipOn)
        return;
    CWnd *host = GetHostWnd();
    if (!host)
        return;
    if (!m_tip) {
        m_tip = new CIntelliTip2();
        if (!m_tip->Create(host)) {
            delete m_tip;
            m_tip = nullptr;
            return;
        }
    }
    m_tip->SetText(FormatValueTip());
    // The size SetText gave: the window itself has none before its first show.
    const int width = m_tip->m_width;
    const int height = m_tip->m_height;
    QPoint anchor(
        (m_thumbRect.left + m_thumbRect.right) / 2, (m_thumbRect.top + m_thumbRect.bottom) / 2);
    if (m_orientation == 1) {
        // The tip goes two pixels above the thumb. With a thumb from 90 to 110 whose top is at 30
        // and a tip of 40 by 20, the anchor is x = 120, y = 8.
        anchor.setY(m_thumbRect.top - height - 2);
        anchor.setX(anchor.x() + width / 2);
    } else {
        anchor.setX(m_thumbRect.left - 2);
        anchor.setY(anchor.y() - height / 2);
    }
    ClientToScreen(&anchor);
    m_tip->SetPosition(anchor.x(), anchor.y());
    // Should Show lead back into hideValueTip, the tip would be deleted while its own method still
    // runs. The flag makes that call leave only a request, which is carried out once Show has
    // returned.
    m_tipShowing = true;
    m_tip->Show();
    m_tipShowing = false;
    if (m_tipHideWaiting) {
        m_tipHideWaiting = false;
        hideValueTip();
    }
}

// Destroys the tip rather than hiding it; the next showValueTip builds a new one.
void CxSkinSlider::hideValueTip()
{
    if (!m_tipOn || !m_tip || !m_tip->GetSafeHwnd())
        return;
    if (m_tipShowing) {
        m_tipHideWaiting = true;
        return;
    }
    m_tip->SendMessage(WM_DESTROY);
    delete m_tip;
    m_tip = nullptr;
}
