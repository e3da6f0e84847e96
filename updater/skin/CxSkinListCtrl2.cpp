/*
 * Lays out item controls in a grid of columns, scrolls them vertically and paints them through a
 * back buffer. Scrollbar moves, button clicks and ScrollBy all end in SetScrollPos, which stores
 * the offset, works out the range of shown items, repaints and, near the end of a downward scroll,
 * calls the listener. Placing and drawing both work from that offset and range. Added items start
 * hidden, so UpdateVisibleRange has to run after items are added.
 */
#include "updater/skin/CxSkinListCtrl2.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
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

CxSkinListCtrl2::CxSkinListCtrl2() = default;

CxSkinListCtrl2::~CxSkinListCtrl2() = default;

void CxSkinListCtrl2::DestroyChildren()
{
    keepScrollParts();
    {
        std::lock_guard<CxCriticalSection> guard(m_itemLock);
        // Drops the item pointers before the base class runs, so m_items cannot point at a child
        // deleted there.
        m_items.clear();
    }
    CxSkinCtrl::DestroyChildren();
}

void CxSkinListCtrl2::SetBackgroundImage(const QString &path)
{
    // Loads before releasing: should the load throw, the old picture and its path stay in place.
    CDrawImage *image = LoadListPicture(path, "List background: failed to load %s");
    ReleaseSkinImage(m_background, false);
    m_backgroundPath = path;
    m_background = image;
}

void CxSkinListCtrl2::SetListBackground(Draw::Argb argb)
{
    // Draw tests this flag, since a colour value alone cannot tell "not set". A picture, when
    // there is one, still wins in DrawBackground.
    m_colourOn = 1;
    m_colour = argb;
}

int CxSkinListCtrl2::SetCtrlAttribute(const QString &name, const QString &value)
{
    if (name == QLatin1String("ItemStyle"))
        m_templatePath = GetSkinFilePath(value + QStringLiteral(".cml"));
    else if (name == QLatin1String("Item.OffsetX"))
        m_offsetX = WideToInt(value);
    else if (name == QLatin1String("Item.OffsetY"))
        m_offsetY = WideToInt(value);
    else if (name == QLatin1String("Scroll.Thumb.PositionStart"))
        m_scrollbar->SetStartInset(WideToInt(value));
    else if (name == QLatin1String("Scroll.Thumb.PositionEnd"))
        m_scrollbar->SetEndInset(WideToInt(value));
    else if (name == QLatin1String("WaitingAreaHeight"))
        m_waitingHeight = WideToInt(value);
    else if (name == QLatin1String("ItemCountPerPage"))
        m_perPage = WideToInt(value);
    else if (name == QLatin1String("EmptyContentPrompt"))
        m_emptyPrompt = TranslateText(value);
    return 0;
}

// Returns the new item's index, or -1 for null. The number given to adopt is one higher than that
// index: the first item gets 1 and returns 0.
int CxSkinListCtrl2::AddItem(CxSkinListCtrlItem *item)
{
    if (!item)
        return -1;
    std::lock_guard<CxCriticalSection> guard(m_itemLock);
    if (m_columns < 1)
        m_columns = 1;
    adopt(item, int(m_items.size()) + 1);
    item->SetVisible(false, false);
    m_items.push_back(item);
    return int(m_items.size()) - 1;
}

void CxSkinListCtrl2::SetColumns(int columns)
{
    std::lock_guard<CxCriticalSection> guard(m_itemLock);
    // At least 1, because placeItems divides by the column count.
    m_columns = std::max(columns, 1);
}

void CxSkinListCtrl2::SetItemArea(const SkinRect &area)
{
    std::lock_guard<CxCriticalSection> guard(m_itemLock);
    m_itemArea = area;
}

void CxSkinListCtrl2::SetMaxScrollPos(int maximum)
{
    m_maxScroll = std::max(maximum, 0);
    showScrollParts(m_maxScroll);
    // A shrunken range pulls the offset back. This is an upward move, so it cannot trigger the
    // waiting-area action.
    if (m_scroll > m_maxScroll)
        SetScrollPos(m_maxScroll);
}

