/*
 * Draws a skinned push button from pictures picked by state and reports mouse releases to a
 * listener. The mouse handlers change the hover and pressed flags and ask for a repaint; Draw then
 * gets the picture, icon and text colour of the moment from ChooseBackground and hands the text to
 * drawText. The skin setters fill slots that may stay null, in which case ChooseBackground keeps a
 * more general picture. CreateObject sizes the button through AutoSize when no full design size is
 * given, then looks up the listener.
 */
#include "updater/skin/CxSkinButton2.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawStringFormat.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinDialog.h"
#include "updater/skin/CxSkinToolTip.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinDraw.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinStrings.h"

#include <vector>

CxSkinButton2::CxSkinButton2()
{
    // No clipping: a lit text may reach past the button.
    m_formatFlags = 0x2000;
}

// An empty path leaves the slot as it is. On a failed load the slot is already null when the
// exception leaves, so the earlier picture is no longer shown. The message must hold one %s for
// the path.
void CxSkinButton2::setSkin(CDrawImage *&slot, const QString &path, const char *message)
{
    if (path.isEmpty())
        return;
    slot = LoadSkinImage(path, true);
    if (!slot)
        throw CxSkinControlsException(FormatString(QString::fromLatin1(message), path));
}

void CxSkinButton2::SetPowerSkin(
    const QString &normal, const QString &pressed, const QString &hover, const QString &disabled)
{
    SetPowerNormalSkin(normal);
    SetPowerDownSkin(pressed);
    SetPowerOverSkin(hover);
    SetPowerDisableSkin(disabled);
}

void CxSkinButton2::SetContentSkin(const QString &path)
{
    setSkin(m_contentNormal, path, "SetContentSkin: failed to load content skin (%s)!");
}

void CxSkinButton2::SetContentDownSkin(const QString &path)
{
    setSkin(m_contentDown, path, "SetContentDownSkin: failed to load content down skin (%s)!");
}

void CxSkinButton2::SetContentOverSkin(const QString &path)
{
    setSkin(m_contentOver, path, "SetContentOverSkin: failed to load content over skin (%s)!");
}

void CxSkinButton2::SetContentSelectedSkin(const QString &path)
{
    setSkin(m_contentSelected, path, "SetContentDownSkin: failed to load content down skin (%s)!");
}

void CxSkinButton2::SetContentDisableSkin(const QString &path)
{
    setSkin(
        m_contentDisable, path, "SetContentDisableSkin: failed to load content disable skin (%s)!");
}

void CxSkinButton2::SetNormalSkin(const QString &path)
{
    // A disabled image that is the normal one falls back to the new normal image, faded.
    if (m_disable == m_normal)
        m_disable = nullptr;
    setSkin(m_normal, path, "SetNormalSkin: failed to load normal skin (%s)!");
}

void CxSkinButton2::SetOverSkin(const QString &path)
{
    setSkin(m_over, path, "SetSkin: failed to load over image (%s)!");
}

void CxSkinButton2::SetDisableSkin(const QString &path)
{
    setSkin(m_disable, path, "SetSkin: failed to load disabled image (%s)!");
}

void CxSkinButton2::SetDownSkin(const QString &path)
{
    setSkin(m_down, path, "SetSkin: failed to load down image (%s)!");
}

void CxSkinButton2::SetPowerNormalSkin(const QString &path)
{
    setSkin(m_powerNormal, path, "SetPowerSkin: failed to load power skin (%s)!");
}

void CxSkinButton2::SetPowerOverSkin(const QString &path)
{
    setSkin(m_powerOver, path, "SetPowerSkin: failed to load over image (%s)!");
}

void CxSkinButton2::SetPowerDownSkin(const QString &path)
{
    setSkin(m_powerDown, path, "SetPowerSkin: failed to load down image (%s)!");
}

void CxSkinButton2::SetPowerDisableSkin(const QString &path)
{
    setSkin(m_powerDisable, path, "SetPowerSkin: failed to load disabled image (%s)!");
}

void CxSkinButton2::SetContentImageAlign(int align)
{
    // The cast turns a negative value into a large one, so one comparison rejects both ends: -1
    // becomes 4294967295, while 0 to 3 pass.
    if (unsigned(align) > 3)
        throw CxSkinControlsException(FormatString(
            QStringLiteral("SetContentImageAlign: nAlign is invalid (nAlign=%d)!"), align));
    m_contentAlign = align;
}

