/*
 * Feeds one window's messages to a tree of layers. Queued messages meet PreTranslateMessage first,
 * which may consume them; WindowProc then sends mouse input to the capture layer if there is one,
 * otherwise into the tree, and keys to the focus layer. Capture and focus are plain pointers that
 * own nothing, so teardown drops them before it destroys the children. The tooltip exists only
 * between OnInitDialog and teardown, which WM_DESTROY triggers.
 */
#include "updater/skin/CxSkinDialog.h"

#include "platform/draw/CDrawPath.h"
#include "platform/window/KxWindowLayer.h"
#include "platform/window/WindowCursors.h"
#include "platform/window/WindowDrops.h"
#include "updater/skin/CxSkinToolTip.h"

#include <cstdlib>

namespace {

bool isKeyboardOrImeMessage(UINT message)
{
    // Both ranges include their ends, so 265 and 269 match while 266 to 268 do not.
    return (message >= 256 && message <= 265) || (message >= 269 && message <= 271)
        || message == 641;
}

} // namespace

CxSkinDialog::CxSkinDialog(UINT templateId, CWnd *parent)
    : CDialog(templateId, parent)
    , m_borderColor(0xFF000000)
{
    SetOwnerLayer(this);
}

CxSkinDialog::CxSkinDialog()
    : m_borderColor(0xFFE06918)
{
    SetOwnerLayer(this);
}

CxSkinDialog::~CxSkinDialog()
{
    // Destroyed here, while the whole dialog still answers its messages.
    if (GetSafeHwnd())
        DestroyWindow();
    // teardown normally freed the tooltip during DestroyWindow and nulled the pointer, which makes
    // this delete a no-op.
    delete m_toolTip;
    m_toolTip = nullptr;
}

void CxSkinDialog::SetTransparency(int percent, bool redraw)
{
    CLayerDialog::SetTransparency(percent);
    if (redraw)
        CLayerDialog::InvalidateRect(CLayerWnd::GetClientRect(), true, false);
}

int CxSkinDialog::SetBackgroundImage(const QString &path)
{
    return CLayerDialog::SetBackgroundImage(path);
}

void CxSkinDialog::SetFocusLayer(CLayerWnd *layer)
{
    if (layer == m_focusCtrl)
        return;
    // The new layer is stored before the old one hears of its loss, so a focus query from inside
    // OnKillFocus already gets the new layer. The new layer itself is not notified here.
    CLayerWnd *previous = m_focusCtrl;
    m_focusCtrl = layer;
    if (previous)
        previous->OnKillFocus();
}

bool CxSkinDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    BindWindow(this);
    m_toolTip = new CxSkinToolTip;
    m_toolTip->Create(this);
    return true;
}

void CxSkinDialog::Draw(CDrawDC *dc, const SkinRect *rect)
{
    if (!dc)
        return;
    // The cached background goes down first at the same coordinates, then the layers are drawn
    // over it. A null rect means the whole client area.
    if (CDrawDC *cache = GetBackgroundCache().GetDC()) {
        const SkinRect area = rect ? *rect : CLayerWnd::GetClientRect();
        dc->BitBlt(area.left, area.top, area.Width(), area.Height(), cache, area.left, area.top,
            Draw::kSrcCopy);
    }
    CLayerWnd::Draw(dc, rect);
}

bool CxSkinDialog::PreTranslateMessage(MSG *msg)
{
    if (!msg)
        return false;
    if (IsInputBlocked()) {
        // While input is blocked these messages end here, and neither the tooltip nor the edit
        // filter sees anything; other messages still reach the tests below.
        if (msg->message >= 512 && msg->message <= 526)
            return true;
    } else {
        if (!m_captureLayer && m_toolTipRelay && m_toolTip)
            m_toolTip->RelayEvent(msg);
        // The focused edit control gets its keys before the Enter and Escape test below, so it can
        // still use both.
        if (m_focusCtrl && m_focusCtrl->IsEditControl() && isKeyboardOrImeMessage(msg->message)
            && m_focusCtrl->PreTranslateMessage(msg))
            return true;
    }
    if (msg->message == WM_INPUTLANGCHANGEREQUEST) {
        KxWin::ActivateKeyboardLayout(msg->lParam, msg->wParam);
        return true;
    }
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return true;
    return CDialog::PreTranslateMessage(msg);
}

