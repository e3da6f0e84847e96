/*
 * Shows a small text window for layers of an owner dialog once the mouse has rested on them.
 * RelayEvent finds the tool under the pointer and starts timer 1; when that fires, onTimer calls
 * show(), which fetches, measures and places the text, and timer 2 then polls until the tip has to
 * go. m_current is the tool waited for or shown, and m_hidden makes the next tick of either timer
 * end the cycle. Create comes before the first relayed event, because it sets the owner used for
 * hit tests and the font used for measuring.
 */
#include "updater/skin/CxSkinToolTip.h"

#include "platform/draw/CDrawDC.h"
#include "platform/window/KxWindowLayer.h"
#include "platform/window/WindowCursors.h"
#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/CxSkinDialog.h"

#include <algorithm>

namespace {

// A tool colour with this value means "take the system's tip colour" in paint(), so a tool set to
// opaque black is drawn in the system colour.
constexpr Draw::Argb kSystemColour = 0xFF000000;
constexpr Draw::Argb kBlack = 0xFF000000;
const QString kTwoBlanks = QStringLiteral("  ");

// WM_LBUTTONDOWN is not in the list because RelayEvent treats it apart: a click inside the tip
// must not hide it.
bool hidesTip(UINT message)
{
    if (message >= WM_KEYFIRST && message <= 0x109)
        return true;
    switch (message) {
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

} // namespace

CxSkinToolTip::CxSkinToolTip() = default;

CxSkinToolTip::~CxSkinToolTip()
{
    // The window goes first: WM_DESTROY stops the timers while m_current still points to a live
    // tool.
    if (GetSafeHwnd())
        DestroyWindow();
    for (CxSkinToolTipInfo *tool : m_tools)
        delete tool;
    m_tools.clear();
}

int CxSkinToolTip::Create(CxSkinDialog *owner)
{
    m_owner = owner;
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, QString(), WS_POPUP, QRect(0, 0, 10, 10),
            owner, 0, CS_SAVEBITS | CS_CLASSDC))
        return 0;
    SetClassCursor(KxWin::LoadCursor(true, IDC_ARROW));
    SetFont(SystemFont(), false);
    return 1;
}

DrawLogFont CxSkinToolTip::SystemFont()
{
    DrawLogFont font;
    if (KxWindowLayer::systemValues()->statusFont(&font))
        return font;
    // Starts again from the defaults, so that nothing a failed query may have written is kept.
    font = DrawLogFont();
    font.height = 15;
    font.weight = 500;
    font.faceName = CxSkinCtrl::DefaultFontFamily();
    return font;
}

void CxSkinToolTip::SetFont(const DrawLogFont &font, bool redraw)
{
    const DrawLogFont system = SystemFont();
    m_logFont = font;
    // Remembers whether the font matches the system's, whoever set it; WM_SETTINGCHANGE replaces
    // the font just in that case, so a custom font survives a change of settings.
    m_systemFont = font.height == system.height && font.weight == system.weight
            && font.italic == system.italic && font.charSet == system.charSet
            && font.faceName == system.faceName
        ? 1
        : 0;
    m_font = std::make_unique<CDrawGdiFont>(font);
    if (redraw)
        Invalidate(true);
}

void CxSkinToolTip::SetMargins(int left, int top, int right, int bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
}

// The tool takes the width limit and colours as they stand now. The tip owns the tool but not its
// layer. Duplicates are not refused; the searches by layer stop at the first match in adding
// order.
int CxSkinToolTip::AddTool(CLayerWnd *layer, const QString &text, UINT id)
{
    if (!layer)
        return 0;
    auto *tool = new CxSkinToolTipInfo;
    tool->layer = layer;
    tool->id = id;
    tool->textKind = 0;
    tool->text = text;
    tool->maxWidth = m_maxWidth;
    tool->textColor = m_textColor;
    tool->backColor = m_backColor;
    m_tools.push_back(tool);
    return 1;
}

int CxSkinToolTip::AddCallbackTool(CLayerWnd *layer, UINT id)
{
    if (!AddTool(layer, QString(), id))
        return 0;
    // The kind -1 makes toolText ask the owner each time the tip is shown, so the stored text
    // stays unused.
    m_tools.back()->textKind = -1;
    return 1;
}

int CxSkinToolTip::HasTool(CLayerWnd *layer, UINT id) const
{
    return std::any_of(m_tools.begin(), m_tools.end(),
               [&](const CxSkinToolTipInfo *t) { return t->layer == layer && t->id == id; })
        ? 1
        : 0;
}

