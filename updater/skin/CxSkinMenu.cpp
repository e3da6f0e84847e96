/*
 * Shows a popup menu as a balloon-shaped window whose tail points at the spot it was opened for.
 * TrackPopup measures the items, fits the window to the work area, builds the outline and shows
 * it; Draw then gives the items the rectangles the mouse code uses. Every way of closing ends in
 * onHidden, which reports the outcome to the listener, so a click only stores the chosen item and
 * hides the window. A submenu is another menu of this type, opened on hover and hidden together
 * with its parent when an item is chosen.
 */
#include "updater/skin/CxSkinMenu.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawPath.h"
#include "platform/draw/CDrawPen.h"
#include "platform/window/KxWindowLayer.h"
#include "platform/window/WindowCursors.h"
#include "updater/skin/CxSkinMenuItem.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinDraw.h"

#include <algorithm>

CxSkinMenu::CxSkinMenu()
{
    SetAutoHidden(true);
}

CxSkinMenu::~CxSkinMenu()
{
    // The window goes first, while the items it reports still exist.
    if (GetSafeHwnd())
        DestroyWindow();
    for (CxSkinMenuItem *item : m_items)
        delete item;
    m_items.clear();
}

// A handler, when there is one, takes the place of the listener; the two are never both told.
IxSkinMenuListener *CxSkinMenu::listener()
{
    if (IHandler *handler = GetHandler())
        return handler;
    return m_listener;
}

// The menu owns the item from here on and deletes it, so an item must not be added twice. One that
// is not a CxSkinMenuItem is ignored and stays with the caller.
void CxSkinMenu::AddItem(IxSkinMenuItem *item)
{
    auto *own = dynamic_cast<CxSkinMenuItem *>(item);
    if (!own)
        return;
    own->SetOwnerMenu(this);
    m_items.push_back(own);
}

IxSkinMenuItem *CxSkinMenu::GetItem(unsigned index)
{
    return index < m_items.size() ? m_items[index] : nullptr;
}

CxSkinMenuItem *CxSkinMenu::ItemAt(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)] : nullptr;
}

void CxSkinMenu::RemoveItem(unsigned index)
{
    if (index >= m_items.size())
        return;
    CxSkinMenuItem *item = m_items[index];
    // The chosen item is read again when the menu hides, so it must not outlive its deletion here.
    if (m_chosen == item)
        m_chosen = nullptr;
    m_items.erase(m_items.begin() + index);
    delete item;
    if (m_hoverIndex >= int(m_items.size()))
        m_hoverIndex = -1;
}

void CxSkinMenu::EnableItem(const QString &name, bool enable)
{
    // Names need not be unique: each item with this name is changed.
    for (CxSkinMenuItem *item : m_items) {
        if (item->GetName() == name)
            item->SetFlags(enable ? 0 : 2);
    }
}

int CxSkinMenu::SetBackgroundImage(const QString &path)
{
    return CLayerDialog::SetBackgroundImage(path);
}

void CxSkinMenu::SetTrackingOffset(int x, int y)
{
    m_offsetX = x;
    m_offsetY = y;
}

void CxSkinMenu::SetBackgroundMargin(int left, int top, int right, int bottom)
{
    m_backgroundMargin = SkinRect { left, top, right, bottom };
}

void CxSkinMenu::SetItemMargin(int left, int top, int right, int bottom)
{
    m_itemMargin = SkinRect { left, top, right, bottom };
    m_savedItemMargin = m_itemMargin;
}

// With alignment 2 the tail sits on the top edge instead of the bottom, so the top and bottom
// margins change places: 4 and 12 become 12 and 4. They are taken from the saved pair, so repeated
// changes do not add up.
void CxSkinMenu::SetTrackingAlign(int align)
{
    if (align == m_align)
        return;
    m_align = align;
    if (align == 2) {
        m_itemMargin.top = m_savedItemMargin.bottom;
        m_itemMargin.bottom = m_savedItemMargin.top;
    } else {
        m_itemMargin.top = m_savedItemMargin.top;
        m_itemMargin.bottom = m_savedItemMargin.bottom;
    }
}

void CxSkinMenu::SetParentMenu(CxSkinObject *parent)
{
    m_parentMenu = dynamic_cast<CxSkinMenu *>(parent);
}

