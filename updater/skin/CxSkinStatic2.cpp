/*
 * Implements a skinned control that shows a still picture, an animated GIF or a text label, with
 * optional border lines, text glow and a selection rectangle dragged with the mouse. Pictures,
 * text and sizes can be set before creation; CreateObject then settles the window size from them,
 * and SetText later enlarges it when a new text needs more room. Draw paints everything from the
 * stored members, so the other methods change state and ask for a redraw. An animation is a chain
 * of timer events, each step arming the next, which StopAnimation has to break before the frames
 * or the control go away. The mouse handlers share one selection and work on it only while
 * m_mouseMove is set.
 */
#include "updater/skin/CxSkinStatic2.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawPen.h"
#include "platform/draw/CDrawStringFormat.h"
#include "platform/window/KxWindowLayer.h"
#include "updater/skin/SkinDraw.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinStrings.h"
#include "updater/skin/SkinValues.h"

#include <algorithm>

namespace {

const int kMeasureWidth = 600;
const int kMeasureHeight = 400;

} // namespace

CxSkinStatic2::CxSkinStatic2()
{
    // CreateObject and Draw compare the flags with exactly this value (written 4096 in Draw); any
    // other value turns off both the early text measuring and the enlarged text layout.
    m_formatFlags = 0x1000;
}

CxSkinStatic2::~CxSkinStatic2()
{
    // A pending timer event holds this object's pointer, so it has to be cancelled before the
    // members go.
    StopAnimation();
}

void CxSkinStatic2::releasePicture(bool release)
{
    ReleaseSkinImage(m_still, release);
    m_still = nullptr;
    if (m_isGif) {
        // Must come before the reset below: it reads the timer from m_animation, and a later event
        // would run animationStep on a null pointer.
        StopAnimation();
        m_animated = nullptr;
        m_animation.reset();
        m_isGif = 0;
    }
}

// Replaces the current picture; an empty path just removes it. The result is 1 even when nothing
// could be loaded. A GIF is only prepared here, and moves once StartAnimation is called.
int CxSkinStatic2::SetImage(const QString &path, bool release)
{
    releasePicture(release);
    if (path.isEmpty())
        return 1;
    QSize size;
    if (path.contains(QLatin1String(".gif")) || path.contains(QLatin1String(".GIF"))) {
        // Set before loading, so a GIF that fails to load still takes the GIF branch in Draw and
        // shows nothing.
        m_isGif = 1;
        m_animated = LoadSkinImageFile(path, true);
        if (m_animated) {
            m_animation = std::make_unique<Animation>();
            m_animation->frameCount = m_animated->GetFrameCount();
            m_animation->delays = m_animated->GetFrameDelays();
            size = m_animated->GetSize();
        }
    } else {
        m_still = LoadSkinImage(path, true);
        if (m_still)
            size = m_still->GetSize();
    }
    // The picture's size is taken only while the control has no area of its own, so a size given
    // earlier wins.
    if (GetRect().IsEmpty() && size.isValid() && !size.isEmpty()) {
        m_designWidth = size.width();
        m_designHeight = size.height();
    }
    return 1;
}

int CxSkinStatic2::SetFormatFlags(int flags)
{
    m_formatFlags = flags;
    return 1;
}

void CxSkinStatic2::SetBorderLine(const QString &text)
{
    const std::vector<QString> pieces = Tokenize(text, QStringLiteral(","));
    // Anything but four pieces leaves the previous borders untouched. With "1,0,0,1" the left and
    // bottom edges are drawn.
    if (pieces.size() != 4)
        return;
    m_borderText = text;
    m_borderLeft = WideToInt(pieces[0]);
    m_borderTop = WideToInt(pieces[1]);
    m_borderRight = WideToInt(pieces[2]);
    m_borderBottom = WideToInt(pieces[3]);
}

int CxSkinStatic2::DrawSnapshot(CDrawDC *dc)
{
    CDrawDC *snapshot = GetBackgroundSnapshot().GetDC();
    if (!snapshot || !dc)
        return 0;
    return dc->BitBlt(0, 0, m_rect.Width(), m_rect.Height(), snapshot, 0, 0) ? 1 : 0;
}

bool CxSkinStatic2::IsAnimating() const
{
    return m_animation && m_animation->running;
}

int CxSkinStatic2::GetShownFrame() const
{
    return m_animated ? m_animated->GetActiveFrame() : 0;
}

