/*
 * Keeps the settings of one menu row, measures it for the layout, answers hit tests and paints it.
 * MeasureWidth gives the width the row asks for, SetRect then fixes its place, and HitTest and
 * Draw work from that rectangle. Measuring and drawing both call makeFonts, which builds a font
 * when it is first needed; the font setters drop the built one so that the next use makes it anew.
 * Pictures come from the image cache and are only borrowed.
 */
#include "updater/skin/CxSkinMenuItem.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawImageAttributes.h"
#include "platform/draw/CDrawPen.h"
#include "platform/draw/CDrawStringFormat.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/CxSkinMenu.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinDraw.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinStrings.h"

#include <algorithm>
#include <cmath>

namespace {

// MeasureWidth and Draw share this format, so a row is measured by the rules it is drawn with: one
// line, ended by an ellipsis when it doesn't fit, centred in the row's height.
CDrawStringFormat rowFormat()
{
    CDrawStringFormat format(Draw::StringNoWrap);
    format.SetTrimming(Draw::TrimmingEllipsisCharacter);
    format.SetAlignment(Draw::AlignNear);
    format.SetLineAlignment(Draw::AlignCenter);
    return format;
}

} // namespace

CxSkinMenuItem::CxSkinMenuItem()
{
    for (State &s : m_states)
        s.fontFamily = CxSkinCtrl::DefaultFontFamily();
}

CxSkinMenuItem::~CxSkinMenuItem()
{
    // The pictures belong to the image cache.
    for (State &s : m_states) {
        s.content = nullptr;
        s.background = nullptr;
    }
}

// Bounds check for the setters below: an index outside 0 to 2 gives null and the setter does
// nothing.
CxSkinMenuItem::State *CxSkinMenuItem::state(int index)
{
    return index >= 0 && index < 3 ? &m_states[index] : nullptr;
}

void CxSkinMenuItem::SetBackgroundColor(int index, Draw::Argb colour)
{
    if (State *s = state(index))
        s->backColor = colour;
}

void CxSkinMenuItem::SetTextColor(int index, Draw::Argb colour)
{
    if (State *s = state(index))
        s->textColor = colour;
}

void CxSkinMenuItem::SetFontName(int index, const QString &family)
{
    if (State *s = state(index)) {
        s->fontFamily = family;
        // The built font still has the old family; dropping it makes makeFonts build another
        // before the next measuring or drawing.
        s->font.reset();
    }
}

void CxSkinMenuItem::SetFontWeight(int index, int style)
{
    if (State *s = state(index)) {
        s->fontStyle = style;
        s->font.reset();
    }
}

void CxSkinMenuItem::SetFontHeight(int index, int points)
{
    if (State *s = state(index)) {
        s->fontSize = points;
        s->font.reset();
    }
}

// An empty path leaves the slot as it is, so it can't be used to remove a picture. After a failed
// load the slot is already null when the exception is thrown, so the earlier picture is no longer
// shown either.
void CxSkinMenuItem::load(CDrawImage *&slot, const QString &path, const char *what)
{
    if (path.isEmpty())
        return;
    slot = LoadSkinImage(path, true);
    if (!slot)
        throw CxSkinControlsException(
            FormatString(QString::fromLatin1(what) + QStringLiteral(": failed to load %s"), path));
}

void CxSkinMenuItem::SetContentImage(int index, const QString &path)
{
    if (State *s = state(index))
        load(s->content, path, "SetItemContentImage");
}

void CxSkinMenuItem::SetBackgroundImage(int index, const QString &path)
{
    if (State *s = state(index))
        load(s->background, path, "SetItemContentImage");
}

void CxSkinMenuItem::SetIconImage(const QString &path)
{
    load(m_icon, path, "LoadImage");
}

void CxSkinMenuItem::SetCheckImage(const QString &path)
{
    load(m_check, path, "LoadImage");
}

void CxSkinMenuItem::SetSubMenuImage(const QString &path)
{
    load(m_subMenuArrow, path, "LoadImage");
}

void CxSkinMenuItem::SetSeparatorImage(const QString &path)
{
    load(m_separator, path, "LoadImage");
}