CxSkinListCtrlItem *CxSkinListCtrl2::GetItem(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)] : nullptr;
}

int CxSkinListCtrl2::CreateObject()
{
    if (!createWithScrollParts())
        return 0;
    IHandler *handler = FindHandler(this);
    // The cast is unchecked, so the handler found for this control must be an
    // IxSkinListCtrl2Listener. With no handler, clicks are dropped and OnItemAction returns 0.
    m_listener = handler ? static_cast<IxSkinListCtrl2Listener *>(handler) : nullptr;
    return 1;
}

void CxSkinListCtrl2::SetScrollPos(int position)
{
    if (position == m_scroll)
        return;
    const int old = m_scroll;
    m_scroll = position;
    UpdateVisibleRange(false);
    Redraw(false);
    // Fires on downward moves ending within 2 of the maximum: with a maximum of 300, going from
    // 290 to 298 fires, going from 300 to 299 does not. m_loading holds back repeats.
    if (HasWaitingArea() && !m_loading && position > old && position >= m_maxScroll - 2)
        OnItemAction(QString());
}

void CxSkinListCtrl2::ScrollBy(int delta)
{
    const int position = std::min(std::max(m_scroll + delta, 0), m_maxScroll);
    SetScrollPos(position);
    // If the scrollbar reports this position back through OnScroll, SetScrollPos finds it
    // unchanged and stops there.
    m_scrollbar->SetPos(position, true);
}

int CxSkinListCtrl2::PageUp()
{
    // Moves by one item height without the row gap, not by a whole view.
    ScrollBy(-m_itemHeight);
    return m_scroll;
}

int CxSkinListCtrl2::PageDown()
{
    ScrollBy(m_itemHeight);
    return m_scroll;
}

void CxSkinListCtrl2::UpdateVisibleRange(bool force)
{
    std::lock_guard<CxCriticalSection> guard(m_itemLock);
    const int row = m_itemHeight + m_offsetY;
    if (row <= 0 || m_columns < 1)
        return;
    const int first = (m_scroll / row) * m_columns;
    // The end is exclusive and includes a spare row. With height 60, gap 4, 3 columns, offset 200
    // and an area 300 high, first is 200 / 64 * 3 = 9 and end is (500 / 64 + 2) * 3 = 27, so items
    // 9 to 26 are shown.
    const int end = ((m_itemArea.Height() + m_scroll) / row + 2) * m_columns;
    if (first == m_first && end == m_end && !force)
        return;
    const int count = int(m_items.size());
    if (count > 0) {
        // Hides the old range before showing the new one; in the other order, items in both ranges
        // would end up hidden.
        for (int i = m_first; i < m_end && i < count; ++i)
            m_items[size_t(i)]->SetVisible(false, false);
        for (int i = first; i < end && i < count; ++i)
            m_items[size_t(i)]->SetVisible(true, false);
    }
    m_first = first;
    m_end = end;
    placeItems();
}

void CxSkinListCtrl2::placeItems()
{
    // UpdateVisibleRange and Draw already hold this lock when they call here, so it must be
    // re-entrant.
    std::lock_guard<CxCriticalSection> guard(m_itemLock);
    if (m_columns < 1)
        return;
    const int count = int(m_items.size());
    for (int i = std::max(m_first, 0); i < m_end && i < count; ++i) {
        CxSkinListCtrlItem *item = m_items[size_t(i)];
        const QSize size(item->GetDesignWidth(), item->GetDesignHeight());
        const int x = (i % m_columns) * (m_offsetX + size.width()) + m_itemArea.left;
        // Uses the item's own design height, which must match m_itemHeight for the range to fit.
        // With the numbers above, item 10 is in row 3, so y is 3 * 64 - 200, 8 pixels above the
        // area's top.
        const int y = (i / m_columns) * (size.height() + m_offsetY) + m_itemArea.top - m_scroll;
        item->MoveTo(x, y);
    }
}