void CxSkinButton2::SetSelectedForeground(Draw::Argb argb)
{
    // Any ARGB value is a valid colour, so a separate flag tells whether one was set.
    m_selectedColour = argb;
    m_hasSelectedColour = 1;
}

void CxSkinButton2::SetOverForeground(Draw::Argb argb)
{
    m_overColour = argb;
    m_hasOverColour = 1;
}

void CxSkinButton2::SetDownForeground(Draw::Argb argb)
{
    m_downColour = argb;
    m_hasDownColour = 1;
}

void CxSkinButton2::SetSelected(bool selected, bool redraw)
{
    if ((m_selected != 0) == selected)
        return;
    m_selected = selected ? 1 : 0;
    if (redraw)
        Redraw(false);
    // The tooltip swaps between two texts, so both must exist; with one missing, the tip is left
    // alone.
    if (m_toolTip.isEmpty() || m_checkToolTip.isEmpty())
        return;
    if (CxSkinToolTip *tip = DialogToolTipOf(this))
        tip->UpdateTipText(selected ? m_checkToolTip : m_toolTip, this);
}

QSize CxSkinButton2::GetNormalImageSize() const
{
    return m_normal ? m_normal->GetSize() : QSize(0, 0);
}

// Starts from the normal look and lets the selected state, then one of disabled, pressed or hover
// in that order, override it. Picture, icon and colour fall back separately: a button with no
// hover picture can still change its icon or text colour under the mouse.
CDrawImage *CxSkinButton2::ChooseBackground(
    bool *faded, Draw::Argb *textColour, CDrawImage **content)
{
    CDrawImage *background = m_normal;
    CDrawImage *icon = m_contentNormal;
    Draw::Argb colour = m_foreColor;
    *faded = false;
    if (m_selected) {
        if (m_powerNormal)
            background = m_powerNormal;
        if (m_contentSelected)
            icon = m_contentSelected;
    }
    if (!IsEnabled(true)) {
        // Tells whether a disabled picture of its own was found. If not, the picture chosen so far
        // is drawn faded. A disabled slot holding the same picture as the normal one counts as
        // none.
        bool distinct = false;
        if (m_selected) {
            if (m_powerDisable && m_powerDisable != m_powerNormal) {
                background = m_powerDisable;
                distinct = true;
            }
        } else if (m_disable && m_disable != m_normal) {
            background = m_disable;
            distinct = true;
        }
        if (m_contentDisable)
            icon = m_contentDisable;
        colour = m_disabledColor;
        *faded = !distinct;
    } else if (m_pressed) {
        if (m_down)
            background = m_down;
        if (m_contentDown)
            icon = m_contentDown;
        if (m_hasDownColour)
            colour = m_downColour;
    } else if (m_hoverState) {
        // A selected button looks only at its own hover picture; without one it keeps the
        // background chosen above instead of jumping to the unselected hover look.
        if (m_selected ? m_powerOver != nullptr : m_over != nullptr)
            background = m_selected ? m_powerOver : m_over;
        if (m_contentOver)
            icon = m_contentOver;
        if (m_hasOverColour)
            colour = m_overColour;
        // Comes after the hover colour, so a selected button keeps its selected colour under the
        // mouse.
        if (m_selected && m_hasSelectedColour)
            colour = m_selectedColour;
    } else if (m_selected && m_hasSelectedColour) {
        colour = m_selectedColour;
    }
    *textColour = colour;
    *content = icon;
    return background;
}