void CxSkinMenuItem::SetSubMenu(CxSkinMenu *menu)
{
    m_subMenu = menu;
    // Looks only at the owner's own handler as it is now, so SetOwnerMenu and the owner's
    // SetHandler must come before this call for the link to be made.
    if (menu && m_owner && m_owner->GetHandler() && !menu->GetHandler()) {
        // The submenu reports to the same handler without owning it: it hears it through its
        // listener instead of holding the handler.
        menu->SetListener(m_owner->GetHandler());
    }
}

void CxSkinMenuItem::makeFonts()
{
    // Only the looks that are measured and drawn get a font: 1 is mouse over, 0 is normal.
    for (int i : { 1, 0 }) {
        State &s = m_states[i];
        if (!s.font)
            s.font = std::make_unique<CDrawFont>(
                s.fontFamily, double(s.fontSize), s.fontStyle, Draw::UnitPoint);
    }
}

int CxSkinMenuItem::MeasureWidth(CDrawDC *dc)
{
    int textWidth = 0;
    if (!m_content.isEmpty()) {
        makeFonts();
        // Stands in as a drawing surface when there is no context with a bitmap, so a row can be
        // measured before anything is painted.
        CDrawImage scratch(1, 1);
        std::unique_ptr<CDrawGraphics> measuring = dc && dc->GetBitmap()
            ? std::make_unique<CDrawGraphics>(dc)
            : std::make_unique<CDrawGraphics>(&scratch);
        CDrawGraphics &graphics = *measuring;
        const CDrawStringFormat format = rowFormat();
        // Wide enough that ordinary menu text isn't shortened by the ellipsis while it is
        // measured.
        const QRectF box(0, 0, 10000, 100);
        const double over
            = graphics.MeasureString(m_content, m_states[1].font.get(), box, &format).width();
        const double normal
            = graphics.MeasureString(m_content, m_states[0].font.get(), box, &format).width();
        // The wider look counts, so the text fits whether or not the mouse is over the row. Texts
        // of 80.6 and 78.2 with a title width of 24 give 80 + 24 + 10 = 114; a normal picture 16
        // wide adds 16 + 4 and makes it 134.
        textWidth = int(std::max(over, normal));
    }
    int width = textWidth + m_titleWidth + 10;
    if (m_states[0].content)
        width += m_states[0].content->GetWidth() + 4;
    return width;
}

void CxSkinMenuItem::SetRect(int x, int y, int width, int height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_rowHeight = height;
}

SkinRect CxSkinMenuItem::GetRect()
{
    return SkinRect { m_x, m_y, m_x + m_width, m_y + m_rowHeight };
}

int CxSkinMenuItem::GetHeight()
{
    // A separator is as high as its picture, whatever SetHeight was given, and 0 without one.
    if (IsSeparator())
        return m_separator ? m_separator->GetHeight() : 0;
    return m_height;
}

QString CxSkinMenuItem::GetText()
{
    return IsSeparator() ? QString() : m_content;
}

int CxSkinMenuItem::GetId()
{
    return m_flags == 0x800 ? 0 : m_id;
}

bool CxSkinMenuItem::HitTest(int x, int y)
{
    if (IsSeparator() || IsDisabled() || GetHeight() <= 0)
        return false;
    return RectContains(GetRect(), x, y);
}

bool CxSkinMenuItem::HitTestHover(int x, int y)
{
    const bool hit = HitTest(x, y);
    m_hovered = hit ? 1 : 0;
    return hit;
}