// Opens the menu at a screen position and returns 1, or 0 without showing anything when it has no
// items. Alignment 0 puts it beside the point with the tail at the left, 1 above it with the tail
// at the bottom, 2 below it with the tail at the top.
int CxSkinMenu::TrackPopup(int x, int y)
{
    if (m_items.empty())
        return 0;
    const SkinRect &margin = m_itemMargin;
    m_menuWidth = margin.left + margin.right;
    m_menuHeight = margin.top + margin.bottom;
    for (CxSkinMenuItem *item : m_items) {
        int w = item->MeasureWidth(nullptr);
        m_menuHeight += item->GetHeight();
        // The measured width counts only with dynamic width on, and never beyond the maximum. With
        // a maximum of 200 and margins of 8 and 8, an item measuring 150 asks for 166, or 216 with
        // dynamic width off.
        if (w > m_maxWidth || !m_dynamicWidth)
            w = m_maxWidth;
        w += margin.left + margin.right;
        m_menuWidth = std::max(m_menuWidth, w);
    }
    m_itemArea = SkinRect { margin.left, margin.top, m_menuWidth - margin.right,
        m_menuHeight - margin.bottom };
    m_itemAreaWidth = m_itemArea.Width();

    const QRect work = KxWindowLayer::systemValues()->workArea();
    const int workRight = work.x() + work.width();
    const int workBottom = work.y() + work.height();
    int left = x + m_offsetX;
    int top = y + m_offsetY;
    int dx = 0;
    int dy = 0;
    // Gives the sideways shift back onto the screen. A menu 200 wide at 1800 with the work area
    // ending at 1920 gets -80.
    const auto horizontal = [&]() {
        if (left + m_menuWidth > workRight)
            return workRight - (left + m_menuWidth);
        return left < 0 ? -left : 0;
    };
    if (m_align == 1) {
        top -= m_menuHeight;
        dx = horizontal();
    } else if (m_align == 2) {
        dx = horizontal();
    } else if (top + m_menuHeight > workBottom) {
        dy = workBottom - (top + m_menuHeight);
    }
    left += dx;
    top += dy;

    const int W = m_menuWidth;
    const int H = m_menuHeight;
    if (m_align == 0) {
        const int m = m_backgroundMargin.left;
        // The tail moves against the window's shift, so its tip stays on the requested point: a
        // menu pushed up by 120 has dy = -120 and c = 132. The upper limit keeps the tail off the
        // bottom corner.
        const int c = std::min(12 - dy, H - 2 * m - 12);
        m_outline = { { m, 0 }, { W - 1, 0 }, { W - 1, H - 1 }, { m, H - 1 }, { m, c + 2 * m },
            { 0, c + m }, { m, c }, { m, 0 } };
    } else if (m_align == 1) {
        const int b = m_backgroundMargin.bottom;
        // Here the tail slides along the bottom edge: a shift of -80 moves it from 12 to 92,
        // unless the menu is too narrow for that.
        const int c = std::min(12 - dx, W - 2 * b - 12);
        m_outline = { { 0, 0 }, { W - 1, 0 }, { W - 1, H - b }, { 2 * b + c, H - b },
            { b + c, H - 1 }, { c, H - b }, { 0, H - b }, { 0, 0 } };
    } else {
        const int b = m_backgroundMargin.bottom;
        const int c = std::min(12 - dx, W - 2 * b - 12);
        m_outline = { { 0, H - 1 }, { W - 1, H - 1 }, { W - 1, b }, { 2 * b + c, b }, { b + c, -1 },
            { c, b }, { 0, b }, { 0, H - 1 } };
    }
    // The picture is made before the window is shown, from the outline just set.
    BuildBackground(W, H, nullptr, 2, GetBorderColor());
    CWnd::MoveWindow(left, top, W, H, false);
    // Showing a hidden window sends WM_SHOWWINDOW at once, so the listener hears OnMenuShow before
    // this method returns.
    CWnd::ShowWindow(SW_SHOW);
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    CLayerWnd::Invalidate(true);
    return 1;
}

