/*
 * Shows item layers in named groups, plus separate title layers, in a scrolling area. Each entry
 * keeps its unscrolled position, and Draw places the layers from it, so scrolling only stores a
 * number and repaints. An entry's index counts through the groups in the map's order, and hover
 * tracking and GetEntry rely on that same order. The lock is held while entries are added, cleared
 * or drawn.
 */
#include "updater/skin/CxSkinGroupListCtrl.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawStringFormat.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinListCtrlItem.h"
#include "updater/skin/CxSkinRepeatButton.h"
#include "updater/skin/CxSkinScrollbar.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinListBackground.h"
#include "updater/skin/SkinStrings.h"

#include <algorithm>
#include <mutex>

CxSkinGroupListCtrl::CxSkinGroupListCtrl()
    : m_lock(std::make_unique<CxCriticalSection>())
{
}

CxSkinGroupListCtrl::~CxSkinGroupListCtrl() = default;

void CxSkinGroupListCtrl::DestroyChildren()
{
    keepScrollParts();
    {
        // The entries are plain pointers to child layers, so the lists are emptied before the base
        // destroys the children.
        std::lock_guard<CxCriticalSection> guard(*m_lock);
        m_groups.clear();
        m_titles.clear();
    }
    CxSkinCtrl::DestroyChildren();
}

void CxSkinGroupListCtrl::SetBackgroundImage(const QString &path)
{
    LoadListPicture(path, "List background: failed to load %s");
    m_backgroundPath = path;
    ReleaseSkinImage(m_background, false);
    m_background = LoadListPicture(path, "ListBox background: failed to load %s");
}

void CxSkinGroupListCtrl::SetListBackground(Draw::Argb argb)
{
    m_fill = argb;
    // The flag, not the colour value, tells Draw to fill; a background picture still takes
    // precedence.
    m_fillSet = 1;
}

int CxSkinGroupListCtrl::SetCtrlAttribute(const QString &name, const QString &value)
{
    if (name == QLatin1String("ItemStyle"))
        m_itemStyle = GetSkinFilePath(value + QStringLiteral(".cml"));
    else if (name == QLatin1String("TitleStyle"))
        m_titleStyle = GetSkinFilePath(value + QStringLiteral(".cml"));
    else if (name == QLatin1String("Item.OffsetX"))
        m_offsetX = WideToInt(value);
    else if (name == QLatin1String("Item.OffsetY"))
        m_offsetY = WideToInt(value);
    else if (name == QLatin1String("Item.GroupOffsetX"))
        m_groupOffsetX = WideToInt(value);
    else if (name == QLatin1String("Item.GroupOffsetY"))
        m_groupOffsetY = WideToInt(value);
    else if (name == QLatin1String("GroupItemMaxCount"))
        m_maxPerGroup = WideToInt(value);
    else if (name == QLatin1String("EmptyContentPrompt"))
        m_emptyPrompt = TranslateText(value);
    return 0;
}

void CxSkinGroupListCtrl::AddEntry(const QString &group, CxSkinListCtrlItem *layer, int x, int y)
{
    if (!layer)
        return;
    std::lock_guard<CxCriticalSection> guard(*m_lock);
    adopt(layer, GetChildCount() + 1);
    // An unknown group name creates the group. Adding to a group raises the index of every entry
    // in the groups that follow it.
    m_groups[group].push_back(Entry { layer, x, y, 0, 0 });
}

void CxSkinGroupListCtrl::AddTitle(CxSkinListCtrlItem *layer, int x, int y)
{
    if (!layer)
        return;
    std::lock_guard<CxCriticalSection> guard(*m_lock);
    adopt(layer, GetChildCount() + 1);
    // Titles have no index: they are not counted by GetEntryCount and take no part in hover
    // tracking.
    m_titles.push_back(Entry { layer, x, y, 0, 0 });
}

void CxSkinGroupListCtrl::SetListArea(const SkinRect &area)
{
    std::lock_guard<CxCriticalSection> guard(*m_lock);
    m_listArea = area;
}