void CxSkinStatic2::StartAnimation()
{
    // A second call while running is ignored, which keeps a single timer chain. The frame count
    // check also protects the modulo in animationStep from zero.
    if (!m_animation || m_animation->running || m_animation->frameCount <= 0)
        return;
    // Has to be set first, because animationStep returns at once when the animation is not
    // running.
    m_animation->running = true;
    animationStep();
}

void CxSkinStatic2::animationStep()
{
    Animation &animation = *m_animation;
    // The event that led here has fired, so its id is dropped and StopAnimation will not try to
    // kill it.
    animation.timer = 0;
    if (!animation.running)
        return;
    const int shown = animation.current;
    m_animated->SelectActiveFrame(shown);
    // A hidden control skips the redraw but keeps advancing its frames.
    if (IsVisible())
        Redraw(false);
    // Wraps around: with 3 frames the order is 0, 1, 2, 0. As the next frame is stored, a restart
    // after StopAnimation goes on from there.
    animation.current = (shown + 1) % animation.frameCount;
    // A frame without a delay entry, or with a negative one, waits 0; a stored delay of 5 is
    // passed to the timer as 50.
    const qint32 delay = shown < int(animation.delays.size()) ? animation.delays[shown] : 0;
    animation.timer = KxWindowLayer::mediaTimers()->setEvent(
        UINT(std::max(delay, 0) * 10), false, [this] { animationStep(); });
}

void CxSkinStatic2::StopAnimation()
{
    if (!m_animation || !m_animation->running)
        return;
    m_animation->running = false;
    if (m_animation->timer)
        KxWindowLayer::mediaTimers()->killEvent(m_animation->timer);
    m_animation->timer = 0;
}

void CxSkinStatic2::SetWidth(int value)
{
    m_designWidth = value;
    // An explicit size in either direction stops SetText from resizing the window and Draw from
    // enlarging the text layout.
    m_sizeFixed = 1;
}

void CxSkinStatic2::SetHeight(int value)
{
    m_designHeight = value;
    m_sizeFixed = 1;
}

// Limits the measured text to 600 by 400, so a text of 900 by 30 counts as 600 by 30.
QSize CxSkinStatic2::measureCapped()
{
    const QSize size = MeasureOwnText();
    return QSize(std::min(size.width(), kMeasureWidth), std::min(size.height(), kMeasureHeight));
}

void CxSkinStatic2::SetText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Before creation the text is only stored; CreateObject measures it.
    if (!IsCreated())
        return;
    const QSize measured = measureCapped();
    if (measured.width() <= m_extentWidth && measured.height() <= m_extentHeight)
        return;
    // The extent never shrinks here: 100 by 20 with a new text of 140 by 16 becomes 140 by 20. A
    // shorter text therefore leaves the window as it is.
    m_extentWidth = std::max(m_extentWidth, measured.width());
    m_extentHeight = std::max(m_extentHeight, measured.height());
    if (m_sizeFixed)
        return;
    m_designWidth = m_extentWidth;
    m_designHeight = m_extentHeight;
    MoveWindow(SkinRect { m_rect.left, m_rect.top, m_rect.left + m_designWidth,
                   m_rect.top + m_designHeight },
        false);
}

int CxSkinStatic2::CreateObject()
{
    if (!Create(GetDesignBox(), m_parent, m_ctrlId))
        return 0;
    m_extentWidth = m_designWidth;
    m_extentHeight = m_designHeight;
    // Measured even when the window already has an area, since Draw compares this extent with the
    // window size.
    if (m_formatFlags == 0x1000 && !m_text.isEmpty() && !m_sizeFixed) {
        const QSize measured = measureCapped();
        m_extentWidth = measured.width();
        m_extentHeight = measured.height();
    }
    SkinRect rect = GetRect();
    if (rect.IsEmpty()) {
        if (m_still) {
            if (m_designWidth == 0)
                m_designWidth = m_still->GetWidth();
            if (m_designHeight == 0)
                m_designHeight = m_still->GetHeight();
        } else if (!m_text.isEmpty()) {
            // Still zero here when the block above was skipped, for instance with other format
            // flags.
            if (m_extentWidth == 0 || m_extentHeight == 0) {
                const QSize measured = measureCapped();
                m_extentWidth = measured.width();
                m_extentHeight = measured.height();
            }
            // Adds 3 on each side for the glow, matching the shift below. A text of 80 by 16 at
            // 50, 50 without a design size gets a window of 86 by 22 at 47, 47.
            if (m_textGlowSize > 0) {
                m_extentWidth += 6;
                m_extentHeight += 6;
            }
            if (m_designWidth == 0) {
                m_designWidth = m_extentWidth;
                SetAutoSizeFlag(true);
            }
            if (m_designHeight == 0) {
                m_designHeight = m_extentHeight;
                SetAutoSizeFlag(true);
            }
        }
        // Room for the halo.
        if (m_textGlowSize > 0) {
            rect.left -= 3;
            rect.top -= 3;
        }
        MoveWindow(
            SkinRect { rect.left, rect.top, rect.left + m_designWidth, rect.top + m_designHeight },
            false);
    } else if (m_textGlowSize > 0) {
        // A window that already has an area keeps its size and is only shifted.
        MoveWindow(RectOffset(rect, -3, -3), false);
    }
    Refresh();
    return 1;
}