void CxSkinDialog::clearInteraction(bool withFocus)
{
    if (CLayerWnd *capture = m_captureLayer) {
        // The pointer is cleared before the callback, so code run by OnMouseLeave no longer finds
        // a capture layer. The focus below is handled the same way.
        m_captureLayer = nullptr;
        capture->OnMouseLeave(0, 0);
    }
    if (withFocus && m_focusCtrl) {
        CLayerWnd *focus = m_focusCtrl;
        m_focusCtrl = nullptr;
        focus->OnKillFocus();
    }
    ClearHover(false);
    // Every layer has been left, the hovered one too: the next move hovers afresh.
    ForgetHovered();
    // Lets the next mouse move ask for a leave message again.
    m_mouseTracking = 0;
}

// Can run twice, from WM_DESTROY and from PostNcDestroy, so it must tolerate pointers that are
// already null. Capture and focus go first because they may point at children destroyed here.
void CxSkinDialog::teardown()
{
    m_captureLayer = nullptr;
    m_focusCtrl = nullptr;
    ReleaseHandler();
    DestroyChildren();
    if (m_toolTip) {
        m_toolTip->DestroyWindow();
        delete m_toolTip;
        m_toolTip = nullptr;
    }
    SetOwnerLayer(nullptr);
}

LRESULT CxSkinDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // wParam carries the sender's address and is called through only once ContainsLayer has found
    // it. The message then carries on to the dialog base.
    if (message >= kFirstNotification && message <= kLastNotification && wParam != 0) {
        // The control that posted it may be gone by now: only a layer still in the tree hears
        // it.
        auto *layer = reinterpret_cast<CLayerWnd *>(wParam);
        if (ContainsLayer(layer))
            layer->OnPostedMessage(message, lParam, 0);
    }
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    const UINT flags = UINT(wParam);
    switch (message) {
    case WM_DESTROY:
        teardown();
        break;
    case WM_ERASEBKGND:
        // Reports the background as erased, so Windows paints nothing under the layers.
        return 1;
    case WM_LBUTTONDOWN:
        m_lButtonDown = 1;
        if (IsOverAnyLayer(x, y, false)) {
            CLayerWnd::OnLButtonDown(flags, x, y);
            // The layer's handler may have destroyed the window, in which case there is nothing
            // left to capture the mouse for.
            if (GetSafeHwnd())
                CWnd::SetCapture();
        } else if (m_drag) {
            // Windows moves the window as if its caption had been pressed. That message takes
            // screen coordinates, hence the cursor position and not x and y.
            const QPoint at = KxWin::GetCursorPos();
            CWnd::SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x(), at.y()));
        }
        break;
    case WM_LBUTTONUP:
        if (CLayerWnd *capture = m_captureLayer) {
            // The capture layer expects its own coordinates: with its corner at (100, 40), a
            // release at (130, 50) arrives as (30, 10).
            const SkinRect inHost = capture->GetRectInHost();
            capture->OnLButtonUp(flags, x - inHost.left, y - inHost.top);
            // The handler may have changed the capture or removed the layer, so both are checked
            // before the layer is used again.
            if (m_captureLayer == capture && ContainsLayer(capture)
                && !RectContains(inHost, x, y))
                capture->OnMouseLeave(0, 0);
        } else {
            CLayerWnd::OnLButtonUp(flags, x, y);
        }
        m_captureLayer = nullptr;
        CWnd::ReleaseCapture();
        m_lButtonDown = 0;
        break;
    case WM_MOUSEMOVE:
        if (!m_mouseTracking) {
            // Windows sends one WM_MOUSELEAVE per request, so the flag stays set until that
            // message resets it.
            TrackMouseEvent(TME_LEAVE);
            m_mouseTracking = 1;
        }
        // Coordinates beyond 10000 either way count as having left the window: the capture layer
        // is told so and no move is dispatched.
        if (std::abs(x) > 10000 || std::abs(y) > 10000) {
            if (m_captureLayer)
                m_captureLayer->OnMouseLeave(0, 0);
        } else if (CLayerWnd *capture = m_captureLayer) {
            const SkinRect inHost = capture->GetRectInHost();
            capture->OnMouseMove(flags, x - inHost.left, y - inHost.top);
        } else {
            CLayerDialog::OnMouseMove(flags, x, y);
        }
        break;
    case WM_RBUTTONDOWN:
        CLayerWnd::OnRButtonDown(flags, x, y);
        break;
    case WM_DROPFILES: {
        const auto drop = HDROP(wParam);
        std::vector<QString> files;
        QString file;
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        const UINT count = KxWin::DragQueryFile(drop, 0xFFFFFFFFu, nullptr);
        for (UINT i = 0; i < count; ++i) {
            if (KxWin::DragQueryFile(drop, i, &file))
                files.push_back(file);
        }
        QPoint at;
        if (!files.empty() && KxWin::DragQueryPoint(drop, &at))
            CLayerWnd::OnDropFiles(files, at.x(), at.y());
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        CLayerWnd::OnLButtonDblClk(flags, x, y);
        break;
    case WM_RBUTTONUP:
        CLayerWnd::OnRButtonUp(flags, x, y);
        // While the left button is still held, the capture belongs to that press and stays.
        if (!m_lButtonDown)
            m_captureLayer = nullptr;
        break;
    case WM_MOUSEWHEEL:
        OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam), x, y);
        return 1;
    case WM_MOUSELEAVE:
        SetHover(false);
        // The focus survives the mouse leaving; only deactivation below clears it as well.
        clearInteraction(false);
        return 1;
    case WM_KEYDOWN:
        if (m_focusCtrl)
            m_focusCtrl->OnKeyDown(UINT(wParam), LOWORD(quintptr(lParam)), HIWORD(quintptr(lParam)));
        break;
    case WM_SIZE: {
        const int width = LOWORD(quintptr(lParam));
        const int height = HIWORD(quintptr(lParam));
        // A minimised window reports a size of 0 by 0; the root layer then keeps its last
        // rectangle.
        if (width > 0 && height > 0)
            m_rect = SkinRect { 0, 0, width, height };
        break;
    }
    case WM_SHOWWINDOW:
        if (wParam) {
            if (CWnd *top = GetTopLevelParent())
                top->SetActiveWindow();
            CWnd::SetFocus();
        }
        break;
    case WM_GETDLGCODE:
        // Asks for all keys, so that the dialog manager does not use them for navigation.
        return DLGC_WANTALLKEYS;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (m_autoHidden && IsWindowVisible())
                CWnd::ShowWindow(SW_HIDE);
            clearInteraction(true);
        }
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case 57667:
        case 57669:
        case 57670:
        case 57671:
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CxSkinDialog::PostNcDestroy()
{
    if (m_destroyAgain)
        teardown();
    CDialog::PostNcDestroy();
}