void CxSkinGroupListCtrl::SetContentHeight(int height)
{
    m_contentHeight = height;
    // The range is the content height less the area's height: 500 of content in an area from 40 to
    // 340 leaves 200, so a position of 250 is pulled back to 200. A range of 0 or less means
    // everything fits.
    const int range = m_contentHeight + m_listArea.top - m_listArea.bottom;
    showScrollParts(range);
    if (range <= 0)
        SetScrollPos(0);
    else if (m_scroll > range)
        SetScrollPos(range);
}

std::vector<CxSkinListCtrlItem *> CxSkinGroupListCtrl::entriesInOrder() const
{
    std::vector<CxSkinListCtrlItem *> out;
    for (const auto &group : m_groups)
        for (const Entry &entry : group.second)
            out.push_back(entry.layer);
    return out;
}

int CxSkinGroupListCtrl::GetEntryCount() const
{
    int count = 0;
    for (const auto &group : m_groups)
        count += int(group.second.size());
    return count;
}

CxSkinListCtrlItem *CxSkinGroupListCtrl::GetEntry(int index) const
{
    const std::vector<CxSkinListCtrlItem *> entries = entriesInOrder();
    // An index out of range gives null.
    return index >= 0 && index < int(entries.size()) ? entries[size_t(index)] : nullptr;
}

void CxSkinGroupListCtrl::SetScrollPos(int position)
{
    // An unchanged position costs no repaint. The value is not limited here; SetContentHeight and
    // ScrollByItem do that before calling.
    if (position == m_scroll)
        return;
    m_scroll = position;
    Redraw(false);
}

int CxSkinGroupListCtrl::ScrollByItem(bool down)
{
    const int range = m_contentHeight + m_listArea.top - m_listArea.bottom;
    // With a range of 200 and a step of 60, going down from 180 stops at 200 and going up from 30
    // stops at 0. If the content fits, the range may be negative, and the next line raises the
    // result to 0.
    const int position
        = down ? std::min(m_scroll + m_entryHeight, range) : std::max(m_scroll - m_entryHeight, 0);
    SetScrollPos(std::max(position, 0));
    m_scrollbar->SetPos(m_scroll, true);
    return m_scroll;
}

int CxSkinGroupListCtrl::CreateObject()
{
    if (!createWithScrollParts())
        return 0;
    // The cast is unchecked, so a handler found for this control must implement
    // IxSkinGroupListCtrlListener. Without a handler, clicks are dropped.
    if (IHandler *handler = FindHandler(this))
        m_listener = static_cast<IxSkinGroupListCtrlListener *>(handler);
    return 1;
}

void CxSkinGroupListCtrl::DrawEntry(const Entry &entry, CDrawDC *dc, const SkinRect *clip)
{
    CxSkinListCtrlItem *layer = entry.layer;
    const SkinRect rect = layer->GetRect();
    const int t = rect.top;
    const bool visible
        = t > m_listArea.top - m_entryHeight && t < m_listArea.bottom + m_entryHeight;
    // Visibility is set before the clip test, so that a partial repaint updates it for entries
    // outside the clip too.
    layer->SetVisible(visible, false);
    if (!visible)
        return;
    if (clip && !RectsIntersect(rect, *clip))
        return;
    // The visible band is wider than what is drawn: for an area from 0 to 300, a step of 50 and an
    // entry 40 high, tops above -50 and below 350 are visible, but only tops from -40 to 299 are
    // drawn.
    if (t >= m_listArea.top - rect.Height() && t < m_listArea.bottom)
        layer->DrawItem(dc);
}