void CxSkinButton2::Draw(CDrawDC *dc, const SkinRect *)
{
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    CDrawGraphics graphics(dc);
    PrepareGraphics(&graphics);
    bool faded = false;
    Draw::Argb colour = m_foreColor;
    CDrawImage *content = nullptr;
    CDrawImage *background = ChooseBackground(&faded, &colour, &content);
    SkinRect area { 0, 0, width, height };
    if (background) {
        // In position 3 the text stands to the right of the picture, so a wider button does not
        // stretch it, and spare height is split above and below. With a height of 30 and a picture
        // 20 high, cut is 5 and the area runs from 5 to 25.
        if (m_textPosition == 3 && width > background->GetWidth()) {
            area.right = background->GetWidth();
            if (height > background->GetHeight()) {
                const int cut = (height - background->GetHeight()) / 2;
                area.top += cut;
                area.bottom -= cut;
            }
        }
        DrawImageThreePart(&graphics, background, area.left, area.top, area.right, area.bottom,
            m_transparency, faded, m_sliced != 0, true, 15, 15);
    }
    if (content) {
        // A positive text offset limits the icon to the space before the text: with m_textOffsetX
        // 40 and an icon 16 wide, a centred icon starts at 12.
        const int areaWidth = m_textOffsetX > 0 ? m_textOffsetX : area.Width();
        const int areaHeight = m_textOffsetY > 0 ? m_textOffsetY : area.Height();
        int x = area.left + (areaWidth - content->GetWidth()) / 2;
        if (m_contentAlign == 1)
            x = area.left + 3;
        else if (m_contentAlign == 3)
            x = area.left + (areaWidth - content->GetWidth()) - 3;
        // The added 1 rounds an odd remainder up: 20 high with a 15 high icon gives 3, not 2.
        const int y = area.top + (areaHeight - content->GetHeight() + 1) / 2;
        graphics.DrawImage(content, QRect(x, y, content->GetWidth(), content->GetHeight()),
            QRect(0, 0, content->GetWidth(), content->GetHeight()));
    }
    SkinRect text { 0, m_textOffsetY, width, height };
    // Uses the normal icon's width whatever icon is drawn, so the text does not shift when the
    // state changes. A 16 wide icon on the left moves the text to 21.
    if (m_contentNormal) {
        if (m_contentAlign == 1)
            text.left = m_contentNormal->GetWidth() + 5;
        else if (m_contentAlign == 3)
            text.right = width - m_contentNormal->GetWidth();
    }
    if (m_textPosition == 3) {
        // Sets both sides anew, so the icon indents above have no effect here. The gap is virtual:
        // with a picture 16 wide, a push button starts its text at 18 and a check box at 23.
        const int imageWidth = m_normal ? m_normal->GetWidth() : 0;
        text.left = GetTextGap() + imageWidth;
        text.right = imageWidth + width;
    }
    text.left += m_textOffsetX;
    if (!m_text.isEmpty())
        drawText(&graphics, text, colour);
    graphics.ResetTransform();
}

void CxSkinButton2::drawText(CDrawGraphics *graphics, const SkinRect &area, Draw::Argb colour)
{
    const CDrawFont font(m_fontFamily, m_fontSize, m_fontStyle, Draw::Unit(m_fontUnit));
    const CDrawBrush brush(colour);
    CDrawStringFormat format(m_formatFlags);
    format.SetAlignment(Draw::StringAlignment(m_hAlign));
    format.SetLineAlignment(Draw::StringAlignment(m_vAlign));
    format.SetTrimming(Draw::StringTrimming(m_trimming));
    // With no lighting set, the text is drawn once into the whole area and the format places it.
    // Lit text is measured and centred by hand below, since the halo needs the rectangle of the
    // words themselves.
    if (m_textGlowSize <= 0 && m_overLighting <= 0 && m_downLighting <= 0) {
        DrawTextOffscreen(graphics, m_text, area.left, area.top, area.right, area.bottom, &font,
            &brush, &format, nullptr, true);
        return;
    }
    const bool enabled = IsEnabled(true);
    // A steady glow shows whenever the button is enabled; hover and down lighting need their state
    // as well. A disabled button keeps the same layout without a halo, so its text stays in place.
    const bool glow = enabled
        && (m_textGlowSize > 0 || (m_hoverState && m_overLighting > 0)
            || ((m_selected || m_pressed) && m_downLighting > 0));
    const Draw::Argb glowColour
        = LightenColor(colour, m_hoverState ? m_overLighting : m_downLighting);
    // Measuring with a slightly larger font than the drawn one leaves some slack in the
    // rectangles.
    const CDrawFont measuring(m_fontFamily, m_fontSize + 1.0, m_fontStyle, Draw::Unit(m_fontUnit));
    const int centre = (area.left + area.right) / 2;
    const auto piece = [&](const QString &line, SkinRect rect, bool twoLines) {
        if (glow) {
            SkinRect halo = rect;
            if (twoLines) {
                halo = SkinRect { rect.left - 4, rect.top - 5, rect.right + 4, rect.bottom + 3 };
            } else {
                // Short pieces widen by a larger share, as a twentieth of them would be almost
                // nothing: 30 wide gives 6 on each side, 200 wide gives 10.
                const int widen = rect.Width() < 40 ? rect.Width() / 5 : rect.Width() / 20;
                halo = SkinRect { rect.left - widen, rect.top - 1, rect.right + widen,
                    rect.bottom - 1 };
            }
            DrawGlowText(graphics, halo.left, halo.top, halo.Width(), halo.Height(), line,
                m_fontFamily, int(m_fontSize), m_fontStyle, glowColour, twoLines ? 10 : 11);
        }
        DrawTextOffscreen(graphics, line, rect.left, rect.top, rect.right, rect.bottom, &font,
            &brush, &format, nullptr, true);
    };
    const int measured = MeasureTextString(graphics, m_text, &measuring, 0).width();
    if (measured > area.Width() && m_text.contains(QLatin1Char(' '))) {
        std::vector<QString> words;
        SplitString(m_text, words, QStringLiteral(" "));
        // Splits by number of words, not by width: three words give one on the first line and two
        // on the second.
        const size_t half = words.size() / 2;
        QStringList first;
        QStringList second;
        for (size_t i = 0; i < words.size(); ++i)
            (i < half ? first : second) << words[i];
        const QString line1 = first.join(QLatin1Char(' '));
        const QString line2 = second.join(QLatin1Char(' '));
        const int w1 = MeasureTextString(graphics, line1, &measuring, 0).width();
        const int w2 = MeasureTextString(graphics, line2, &measuring, 0).width();
        // For an area from 0 to 40 the first line takes 2 to 21 and the second 20 to 38, each
        // centred on its own width.
        piece(line1,
            SkinRect { centre - w1 / 2, area.top + 2, centre - w1 / 2 + w1,
                (area.bottom + area.top + 2) / 2 },
            true);
        piece(line2,
            SkinRect { centre - w2 / 2, (area.top + area.bottom) / 2, centre - w2 / 2 + w2,
                area.bottom - 2 },
            true);
        return;
    }
    piece(m_text,
        SkinRect { centre - measured / 2, area.top, centre - measured / 2 + measured, area.bottom },
        false);
}