void CxSkinStatic2::Draw(CDrawDC *dc, const SkinRect *)
{
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    CDrawGraphics graphics(dc);
    PrepareGraphics(&graphics);
    const bool enabled = IsEnabled(true);
    // A GIF is all that is shown: background, borders, text and selection are skipped.
    if (m_isGif) {
        if (m_animated)
            graphics.DrawImage(m_animated, QRectF(0, 0, width, height),
                QRectF(0, 0, m_animated->GetWidth(), m_animated->GetHeight()));
        graphics.ResetTransform();
        return;
    }
    if (m_still) {
        if (GetClipPath())
            DrawImageSupersampled(&graphics, m_still, 0, 0, width, height, GetStretchMode(),
                m_transparency, !enabled, GetClipPath());
        else
            DrawImageStretched(&graphics, m_still, 0, 0, width, height, GetStretchMode(),
                m_transparency, !enabled);
    } else if (m_hasBackground) {
        const CDrawBrush brush(m_backColor);
        graphics.FillRectangle(&brush, QRectF(0, 0, width, height));
    }
    // The four border values only switch their edges on; each line has this colour and a width of
    // 1.
    const CDrawPen border(m_borderColour, 1.0);
    const auto line = [&](int x1, int y1, int x2, int y2) {
        graphics.DrawLine(&border, QPointF(x1, y1), QPointF(x2, y2));
    };
    if (m_borderLeft)
        line(0, height, 0, -1);
    if (m_borderTop)
        line(0, -1, width, -1);
    if (m_borderRight)
        line(width, -1, width, height);
    if (m_borderBottom)
        line(width, height, 0, height);
    if (!m_text.isEmpty()) {
        // The glow is left out while disabled. It is painted before the text in both branches, so
        // the letters lie on top of it.
        const bool glow = enabled && m_textGlowSize > 0;
        const bool antiAlias = glow || m_antiAlias;
        const Draw::Argb colour = enabled ? m_foreColor : m_disabledColor;
        if (m_textHtml) {
            if (glow)
                DrawGlowText(&graphics, -1, 0, width, height, StripTags(m_text), m_fontFamily,
                    m_fontSize, m_fontStyle, LightenColor(m_foreColor, 50), 4);
            DrawFormattedTextOffscreen(&graphics, m_text, SkinRect { 0, 1, width, height + 1 },
                m_fontSize, m_fontFamily, m_fontStyle, colour, antiAlias);
        } else {
            const CDrawFont font(m_fontFamily, m_fontSize, m_fontStyle, Draw::Unit(m_fontUnit));
            const CDrawBrush brush(colour);
            CDrawStringFormat format(m_formatFlags);
            format.SetAlignment(Draw::StringAlignment(m_hAlign));
            format.SetLineAlignment(Draw::StringAlignment(m_vAlign));
            format.SetTrimming(Draw::StringTrimming(m_trimming));
            if (glow)
                DrawGlowText(&graphics, -1, 0, width, height, m_text, m_fontFamily, m_fontSize,
                    m_fontStyle, LightenColor(m_foreColor, m_textGlowSize), 4);
            QSize layout(width, height);
            // If the text was measured larger than the window, it is laid out in the larger box: a
            // window of 100 by 20 and an extent of 140 by 16 give a layout of 140 by 20.
            const bool wider = width < m_extentWidth || height < m_extentHeight;
            if (m_formatFlags == 4096 && !m_sizeFixed && wider)
                layout = QSize(std::max(width, m_extentWidth), std::max(height, m_extentHeight));
            DrawTextOffscreen(
                &graphics, m_text, 0, 0, width, height, &font, &brush, &format, &layout, antiAlias);
        }
    }
    if (m_selectionShown && !m_selection.IsEmpty()) {
        const QRect outer(
            m_selection.left, m_selection.top, m_selection.Width(), m_selection.Height());
        const CDrawPen red(0xFFFF0000, 1.0);
        const CDrawPen blue(0xFF0000FF, 1.0);
        graphics.DrawRectangle(&red, QRectF(outer));
        // The blue frame lies one pixel inside the red one: for a selection of 20 by 10 at 10, 10
        // it is 18 by 8 at 11, 11.
        graphics.DrawRectangle(&blue, QRectF(outer.adjusted(1, 1, -1, -1)));
    }
    graphics.ResetTransform();
}