// The path argument is not used: the shape comes from m_outline, which must be filled first.
void CxSkinMenu::BuildBackground(
    int width, int height, const CDrawPath *, int borderWidth, Draw::Argb borderColor)
{
    auto *composed = new (std::nothrow) CDrawImage(width, height);
    if (composed && !composed->IsNull()) {
        CDrawGraphics graphics(composed);
        graphics.SetInterpolationMode(Draw::InterpolationHighQualityBicubic);
        graphics.SetSmoothingMode(Draw::SmoothingAntiAlias);
        CDrawPath outline;
        QPolygonF points;
        for (const QPoint &p : m_outline)
            points << QPointF(p);
        outline.AddPolygon(points);
        graphics.SetClip(outline);
        if (CDrawImage *image = GetBackgroundImage()) {
            graphics.DrawImage(image, QRectF(0, 0, width, height));
        } else {
            const CDrawBrush fill(m_backColor);
            graphics.FillRectangle(&fill, QRectF(0, 0, width, height));
        }
        // The clip must go before the border is drawn, or it would cut off the part of the stroke
        // outside the outline.
        graphics.ResetClip();
        const CDrawPen pen(borderColor, borderWidth);
        graphics.DrawPath(&pen, &outline);
    }
    UseComposedBackground(composed, width, height);
}

void CxSkinMenu::Draw(CDrawDC *dc, const SkinRect *rect)
{
    if (!dc)
        return;
    CxSkinDialog::Draw(dc, rect);
    int y = m_itemArea.top;
    for (int i = 0; i < int(m_items.size()); ++i) {
        CxSkinMenuItem *item = m_items[size_t(i)];
        const int h = item->GetHeight();
        // The rectangles are set on every paint, so mouse code that reads them sees the layout of
        // the last one.
        item->SetRect(m_itemArea.left, y, m_itemAreaWidth, h);
        const bool hovered = i == m_hoverIndex;
        item->Draw(dc, hovered);
        if (hovered && m_fadeRunning) {
            // The glow builds up over the fade's ticks.
            for (int step = 1; step < m_fadeStep; ++step)
                item->DrawEffect(dc);
        }
        y += h;
    }
}

void CxSkinMenu::onShown()
{
    m_hoverIndex = -1;
    if (IxSkinMenuListener *to = listener())
        to->OnMenuShow(m_menuName, 1);
}

// Ends a menu session. The listener hears that the menu closed first and then what was chosen; id
// 0 with an empty name stands for no choice.
void CxSkinMenu::onHidden()
{
    m_openSubMenu = nullptr;
    KillTimer(kFadeTimer);
    m_fadeRunning = false;
    // The choice is taken and cleared before the listener runs, so it cannot carry over to the
    // next opening. The item is still read after OnMenuShow, so the listener must not remove it
    // there.
    CxSkinMenuItem *chosen = m_chosen;
    m_chosen = nullptr;
    IxSkinMenuListener *to = listener();
    if (!to)
        return;
    const QString name = m_menuName;
    to->OnMenuShow(name, 0);
    if (chosen)
        to->OnMenuItem(name, chosen->GetId(), chosen->GetName());
    else
        to->OnMenuItem(name, 0, QString());
}

void CxSkinMenu::Hide()
{
    // Hiding moves the activation, which asks the menu to hide again: once is enough.
    if (m_hiding || !IsWindowVisible())
        return;
    m_hiding = true;
    CWnd::ShowWindow(SW_HIDE);
    m_hiding = false;
}

void CxSkinMenu::hideWithParents()
{
    // The parent is read first because hiding runs the listener. The submenu's choice is thus
    // reported before its parent closes with none.
    CxSkinMenu *parent = m_parentMenu;
    Hide();
    if (parent)
        parent->Hide();
}