bool CxSkinButton2::insideClient(int x, int y)
{
    return RectContains(GetClientRect(), x, y);
}

void CxSkinButton2::click()
{
    // Checked at the moment of the click, so a button disabled after the press reports nothing.
    if (IsEnabled(true) && m_listener)
        m_listener->OnClick(m_ctrlName);
}

void CxSkinButton2::OnLButtonDown(UINT flags, int x, int y)
{
    CxSkinCtrl::OnLButtonDown(flags, x, y);
    m_pressed = true;
    Redraw(false);
}

void CxSkinButton2::OnMouseMove(UINT flags, int x, int y)
{
    if (IsEnabled(true))
        ShowHoverCursor(true);
    // Repaints on entering, not with every move. The flag is also set on a disabled button, where
    // ChooseBackground tests the disabled state first and ignores it.
    if (!m_hoverState) {
        m_hoverState = true;
        Redraw(false);
    }
    CxSkinCtrl::OnMouseMove(flags, x, y);
}

int CxSkinButton2::OnMouseLeave(int, int)
{
    if (m_hoverState || m_pressed) {
        m_hoverState = false;
        m_pressed = false;
        Redraw(false);
    }
    ShowHoverCursor(false);
    SetHover(false);
    return 0;
}

void CxSkinButton2::OnLButtonUp(UINT flags, int x, int y)
{
    // Cleared before the click is reported, so the listener finds the button released. The hover
    // look returns with the next mouse move.
    m_hoverState = false;
    m_pressed = false;
    Redraw(false);
    CxSkinCtrl::OnLButtonUp(flags, x, y);
    // A disarmed button swallows one release and arms itself again.
    if (!m_clickArmed) {
        m_clickArmed = 1;
        return;
    }
    if (insideClient(x, y))
        click();
}

void CxSkinButton2::OnLButtonDblClk(UINT, int x, int y)
{
    if (insideClient(x, y) && IsEnabled(true) && m_listener)
        m_listener->OnDoubleClick(m_ctrlName);
}

void CxSkinButton2::OnRButtonUp(UINT flags, int x, int y)
{
    if (insideClient(x, y) && IsEnabled(true) && m_listener)
        m_listener->OnRightClick(m_ctrlName);
    m_pressed = false;
    CxSkinCtrl::OnRButtonUp(flags, x, y);
}