int CxSkinDialog::CreateObject()
{
    std::unique_ptr<CDrawPath> outline;
    if (m_roundedOutline > 0 && m_skinWidth > 0 && m_skinHeight > 0)
        outline = CreateRoundRectPath(0, 0, m_skinWidth - 1, m_skinHeight - 1, 25);
    BuildBackground(m_skinWidth, m_skinHeight, outline.get(), 2, m_borderColor);
    return 1;
}

std::unique_ptr<CDrawPath> CreateRoundRectPath(int x1, int y1, int x2, int y2, int size)
{
    const int left = qMin(x1, x2);
    const int right = qMax(x1, x2);
    const int top = qMin(y1, y2);
    const int bottom = qMax(y1, y2);
    auto path = std::make_unique<CDrawPath>();
    // The arcs run clockwise from the top right corner. Each size by size box holds a quarter
    // circle, so size is the diameter: 25 gives a radius of 12.5.
    path->AddArc(QRectF(right - size, top, size, size), 270, 90);
    path->AddArc(QRectF(right - size, bottom - size, size, size), 0, 90);
    path->AddArc(QRectF(left, bottom - size, size, size), 90, 90);
    path->AddArc(QRectF(left, top, size, size), 180, 90);
    path->AddLine(QPointF(left + size, top), QPointF(right - size / 2, top));
    return path;
}

CxSkinToolTip *DialogToolTipOf(CLayerWnd *layer)
{
    // Null comes back for a null layer, for a root that is not a CxSkinDialog, and while the
    // dialog has no tooltip.
    CLayerWnd *root = layer ? layer->FindRoot() : nullptr;
    auto *dialog = dynamic_cast<CxSkinDialog *>(root);
    return dialog ? dialog->GetToolTip() : nullptr;
}