void CxSkinGroupListCtrl::Draw(CDrawDC *dc, const SkinRect *clip)
{
    const SkinRect client = GetClientRect();
    const int w = client.Width();
    const int h = client.Height();
    if (!dc || w <= 0 || h <= 0)
        return;
    CDrawImage buffer(w, h);
    CDrawDC memory(&buffer);
    if (m_background) {
        CDrawGraphics graphics(&memory);
        DrawListBackground(&graphics, m_background, w, h, w - m_listArea.right + 15, m_bottomHeight,
            m_background->GetHeight() - m_bottomHeight);
    } else if (m_fillSet) {
        CDrawGraphics graphics(&memory);
        const CDrawBrush fill(m_fill);
        graphics.FillRectangle(&fill, QRectF(0, 0, w, h));
    } else {
        // See-through: what lies under the control.
        memory.BitBlt(0, 0, w, h, dc, 0, 0);
    }
    // The bare background goes to the target before entries enter the buffer. Entries reach the
    // target only through the list area copy below, which cuts off whatever sticks out of that
    // area.
    if (clip)
        dc->BitBlt(
            clip->left, clip->top, clip->Width(), clip->Height(), &memory, clip->left, clip->top);
    else
        dc->BitBlt(0, 0, w, h, &memory, 0, 0);
    {
        std::lock_guard<CxCriticalSection> guard(*m_lock);
        if (!m_groups.empty()) {
            const auto place = [&](const Entry &entry) {
                const SkinRect r = entry.layer->GetRect();
                // An entry at y 300 with a scroll position of 120 lands at top 180, its size kept.
                // The qualified call bypasses any override of MoveWindow, and no redraw is
                // requested because this is already painting.
                entry.layer->CLayerWnd::MoveWindow(
                    SkinRect { entry.x, entry.y - m_scroll, entry.x + r.Width(),
                        entry.y - m_scroll + r.Height() },
                    false);
                DrawEntry(entry, &memory, clip);
            };
            for (const auto &group : m_groups)
                for (const Entry &entry : group.second)
                    place(entry);
            // Titles come after the entries and so lie on top of them. Without any group they are
            // not drawn, and the prompt takes their place.
            for (const Entry &entry : m_titles)
                place(entry);
        } else if (!m_emptyPrompt.isEmpty()) {
            CDrawGraphics graphics(&memory);
            PrepareGraphics(&graphics);
            const CDrawFont font(m_fontFamily, m_fontSize, m_fontStyle, Draw::Unit(m_fontUnit));
            CDrawStringFormat format(m_formatFlags);
            format.SetAlignment(Draw::StringAlignment(m_hAlign));
            format.SetLineAlignment(Draw::StringAlignment(m_vAlign));
            format.SetTrimming(Draw::StringTrimming(m_trimming));
            const CDrawBrush brush(m_foreColor);
            graphics.DrawString(m_emptyPrompt, &font, QRectF(0, 0, w, h), &format, &brush);
        }
    }
    dc->BitBlt(m_listArea.left, m_listArea.top, m_listArea.Width(), m_listArea.Height(), &memory,
        m_listArea.left, m_listArea.top);
    if (!m_scrollbar->IsCreated() || !m_scrollbar->IsVisible())
        return;
    drawScrollParts(dc);
}

void CxSkinGroupListCtrl::OnMouseMove(UINT flags, int x, int y)
{
    // Entries partly scrolled out of the list area do not react to the mouse there.
    if (RectContains(m_listArea, x, y))
        trackHover(entriesInOrder(), x, y);
    CxSkinCtrl::OnMouseMove(flags, x, y);
}

int CxSkinGroupListCtrl::OnMouseLeave(int, int)
{
    clearHover(GetEntry(m_hover));
    return 0;
}

void CxSkinGroupListCtrl::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_RETURN)
        OnItemClick(m_ctrlName, m_current);
}

int CxSkinGroupListCtrl::OnItemClick(const QString &, int index)
{
    if (index >= 0 && m_listener)
        m_listener->OnItemClick(m_ctrlName, index);
    return 1;
}

int CxSkinGroupListCtrl::OnScroll(const QString &, float position)
{
    if (IsVisible())
        SetScrollPos(int(position));
    return 1;
}

int CxSkinGroupListCtrl::OnClick(const QString &name)
{
    if (name == QLatin1String("Button_Scroll_Up"))
        ScrollByItem(false);
    else if (name == QLatin1String("Button_Scroll_Down"))
        ScrollByItem(true);
    return 1;
}