void CxSkinToolTip::DelTool(CLayerWnd *layer, UINT id)
{
    const auto it = std::find_if(m_tools.begin(), m_tools.end(),
        [&](const CxSkinToolTipInfo *t) { return t->layer == layer && t->id == id; });
    if (it == m_tools.end())
        return;
    // The timers and paint() read m_current, so it is cleared before its tool is deleted.
    if (*it == m_current) {
        hide();
        m_current = nullptr;
    }
    delete *it;
    m_tools.erase(it);
}

// Changes the first tool of the layer, whatever its id. A tip already on screen keeps its text in
// m_shown until the next show().
void CxSkinToolTip::UpdateTipText(const QString &text, CLayerWnd *layer)
{
    for (CxSkinToolTipInfo *tool : m_tools) {
        if (tool->layer == layer) {
            tool->text = text;
            return;
        }
    }
}

CxSkinToolTipInfo *CxSkinToolTip::ToolFromPoint(const QPoint &point) const
{
    if (!m_owner)
        return nullptr;
    CLayerWnd *layer = static_cast<CLayerWnd *>(m_owner)->ChildFromPoint(point);
    if (!layer)
        return nullptr;
    for (CxSkinToolTipInfo *tool : m_tools) {
        // A disabled layer yields no tool, so it gets no tip.
        if (tool->layer != layer || !layer->IsEnabled(true))
            continue;
        if (RectContains(layer->GetRectInHost(), point.x(), point.y()))
            return tool;
    }
    return nullptr;
}

QPoint CxSkinToolTip::cursorInOwner() const
{
    QPoint point = KxWin::GetCursorPos();
    if (m_owner)
        m_owner->ScreenToClient(&point);
    return point;
}

bool CxSkinToolTip::cursorInside() const
{
    // m_hidden is already 0 during the initial delay, when no window is up yet, so visibility is
    // asked as well.
    if (m_hidden || !GetSafeHwnd() || !IsWindowVisible())
        return false;
    QRect window;
    GetWindowRect(&window);
    return window.contains(KxWin::GetCursorPos());
}

// Neither stops the timers nor clears m_current. The next tick sees m_hidden and kills its timer,
// and the kept tool stops the tip from coming back while the mouse stays on the same layer.
void CxSkinToolTip::hide()
{
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
    m_hidden = 1;
}

void CxSkinToolTip::RelayEvent(MSG *msg)
{
    if (!msg)
        return;
    if (msg->message == WM_MOUSEMOVE) {
        QPoint point = msg->pt;
        if (m_owner)
            m_owner->ScreenToClient(&point);
        CxSkinToolTipInfo *tool = ToolFromPoint(point);
        if (!tool) {
            // An expandable tip that shows keeps its tool: the mouse may travel to it.
            if (!m_expandable || m_hidden)
                m_current = nullptr;
            // With m_current cleared, a visible tip goes at the next poll tick, where onTimer
            // finds no tool.
            return;
        }
        if ((m_current && m_current == tool) || cursorInside())
            return;
        KillTimer(1);
        KillTimer(2);
        hide();
        // hide() has just set this to 1, which onTimer would take as a cancelled wait, so it goes
        // back to 0 before the timer starts.
        m_hidden = 0;
        m_current = tool;
        SetTimer(1, UINT(qMax(0, m_initialDelay)));
        return;
    }
    if (msg->message == WM_LBUTTONDOWN) {
        // A click inside the tip is left to onButtonDown, which may flip it.
        if (!cursorInside())
            hide();
        return;
    }
    if (hidesTip(msg->message))
        hide();
}