void CxSkinListCtrl2::InvalidateItem(CxSkinListCtrlItem *item)
{
    if (item)
        InvalidateRect(item->GetRect(), false, false);
}

void CxSkinListCtrl2::DrawBackground(CDrawDC *dc)
{
    const SkinRect client = GetClientRect();
    const int w = client.Width();
    const int h = client.Height();
    CDrawGraphics graphics(dc);
    if (m_background) {
        const int r = w - m_itemArea.right + 15;
        // With a picture 500 high, a client 300 high and a bottom of 40, s is 260.
        const int s = std::min(m_background->GetHeight(), h) - m_bottomHeight;
        DrawListBackground(&graphics, m_background, w, h, r, m_bottomHeight, s);
    } else {
        const CDrawBrush fill(m_colour);
        graphics.FillRectangle(&fill, QRectF(0, 0, w, h));
    }
}

void CxSkinListCtrl2::Draw(CDrawDC *dc, const SkinRect *clip)
{
    const SkinRect client = GetClientRect();
    const int w = client.Width();
    const int h = client.Height();
    if (!dc || w <= 0 || h <= 0)
        return;
    CDrawImage buffer(w, h);
    CDrawDC memory(&buffer);
    if (m_background || m_colourOn)
        DrawBackground(&memory);
    else
        memory.BitBlt(0, 0, w, h, dc, 0, 0);
    if (clip)
        dc->BitBlt(
            clip->left, clip->top, clip->Width(), clip->Height(), &memory, clip->left, clip->top);
    else
        dc->BitBlt(0, 0, w, h, &memory, 0, 0);
    {
        std::lock_guard<CxCriticalSection> guard(m_itemLock);
        // Places items again because SetItemArea and small scrolls within the same range do not
        // move them.
        placeItems();
        const int count = int(m_items.size());
        for (int i = std::max(m_first, 0); i < m_end && i < count; ++i) {
            CxSkinListCtrlItem *item = m_items[size_t(i)];
            if (!item->IsVisible())
                continue;
            if (!clip || RectsIntersect(item->GetRect(), *clip))
                item->DrawItem(&memory);
        }
    }
    // Copies just the item area, which cuts off rows that stick out above or below it in the
    // buffer.
    dc->BitBlt(m_itemArea.left, m_itemArea.top, m_itemArea.Width(), m_itemArea.Height(), &memory,
        m_itemArea.left, m_itemArea.top);
    if (!m_scrollbar->IsCreated() || !m_scrollbar->IsVisible())
        return;
    SkinRect around = m_scrollbar->GetRect();
    // Widens the test by 20 pixels at both ends, so a clip just beyond the scrollbar still
    // repaints the scroll parts.
    around.top -= 20;
    around.bottom += 20;
    if (clip && !RectsIntersect(around, *clip))
        return;
    drawScrollParts(dc);
}

void CxSkinListCtrl2::OnMouseMove(UINT flags, int x, int y)
{
    if (RectContains(m_itemArea, x, y))
        trackHover(m_items, x, y);
    CxSkinCtrl::OnMouseMove(flags, x, y);
}

int CxSkinListCtrl2::OnMouseLeave(int, int)
{
    clearHover(GetItem(m_hover));
    SetHover(false);
    return 0;
}

void CxSkinListCtrl2::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_RETURN)
        OnItemClick(QString(), m_selected);
}

int CxSkinListCtrl2::OnItemClick(const QString &, int index)
{
    if (index >= 0 && m_listener)
        m_listener->OnItemClick(m_ctrlName, index);
    return 1;
}

int CxSkinListCtrl2::OnItemAction(const QString &)
{
    return m_listener ? m_listener->OnItemAction(m_ctrlName) : 0;
}

int CxSkinListCtrl2::OnScroll(const QString &, float position)
{
    if (IsVisible())
        SetScrollPos(int(position));
    return 1;
}

int CxSkinListCtrl2::OnClick(const QString &name)
{
    if (name == QLatin1String("Button_Scroll_Up"))
        PageUp();
    else if (name == QLatin1String("Button_Scroll_Down"))
        PageDown();
    return 1;
}