void CxSkinMenuItem::Draw(CDrawDC *dc, bool hovered)
{
    if (!dc)
        return;
    CDrawGraphics graphics(dc);
    graphics.SetInterpolationMode(Draw::InterpolationHighQualityBicubic);
    graphics.SetSmoothingMode(Draw::SmoothingAntiAlias);
    const int x = m_x;
    const int y = m_y;
    const int right = m_x + m_width;
    const int bottom = m_y + m_rowHeight;
    if (IsSeparator()) {
        if (m_separator)
            graphics.DrawImage(
                m_separator, QRectF(x + m_titleWidth, y, m_width - m_titleWidth, m_rowHeight));
        return;
    }
    makeFonts();
    // DrawEffect reads this field instead of taking an argument, so it has to be set before the
    // glow branch below.
    m_hovered = hovered ? 1 : 0;
    if (hovered) {
        // With title drawing skipped, the image and the frame leave the check mark's column free.
        // The glow starts after that column in either case.
        const int left = m_skipTitle ? x + m_titleWidth : x;
        if (m_effect == 1 && m_effectImage) {
            graphics.DrawImage(m_effectImage, QRectF(left, y, right - left, bottom - y));
        } else if (m_effect == 2) {
            const CDrawPen pen(m_states[1].backColor, 1.0);
            // One pixel less each way keeps the right and bottom lines of the frame inside the
            // row.
            graphics.DrawRectangle(&pen, QRectF(left, y, right - left - 1, bottom - y - 1));
        } else if (m_effect == 3) {
            DrawEffect(dc);
        }
    }
    if (IsChecked() && m_check) {
        // Centres the mark in the title column: a mark 16 wide in a column of 24 starts 4 pixels
        // in.
        const int cx = (m_titleWidth - m_check->GetWidth()) / 2 + x;
        const int cy = (m_rowHeight - m_check->GetHeight()) / 2 + y;
        graphics.DrawImage(m_check, QPointF(cx, cy));
    }
    if (m_subMenu && m_subMenuArrow) {
        const int ay = (m_rowHeight - m_subMenuArrow->GetHeight()) / 2 + y;
        graphics.DrawImage(m_subMenuArrow, QPointF(right - m_subMenuArrow->GetWidth(), ay));
    }
    int textX = x + m_titleWidth;
    CDrawImage *image = hovered && m_states[1].content ? m_states[1].content : m_states[0].content;
    if (image) {
        const QRectF at(textX, y, image->GetWidth(), image->GetHeight());
        if (IsDisabled()) {
            CDrawImageAttributes grey;
            grey.SetColorMatrix(CDrawColorMatrix::Grey(0.5f));
            graphics.DrawImage(
                image, at, QRectF(0, 0, image->GetWidth(), image->GetHeight()), &grey);
        } else {
            graphics.DrawImage(image, at.topLeft());
        }
        textX += image->GetWidth();
    }
    m_truncated = 0;
    if (!m_content.isEmpty() && m_drawText) {
        const State &look = hovered ? m_states[1] : m_states[0];
        const Draw::Argb colour = IsDisabled() ? Draw::Argb(0xFF808080) : look.textColor;
        const CDrawBrush brush(colour);
        const CDrawStringFormat format = rowFormat();
        graphics.SetTextRenderingHint(Draw::TextHintAntiAlias);
        const QRectF box(textX, y, right - textX, bottom - y);
        graphics.DrawString(m_content, look.font.get(), box, &format, &brush);
        // Measured again without the row's limit: in the real box the ellipsis would already have
        // shortened the text, and the comparison below couldn't tell that it was cut.
        const QRectF wide(textX, y, 10000, bottom - y);
        const double measured
            = graphics.MeasureString(m_content, look.font.get(), wide, &format).width();
        m_truncated = box.width() < measured ? 1 : 0;
    }
}

// Draw calls this before it paints the picture and the text, so the glow lies under both. Kind and
// hover are tested here too, since the method can also be called on its own.
void CxSkinMenuItem::DrawEffect(CDrawDC *dc)
{
    if (m_effect != 3 || !m_hovered || !dc)
        return;
    CDrawGraphics graphics(dc);
    int left = m_x + m_titleWidth;
    const int right = m_x + m_width;
    CDrawImage *image = m_states[1].content ? m_states[1].content : m_states[0].content;
    if (image) {
        DrawImageGlow(
            &graphics, left - 2, m_y, right - left, m_rowHeight - 4, image, m_lightColor, 4);
        left += image->GetWidth();
    }
    if (!m_content.isEmpty() && m_drawText)
        DrawGlowText(&graphics, left, m_y, right - left, m_rowHeight, m_content,
            m_states[1].fontFamily, m_states[1].fontSize, m_states[1].fontStyle, m_lightColor, 4);
}