void CxSkinStatic2::updateSelection(int x, int y)
{
    // The pointer is held inside the control, and the inner maximum keeps the limit at 0 when the
    // control has no area. With a width of 100 and the anchor at 40, x = 150 selects 40 to 99 and
    // x = -5 selects 0 to 40, so dragging works in both directions.
    const int cx = std::min(std::max(x, 0), std::max(m_rect.Width() - 1, 0));
    const int cy = std::min(std::max(y, 0), std::max(m_rect.Height() - 1, 0));
    m_selection = SkinRect { std::min(m_anchor.x(), cx), std::min(m_anchor.y(), cy),
        std::max(m_anchor.x(), cx), std::max(m_anchor.y(), cy) };
}

void CxSkinStatic2::OnLButtonDown(UINT flags, int x, int y)
{
    CxSkinCtrl::OnLButtonDown(flags, x, y);
    if (!m_mouseMove)
        return;
    // Starts at one pixel because Draw skips an empty selection.
    m_selection = SkinRect { x, y, x + 1, y + 1 };
    m_anchor = QPoint(x, y);
    m_dragging = true;
    m_selectionShown = true;
    Redraw(false);
}

void CxSkinStatic2::OnMouseMove(UINT flags, int x, int y)
{
    if (m_mouseMove) {
        ShowHoverCursor(true);
        if (m_dragging) {
            const SkinRect before = m_selection;
            updateSelection(x, y);
            // Moves that leave the clamped selection unchanged, such as those further outside an
            // edge, cost no redraw.
            if (!(before == m_selection))
                Redraw(false);
        }
    }
    CxSkinCtrl::OnMouseMove(flags, x, y);
}

void CxSkinStatic2::OnLButtonUp(UINT flags, int x, int y)
{
    if (m_mouseMove && m_dragging) {
        // Only the drag ends; m_selectionShown stays set, so the rectangle remains visible.
        m_dragging = false;
        updateSelection(x, y);
        Redraw(false);
    }
    CxSkinCtrl::OnLButtonUp(flags, x, y);
}

int CxSkinStatic2::OnMouseLeave(int x, int y)
{
    if (!m_mouseMove)
        return CxSkinCtrl::OnMouseLeave(x, y);
    // Leaving ends a drag with the selection as last updated, and later moves no longer change it
    // until the next press.
    if (m_unnamed || m_dragging) {
        m_unnamed = false;
        m_dragging = false;
        Redraw(false);
    }
    ShowHoverCursor(false);
    SetHover(false);
    return 0;
}

bool CxSkinStatic2::HitTest(int x, int y, int flag)
{
    // Comes first so that a control used for selecting gets the mouse whatever m_freeze and flag
    // say.
    if (m_mouseMove)
        return RectContains(GetRect(), x, y);
    // A plain picture or label never keeps a press from counting as one on the window.
    if (m_freeze || flag != 0)
        return false;
    return RectContains(GetRect(), x, y);
}

void CxSkinStatic2::CloneTo(CxSkinCtrl *other)
{
    CxSkinCtrl::CloneTo(other);
    // For a target of another class only the base part is copied.
    auto *copy = dynamic_cast<CxSkinStatic2 *>(other);
    if (!copy)
        return;
    copy->m_formatFlags = m_formatFlags;
    copy->m_borderColour = m_borderColour;
    copy->SetBorderLine(m_borderText);
    copy->m_sizeFixed = m_sizeFixed;
    copy->m_still = m_still;
}

CxSkinStatic2 *CxSkinStatic2::Clone()
{
    auto *copy = new CxSkinStatic2();
    CloneTo(copy);
    return copy;
}
