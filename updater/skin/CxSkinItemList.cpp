/*
 * Runs the scroll column, the hover and the taking-in of item panels for the lists built on this
 * class. The scroll bar and both buttons are allocated in the constructor, so the picture setters
 * can reach them before any layer is made. The scroll background has to be set before
 * createWithScrollParts, which takes its width from there. After that showScrollParts sets range
 * and visibility, and drawScrollParts passes over what is hidden. keepScrollParts must run before
 * the child layers are torn down, because the destructor deletes the same three objects.
 */
#include "updater/skin/CxSkinItemList.h"

#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawImage.h"
#include "updater/skin/CxSkinListCtrlItem.h"
#include "updater/skin/CxSkinRepeatButton.h"
#include "updater/skin/CxSkinScrollbar.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinListBackground.h"

#include <algorithm>

CxSkinItemList::CxSkinItemList()
    : m_scrollbar(new CxSkinScrollbar())
    , m_up(new CxSkinRepeatButton())
    , m_down(new CxSkinRepeatButton())
{
}

CxSkinItemList::~CxSkinItemList()
{
    for (CxSkinCtrl *owned : { static_cast<CxSkinCtrl *>(m_scrollbar),
             static_cast<CxSkinCtrl *>(m_up), static_cast<CxSkinCtrl *>(m_down) })
        delete owned;
    ReleaseSkinImage(m_scrollBackground, false);
    ReleaseSkinImage(m_background, false);
}

void CxSkinItemList::SetScrollBackgroundImage(const QString &path)
{
    m_scrollbar->SetBackgroundImage(path);
    m_scrollBackgroundPath = path;
    ReleaseSkinImage(m_scrollBackground, false);
    m_scrollBackground = LoadListPicture(path, "Scroll background: failed to load %s");
}

void CxSkinItemList::SetScrollThumbImage(const QString &path, int state)
{
    SetListThumbPicture(m_scrollbar, path, state);
}

void CxSkinItemList::SetScrollButtonImage(const QString &path, bool top, int state)
{
    SetListButtonPicture(top ? m_up : m_down, path, state);
}

bool CxSkinItemList::OnMouseWheel(UINT flags, short delta, int x, int y)
{
    if (m_scrollbar->IsCreated() && m_scrollbar->IsVisible())
        m_scrollbar->OnMouseWheel(flags, delta, x, y);
    return true;
}

int CxSkinItemList::createWithScrollParts()
{
    if (!Create(GetDesignBox(), m_parent, m_ctrlId))
        return 0;
    // The parts are given this list as their parent, so its own layer has to be made first.
    // Without a scroll background the width passed is 0.
    CreateListScrollParts(this, m_scrollbar, m_up, m_down,
        m_scrollBackground ? m_scrollBackground->GetWidth() : 0, this, this);
    return 1;
}

void CxSkinItemList::keepScrollParts()
{
    for (CLayerWnd *owned : { static_cast<CLayerWnd *>(m_scrollbar), static_cast<CLayerWnd *>(m_up),
             static_cast<CLayerWnd *>(m_down) })
        RemoveChild(owned);
}

void CxSkinItemList::showScrollParts(int range)
{
    const bool show = range > 0;
    if (show) {
        m_scrollbar->SetRange(0, range);
        // The kept position may lie past a range that has shrunk: position 120 with range 80 puts
        // the bar at 80.
        m_scrollbar->SetPos(std::min(m_scroll, range), false);
    }
    m_scrollbar->SetVisible(show, false);
    m_up->SetVisible(show, false);
    m_down->SetVisible(show, false);
}

void CxSkinItemList::drawScrollParts(CDrawDC *dc)
{
    for (CxSkinCtrl *part : { static_cast<CxSkinCtrl *>(m_scrollbar),
             static_cast<CxSkinCtrl *>(m_up), static_cast<CxSkinCtrl *>(m_down) }) {
        if (!part->IsCreated() || !part->IsVisible())
            continue;
        // A part draws from its own 0,0, so the origin moves to its corner and is put back before
        // the next part; otherwise the offsets would add up.
        const SkinRect r = part->GetRect();
        const QPoint before = dc->OffsetViewportOrg(r.left, r.top);
        part->Draw(dc, nullptr);
        dc->SetViewportOrg(before);
    }
}

void CxSkinItemList::adopt(CxSkinListCtrlItem *item, int id)
{
    // A panel that already has its layer is only inserted, and the id is not used for it.
    if (item->IsCreated())
        InsertChild(item, -1);
    else
        item->Create(SkinRect { 0, 0, item->GetDesignWidth(), item->GetDesignHeight() }, this, id);
}

void CxSkinItemList::trackHover(const std::vector<CxSkinListCtrlItem *> &items, int x, int y)
{
    const int old = m_hover;
    m_hover = -1;
    // The first hit ends the search, so of two overlapping panels the earlier one gets the hover.
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->HitTestItem(x, y)) {
            m_hover = int(i);
            break;
        }
    }
    if (m_hover >= 0 && m_hover != old) {
        items[size_t(m_hover)]->SetItemHover(true);
        InvalidateRect(items[size_t(m_hover)]->GetRect(), false, false);
    }
    // The old index dates from an earlier call, when there may have been more items: an old 7 with
    // 5 items now is passed over.
    if (old >= 0 && old != m_hover && old < int(items.size())) {
        items[size_t(old)]->SetItemHover(false);
        InvalidateRect(items[size_t(old)]->GetRect(), false, false);
    }
}

// With a null panel only the index is reset.
void CxSkinItemList::clearHover(CxSkinListCtrlItem *hovered)
{
    if (hovered) {
        hovered->SetItemHover(false);
        InvalidateRect(hovered->GetRect(), false, false);
    }
    m_hover = -1;
}