// Updates the submenu, the highlight and the cursor, in that order. Over no item the highlight
// goes, but an open submenu stays, so the mouse can cross to it.
void CxSkinMenu::onMouseMove(int x, int y)
{
    int hit = -1;
    if (RectContains(m_itemArea, x, y)) {
        for (int i = 0; i < int(m_items.size()); ++i) {
            if (m_items[size_t(i)]->HitTestHover(x, y)) {
                hit = i;
                break;
            }
        }
    }
    if (hit != -1) {
        CxSkinMenuItem *item = m_items[size_t(hit)];
        CxSkinMenu *sub = item->GetSubMenu();
        // Comparing with the open submenu keeps it from being reopened at each move over the same
        // row. Moving to an item without one closes it.
        if (sub != m_openSubMenu) {
            if (m_openSubMenu)
                m_openSubMenu->Hide();
            m_openSubMenu = sub;
            if (sub) {
                QRect r;
                const SkinRect row = item->GetRect();
                QPoint topRight(row.right, row.top);
                QPoint bottomRight(row.right, row.bottom);
                CWnd::ClientToScreen(&topRight);
                CWnd::ClientToScreen(&bottomRight);
                sub->SetTrackingAlign(0);
                // TrackPopup takes screen coordinates, and the submenu's tail points at the middle
                // of the row's right edge: a row from 40 to 64 gives 52.
                sub->TrackPopup(topRight.x(), (topRight.y() + bottomRight.y()) / 2);
            }
        }
    }
    if (hit != m_hoverIndex) {
        const int previous = m_hoverIndex;
        m_hoverIndex = hit;
        if (CxSkinMenuItem *old = ItemAt(previous))
            CLayerDialog::InvalidateRect(old->GetRect(), true, false);
        if (CxSkinMenuItem *now = ItemAt(hit))
            CLayerDialog::InvalidateRect(now->GetRect(), true, false);
        if (hit != -1) {
            // Each newly hovered item starts its glow from zero; ten ticks of 50 ms bring it to
            // full strength in about half a second.
            m_fadeStep = 0;
            m_fadeRunning = true;
            SetTimer(kFadeTimer, 50);
        }
    }
    const bool hand = m_hoverIndex != -1 && !m_openSubMenu;
    KxWin::SetCursor(KxWin::LoadCursor(true, hand ? IDC_HAND : IDC_ARROW));
}

void CxSkinMenu::onFadeTick()
{
    if (m_fadeStep < 10 && m_hoverIndex != -1) {
        ++m_fadeStep;
        if (CxSkinMenuItem *item = ItemAt(m_hoverIndex))
            CLayerDialog::InvalidateRect(item->GetRect(), true, false);
    }
    if (m_fadeStep >= 10 || m_hoverIndex == -1) {
        KillTimer(kFadeTimer);
        // The flag stays set after the timer stops, because Draw needs it to keep the full glow on
        // the hovered item. It drops only when nothing is hovered.
        m_fadeRunning = m_hoverIndex != -1;
    }
}

// Returns true when the click closed the menu. A click in the margins, or in the item area but on
// no item, leaves it open.
bool CxSkinMenu::onLButtonUp(int x, int y)
{
    if (RectContains(m_itemArea, x, y)) {
        for (CxSkinMenuItem *item : m_items) {
            if (item->HitTest(x, y)) {
                // The choice must be stored before hiding, since onHidden reports it during that
                // call.
                m_chosen = item;
                hideWithParents();
                return true;
            }
        }
        return false;
    }
    if (!RectContains(CLayerWnd::GetClientRect(), x, y)) {
        Hide();
        return true;
    }
    return false;
}

LRESULT CxSkinMenu::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_SHOWWINDOW: {
        const LRESULT result = CxSkinDialog::WindowProc(message, wParam, lParam);
        // The base class handles the change first, so the listener sees the window's new state.
        if (wParam)
            onShown();
        else
            onHidden();
        return result;
    }
    case WM_ACTIVATE:
        // Losing the activation closes the menu, except while it is already hiding or when its own
        // open submenu took the activation.
        if (m_hiding)
            return 0;
        if (LOWORD(wParam) == WA_INACTIVE && IsWindowVisible()) {
            if (m_openSubMenu && m_openSubMenu->IsWindowVisible())
                return 0;
            hideWithParents();
        }
        break;
    case WM_MOUSEMOVE:
        onMouseMove(x, y);
        break;
    case WM_LBUTTONUP:
        if (onLButtonUp(x, y))
            return 0;
        break;
    case WM_LBUTTONDOWN:
        // Goes straight to CDialog, passing over the skin dialog's handling of a button press.
        return CDialog::WindowProc(message, wParam, lParam);
    case WM_TIMER:
        if (wParam == kFadeTimer) {
            onFadeTick();
            return 0;
        }
        break;
    case WM_ERASEBKGND:
    case WM_SETCURSOR:
        // Answering 1 stops the background erase, which would flicker, and keeps the default
        // handling from replacing the cursor set in onMouseMove.
        return 1;
    case WM_CLOSE:
        // Close requests are swallowed here, as are key presses below, so neither destroys the
        // window; the menu is only hidden and can be opened again.
        return 0;
    case WM_KEYDOWN:
        return 0;
    default:
        break;
    }
    return CxSkinDialog::WindowProc(message, wParam, lParam);
}