// Gives part n, counted from 0: of "a\nb", part 1 is "b" and part 2 is empty. A missing part and
// an empty one look the same to the caller.
QString CxSkinToolTip::TakePart(const QString &text, QChar separator, int n)
{
    if (n < 0)
        return QString();
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const int next = text.indexOf(separator, start);
        if (next < 0)
            return QString();
        start = next + 1;
    }
    const int end = text.indexOf(separator, start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

// Also sets m_expandable and reads m_expanded, so show() sets the latter first. With
// "Short\rLong", the short form is "Short" plus two blanks and the expanded form is two blanks
// plus "Long"; the blanks make room for the marker drawn by paint().
QString CxSkinToolTip::toolText(CxSkinToolTipInfo *tool)
{
    QString raw;
    if (tool->textKind == -1) {
        NMTTDISPINFOW info;
        info.hdr.hwndFrom = GetSafeHwnd();
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(tool->layer);
        info.hdr.code = TTN_GETDISPINFOW;
        if (m_owner)
            m_owner->SendMessage(WM_NOTIFY, tool->id, reinterpret_cast<LPARAM>(&info));
        // With a module handle, lpszText carries a string resource number instead of a pointer, so
        // this case is tested before the pointer is read as text.
        if (info.hinst && info.lpszText)
            raw = KxWin::LoadString(
                info.hinst, UINT(reinterpret_cast<quintptr>(info.lpszText)), 512);
        else if (info.lpszText)
            raw = QString::fromUtf16(info.lpszText);
        else
            raw = QString::fromUtf16(info.szText);
    } else {
        raw = tool->text;
    }
    const int cr = raw.indexOf(QLatin1Char('\r'));
    if (cr < 0) {
        m_expandable = 0;
        return raw;
    }
    m_expandable = 1;
    return m_expanded ? kTwoBlanks + TakePart(raw, QLatin1Char('\r'), 1) : raw.left(cr) + kTwoBlanks;
}

SkinRect CxSkinToolTip::CalcTipRect(const QString &text, int maxWidth)
{
    CDrawDC scratch;
    CDrawDC *dc = GetDC() ? GetDC() : &scratch;
    CDrawGdiFont *previous = dc->SelectFont(m_font.get());
    int width = maxWidth;
    // A width of 0 means no limit: the widest line decides, counted up to the first empty part.
    if (width == 0) {
        for (int n = 0;; ++n) {
            const QString line = TakePart(text, QLatin1Char('\n'), n);
            if (line.isEmpty())
                break;
            width = qMax(width, dc->GetTextExtent(line + kTwoBlanks).width());
        }
    }
    QRect rect(0, 0, width, 0);
    dc->DrawText(text, &rect, quint32(m_drawFlags) | Draw::DT_CALCRECT);
    // m_font must not stay selected, because SetFont destroys the old font object when it puts in
    // a new one.
    dc->SelectFont(previous);
    // The width stays the one measured (its two blanks leave room for the flip marker).
    return SkinRect { 0, 0, width + m_marginLeft + m_marginRight,
        rect.height() + m_marginTop + m_marginBottom };
}

void CxSkinToolTip::AdjustTipRect(
    SkinRect *out, const QPoint &point, CxSkinToolTipInfo *, const SkinRect &rect)
{
    if (!out)
        return;
    SkinRect r = RectOffset(rect, point.x() - rect.left, point.y() - rect.top);
    const int screenWidth = KxWin::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = KxWin::GetSystemMetrics(SM_CYSCREEN);
    // On a 1920 by 1080 screen, a 200 by 40 tip at (1800, 1050) moves left by 80 to 1720 and up by
    // 35 to 1015, ending 25 pixels above the bottom. The left edge is checked after the right one,
    // so a tip wider than the screen starts at 0.
    if (r.right > screenWidth)
        r = RectOffset(r, screenWidth - r.right, 0);
    if (r.left < 0)
        r = RectOffset(r, -r.left, 0);
    if (r.bottom > screenHeight)
        r = RectOffset(r, 0, -(r.bottom - screenHeight + 25));
    *out = r;
}

void CxSkinToolTip::show(const QPoint &point, bool expanded)
{
    if (!GetSafeHwnd() || !m_current)
        return;
    m_expanded = expanded ? 1 : 0;
    const QString text = toolText(m_current);
    if (text.isEmpty())
        return;
    // Kept for paint(), so that a repaint does not ask the owner for the text again.
    m_shown = text;
    const SkinRect rect = CalcTipRect(text, m_current->maxWidth);
    SkinRect placed;
    AdjustTipRect(&placed, point, m_current, rect);
    // A flip arrives here with the tip still visible at its old size, so it is hidden, resized and
    // shown again without being activated.
    ShowWindow(SW_HIDE);
    SetWindowPos(nullptr, placed.left, placed.top, placed.Width(), placed.Height(),
        SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOCOPYBITS);
    InvalidateRect(nullptr, true);
}

void CxSkinToolTip::onTimer(UINT_PTR id)
{
    if (!m_current || m_hidden) {
        KillTimer(id);
        hide();
        return;
    }
    if (id == 1) {
        KillTimer(1);
        if (ToolFromPoint(cursorInOwner()) != m_current) {
            // The pointer left during the delay; forgetting the tool lets a later move over it
            // start a new wait.
            m_current = nullptr;
            return;
        }
        show(KxWin::GetCursorPos() + QPoint(m_offsetX, m_offsetY), false);
        m_elapsed = 0;
        SetTimer(2, UINT(qMax(0, m_pollInterval)));
    } else if (id == 2) {
        // Time is counted in poll steps: with a step of 100 and a show time of 250, the third tick
        // ends the tip over its tool.
        m_elapsed += m_pollInterval;
        CxSkinToolTipInfo *tool = ToolFromPoint(cursorInOwner());
        if (tool && tool != m_current) {
            KillTimer(2);
            hide();
            return;
        }
        // Over the tip itself the show time does not count; away from both tip and tool it ends at
        // this tick.
        const bool stay = (tool == m_current && m_elapsed < m_showTime) || cursorInside();
        if (!stay) {
            KillTimer(2);
            hide();
        }
    }
}

void CxSkinToolTip::onButtonDown()
{
    if (!m_current || m_hidden)
        return;
    if (m_expandable) {
        QRect window;
        GetWindowRect(&window);
        // The window's own corner serves as the point, so the other form opens in the same place
        // unless the screen edge pushes it.
        show(window.topLeft(), !m_expanded);
    }
    if (CWnd *previous = CWnd::FromHandle(m_focusWindow))
        previous->SetFocus();
}

void CxSkinToolTip::paint(CDrawDC *dc)
{
    if (!dc || !m_current)
        return;
    QRect client;
    GetClientRect(&client);
    const Draw::Argb back = m_current->backColor == kSystemColour
        ? KxWin::GetSysColor(COLOR_INFOBK)
        : m_current->backColor;
    const Draw::Argb text = m_current->textColor == kSystemColour
        ? KxWin::GetSysColor(COLOR_INFOTEXT)
        : m_current->textColor;
    dc->FillSolidRect(client, back);
    dc->Rectangle(client, kBlack, nullptr);
    dc->SetBkMode(Draw::TRANSPARENT);
    dc->SetTextColor(text);
    CDrawGdiFont *previous = dc->SelectFont(m_font.get());
    QRect inner = client.adjusted(m_marginLeft, m_marginTop, -m_marginRight, -m_marginBottom);
    dc->DrawText(m_shown, &inner, quint32(m_drawFlags));
    if (m_expandable) {
        // The flip marker in the room of the two blanks: pointing right at the end of the short
        // part, left before the long one.
        const DrawTextMetrics &tm = dc->GetTextMetrics();
        const int m = qMax(tm.descent, tm.internalLeading + tm.externalLeading);
        const QSize blanks = dc->GetTextExtent(kTwoBlanks);
        // Rounded up to an even height so that the point of the triangle sits exactly halfway: 15
        // becomes 16, with the point at 8.
        const int h = blanks.height() + (blanks.height() & 1);
        const int w = blanks.width();
        const int a = tm.aveCharWidth / 2;
        const int top = inner.top();
        const int left = inner.left();
        // QRect::right() would be one pixel less than this edge.
        const int right = inner.left() + inner.width();
        QPolygon triangle;
        if (!m_expanded) {
            // With right at 100, blanks 8 wide and an average character of 6, the base is at 95,
            // which leaves 3 pixels between text and marker.
            const int base = right + a - w;
            triangle << QPoint(right, top + h / 2) << QPoint(base, top + m)
                     << QPoint(base, top + h - m);
        } else {
            const int base = left + w - a;
            triangle << QPoint(left, top + h / 2) << QPoint(base, top + m)
                     << QPoint(base, top + h - m);
        }
        dc->Polygon(triangle, kBlack, &kBlack);
    }
    dc->SelectFont(previous);
}

LRESULT CxSkinToolTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paintStruct;
        CDrawDC *dc = BeginPaint(&paintStruct);
        // BeginPaint and EndPaint run even with nothing to draw, since otherwise the area stays
        // invalid and WM_PAINT keeps coming.
        if (m_current && !m_shown.isEmpty())
            paint(dc);
        EndPaint(&paintStruct);
        return 0;
    }
    case WM_TIMER:
        onTimer(wParam);
        break;
    case WM_LBUTTONDOWN:
        onButtonDown();
        return 0;
    case WM_SETFOCUS:
        // wParam is the window that lost the focus; onButtonDown gives the focus back to it.
        m_focusWindow = reinterpret_cast<HWND>(wParam);
        return 0;
    case WM_DESTROY:
        KillTimer(1);
        KillTimer(2);
        break;
    case WM_SETTINGCHANGE:
        if (m_systemFont)
            SetFont(SystemFont(), true);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_SETFONT: {
        // WM_SETFONT and WM_GETFONT carry a CDrawGdiFont pointer here, not a font handle. The one
        // passed in is copied by its description and stays the sender's.
        const auto *font = reinterpret_cast<const CDrawGdiFont *>(wParam);
        SetFont(font ? font->GetLogFont() : SystemFont(), true);
        return 0;
    }
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font.get());
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