void CxSkinButton2::AutoSize()
{
    if (m_normal) {
        m_designWidth = m_normal->GetWidth();
        m_designHeight = m_normal->GetHeight();
    }
    if (!m_text.isEmpty()) {
        SetAutoSizeFlag(true);
        const QSize text = MeasureOwnText();
        if (m_designWidth != 0 && m_designHeight != 0) {
            // Text over the picture enlarges the button only where it is larger: a picture of 80
            // by 24 with a text of 90 by 16 gives 96 by 24.
            if (m_textPosition == 1) {
                if (text.width() > m_designWidth)
                    m_designWidth = text.width() + 6;
                if (text.height() > m_designHeight)
                    m_designHeight = text.height() + 4;
            } else if (m_textPosition == 3) {
                m_designWidth += text.width();
                if (text.height() > m_designHeight)
                    m_designHeight = text.height();
            }
        } else {
            // Without a full size so far, the text alone sets the box. Both sizes are nonzero
            // afterwards, so a second call takes the branch above and does not shift the box
            // again.
            m_designWidth = text.width() + 6;
            m_designHeight = text.height() + 4;
            m_formatFlags = 0x1000;
            m_trimming = 0;
            if (m_textGlowSize > 0 || m_overLighting > 0 || m_downLighting > 0) {
                // Room for the halo on every side.
                m_designLeft -= 3;
                m_designTop -= 3;
                m_designWidth = text.width() + 12;
                m_designHeight = text.height() + 10;
            }
        }
    }
    if (IsCreated())
        MoveWindow(GetDesignBox(), false);
}

int CxSkinButton2::CreateObject()
{
    // One missing dimension is enough to size the button anew, which also replaces the other when
    // there is a picture or text.
    if (m_designWidth == 0 || m_designHeight == 0)
        AutoSize();
    const int created = Create(GetDesignBox(), m_parent, m_ctrlId);
    if (created) {
        // Looked up only after a successful Create. Without a handler the listener is null and
        // clicks go nowhere. This also replaces a listener set earlier.
        IHandler *handler = FindHandler(this);
        m_listener = handler ? static_cast<IxSkinButtonListener *>(handler) : nullptr;
        Refresh();
    }
    return created;
}

void CxSkinButton2::RefreshLanguage(bool byKey)
{
    CxSkinCtrl::RefreshLanguage(byKey);
    const QString tip = LookupLanguageString(m_checkToolTip, byKey);
    if (tip.isEmpty())
        return;
    SetCheckToolTip(tip);
    // While selected, the tooltip shows the check text, so it is renewed at once; otherwise
    // SetSelected brings it in later.
    if (byKey && m_selected) {
        if (CxSkinToolTip *shown = DialogToolTipOf(this))
            shown->UpdateTipText(tip, this);
    }
}

void CxSkinButton2::CloneTo(CxSkinCtrl *other)
{
    CxSkinCtrl::CloneTo(other);
    auto *button = dynamic_cast<CxSkinButton2 *>(other);
    if (!button)
        return;
    // Pointers are shared, not duplicated, as the image cache owns the pictures. Hover, pressed
    // and selected states are not carried over.
    button->m_contentNormal = m_contentNormal;
    button->m_contentDown = m_contentDown;
    button->m_contentOver = m_contentOver;
    button->m_contentSelected = m_contentSelected;
    button->m_contentDisable = m_contentDisable;
    button->m_normal = m_normal;
    button->m_down = m_down;
    button->m_disable = m_disable;
    button->m_over = m_over;
    button->m_powerNormal = m_powerNormal;
    button->m_powerDown = m_powerDown;
    button->m_powerOver = m_powerOver;
    button->m_powerDisable = m_powerDisable;
    button->m_contentAlign = m_contentAlign;
    button->m_checkToolTip = m_checkToolTip;
    button->m_clickArmed = m_clickArmed;
    button->m_hasSelectedColour = m_hasSelectedColour;
    button->m_selectedColour = m_selectedColour;
    button->m_hasDownColour = m_hasDownColour;
    button->m_downColour = m_downColour;
    button->m_hasOverColour = m_hasOverColour;
    button->m_overColour = m_overColour;
    button->m_textPosition = m_textPosition;
    button->m_overLighting = m_overLighting;
    button->m_downLighting = m_downLighting;
    button->m_textOffsetX = m_textOffsetX;
    button->m_textOffsetY = m_textOffsetY;
    button->m_listener = m_listener;
}

CxSkinButton2 *CxSkinButton2::Clone()
{
    // The caller owns the copy, which has no window yet. A derived control yields a plain
    // CxSkinButton2 here unless it overrides Clone.
    auto *copy = new CxSkinButton2();
    CloneTo(copy);
    return copy;
}
