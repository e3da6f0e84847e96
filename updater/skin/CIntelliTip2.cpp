/*
 * Runs a small popup that shows one line of text beside a point and hides itself after a delay.
 * SetText measures the text and fixes the size, SetPosition stores the anchor, and both move the
 * window only while it is visible; Show places it from the stored values and starts the timer.
 * OnCreate makes the font that SetText and paint use, so Create comes first.
 */
#include "updater/skin/CIntelliTip2.h"

#include "platform/window/KxWindowLayer.h"
#include "updater/skin/CMemDC2.h"
#include "updater/skin/CxSkinCtrl.h"

CIntelliTip2::~CIntelliTip2()
{
    // The window is destroyed while this object is still a CIntelliTip2, so WM_DESTROY reaches its
    // own WindowProc and the screen context is released.
    if (GetSafeHwnd())
        DestroyWindow();
}

bool CIntelliTip2::Create(CWnd *owner)
{
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, QString(), WS_POPUP | WS_CLIPSIBLINGS,
        QRect(), owner, 0, CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

int CIntelliTip2::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    DrawLogFont font;
    if (!KxWindowLayer::systemValues()->statusFont(&font)) {
        font = DrawLogFont();
        font.height = 15;
        font.weight = 500;
        font.faceName = CxSkinCtrl::DefaultFontFamily();
    }
    m_font = std::make_unique<CDrawGdiFont>(font);
    return 0;
}

void CIntelliTip2::SetText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    if (!m_screenDC)
        m_screenDC = GetDC();
    CDrawDC scratch;
    CDrawDC *dc = m_screenDC ? m_screenDC : &scratch;
    CDrawGdiFont *previous = dc->SelectFont(m_font.get());
    const QSize extent = dc->GetTextExtent(m_text);
    dc->SelectFont(previous);
    // The margins match those in paint: 4 on the left and right, 2 above and below. A text of 50 x
    // 15 gives a tip of 58 x 19, and with the anchor at x = 200 its left edge is at 142.
    m_width = extent.width() + 8;
    m_height = extent.height() + 4;
    if (IsWindowVisible())
        SetWindowPos(nullptr, m_anchorX - m_width, m_anchorY, m_width, m_height,
            SWP_NOZORDER | SWP_NOACTIVATE);
}

void CIntelliTip2::SetPosition(int x, int y)
{
    if (x == m_anchorX && y == m_anchorY)
        return;
    m_anchorX = x;
    m_anchorY = y;
    if (IsWindowVisible())
        SetWindowPos(nullptr, m_anchorX - m_width, m_anchorY, m_width, m_height,
            SWP_NOZORDER | SWP_NOACTIVATE);
}

void CIntelliTip2::Show()
{
    if (!GetSafeHwnd())
        return;
    if (IsWindowVisible())
        InvalidateRect(nullptr, true);
    else
        SetWindowPos(HWND_TOP, m_anchorX - m_width, m_anchorY, m_width, m_height,
            SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Setting the same timer id again restarts the countdown, so the delay runs from the last
    // Show.
    SetTimer(kHideTimer, m_hideDelay);
}

void CIntelliTip2::Hide()
{
    if (GetSafeHwnd())
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CIntelliTip2::paint(CDrawDC *target)
{
    QRect client;
    GetClientRect(&client);
    if (!target || client.isEmpty())
        return;
    CMemDC2 dc(target, client);
    dc.SetBkMode(Draw::TRANSPARENT);
    dc.FillSolidRect(client, KxWin::GetSysColor(COLOR_INFOBK));
    dc.FrameRect(client, 0xFF000000);
    const QRect inner = client.adjusted(4, 2, -4, -2);
    dc.SetTextColor(KxWin::GetSysColor(COLOR_INFOTEXT));
    CDrawGdiFont *previous = dc.SelectFont(m_font.get());
    dc.TextOut(inner.left(), inner.top(), m_text);
    dc.SelectFont(previous);
}

LRESULT CIntelliTip2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paintStruct;
        // Nothing is drawn here: the whole picture is made in WM_ERASEBKGND, and this pair only
        // marks the area as painted.
        BeginPaint(&paintStruct);
        EndPaint(&paintStruct);
        return 0;
    }
    case WM_ERASEBKGND:
        paint(reinterpret_cast<CDrawDC *>(wParam));
        return 1;
    case WM_TIMER:
        if (wParam == kHideTimer) {
            KillTimer(kHideTimer);
            Hide();
        }
        break;
    case WM_DESTROY:
        if (m_screenDC) {
            ReleaseDC(m_screenDC);
            m_screenDC = nullptr;
        }
        // The font goes only after the base class has handled the message.
        CWnd::WindowProc(message, wParam, lParam);
        m_font.reset();
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
